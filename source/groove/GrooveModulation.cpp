// Swing, beat magnetism and velocity depth: always recomputed from the stored baselines so that
// turning a control back and forth never accumulates error.

#include "diagnostics/DiagnosticLog.h"
#include "groove/GrooveFeel.h"
#include "groove/GrooveTemplate.h"

#include <algorithm>
#include <cmath>

namespace
{
using Lock = GrooveLock::ScopedLockType;
}

// A timing baseline counts only once it has been saved and while it matches the current step
// count. A resize since then makes it stale.
bool GrooveTemplate::timingBaselineUsable() const
{
    return hasUnmodulatedTimings && ! unmodulatedTimings.empty() && unmodulatedTimings.size() == stepTimings.size();
}

// Velocities have no flag: an empty or mis-sized baseline means there is none.
bool GrooveTemplate::velocityBaselineUsable() const
{
    return ! unmodulatedVelocities.empty() && unmodulatedVelocities.size() == stepVelocities.size();
}

void GrooveTemplate::applyTimingModulationLocked (float swing, float magnetism)
{
    // Bounded by both the step count and the vector size. The baseline is only read where
    // timingBaselineUsable has matched its size to stepTimings.
    const int total = std::min (totalSteps(), static_cast<int> (stepTimings.size()));
    for (int i = 0; i < total; ++i)
    {
        const auto index = static_cast<size_t> (i);
        // Audibility comes from the current velocities, so magnetism moves only sounding steps.
        const bool audible = index < stepVelocities.size() && stepVelocities[index] > 0.0f;
        stepTimings[index] = Pulsekin::feltTiming (unmodulatedTimings[index], i % numSteps, audible, swing, magnetism);
    }
}

void GrooveTemplate::applyTimingModulation (float swing, float magnetism)
{
    const Lock l (lock);
    // Without a usable baseline, the current timings become it, so the first call modulates
    // whatever is stored.
    if (! timingBaselineUsable())
    {
        unmodulatedTimings = stepTimings;
        hasUnmodulatedTimings = true;
    }
    applyTimingModulationLocked (swing, magnetism);
}

void GrooveTemplate::applyTimingModulationFromUnmodulated (float swing, float magnetism)
{
    const Lock l (lock);
    // Unlike applyTimingModulation, this variant never adopts the current timings and does nothing
    // without a baseline.
    if (! timingBaselineUsable())
    {
        Pulsekin::logFormatted ("GrooveTemplate::applyTimingModulationFromUnmodulated: No unmodulated timings available\n");
        return;
    }
    applyTimingModulationLocked (swing, magnetism);
}

void GrooveTemplate::applyDepthScaling (float depth)
{
    const Lock l (lock);
    if (stepVelocities.empty() || ! std::isfinite (depth))
        return;

    if (hasVelocityPattern())
    {
        Pulsekin::logFormatted ("GrooveTemplate::applyDepthScaling: velocity pattern '%s' active - velocities preserved\n",
                     velocityPatternID.toRawUTF8());
        return;
    }

    // The first scaling adopts the current velocities as the baseline. Later calls always start
    // from it, so depth changes never compound.
    if (! velocityBaselineUsable())
        unmodulatedVelocities = stepVelocities;

    const auto spread = Pulsekin::velocitySpreadOf (unmodulatedVelocities);
    // An all-silent groove has nothing to spread, and its velocities stay as they are.
    if (! spread.any)
        return;

    for (size_t i = 0; i < stepVelocities.size(); ++i)
        stepVelocities[i] = Pulsekin::feltVelocity (unmodulatedVelocities[i], spread, depth, Pulsekin::SilentSteps::keep);
}

void GrooveTemplate::saveUnmodulatedTimings()
{
    const Lock l (lock);
    // Timings are padded with zero or cut to the step count, so the saved baseline passes
    // timingBaselineUsable.
    if (static_cast<int> (stepTimings.size()) != totalSteps())
    {
        Pulsekin::logFormatted ("GrooveTemplate::saveUnmodulatedTimings: WARNING - timing vector had %d entries, resized to %d\n",
                     static_cast<int> (stepTimings.size()), totalSteps());
        stepTimings.resize (static_cast<size_t> (totalSteps()), 0.0f);
    }

    unmodulatedTimings = stepTimings;
    hasUnmodulatedTimings = true;
    unmodulatedVelocities = stepVelocities;
}

void GrooveTemplate::saveCurrentVelocitiesAsBaseline()
{
    const Lock l (lock);
    // While a velocity pattern is set, the existing baseline is left untouched.
    if (! hasVelocityPattern())
        unmodulatedVelocities = stepVelocities;
}

void GrooveTemplate::setVelocityPatternID (const juce::String& id)
{
    const Lock l (lock);
    // An empty ID and "None" both mean no pattern. Setting a pattern drops the velocity baseline,
    // so velocityBaselineUsable is false until one is saved again.
    if (id.isNotEmpty() && id != "None")
    {
        velocityPatternID = id;
        unmodulatedVelocities.clear();
        return;
    }

    // Only an active pattern is cleared, so asking for "None" with no pattern set leaves the
    // velocities alone.
    if (hasVelocityPattern())
        clearVelocityPattern();
}

juce::String GrooveTemplate::getVelocityPatternID() const
{
    const Lock l (lock);
    return velocityPatternID;
}

void GrooveTemplate::clearVelocityPattern()
{
    const Lock l (lock);
    velocityPatternID.clear();
    // Every step is reset to 0.8 and the baseline is dropped, so the next depth scaling takes
    // these flat values as its baseline.
    std::fill (stepVelocities.begin(), stepVelocities.end(), 0.8f);
    unmodulatedVelocities.clear();
}

void GrooveTemplate::setPlayedFeel (const GrooveFeel& feel)
{
    const Lock l (lock);
    playedFeel = feel;
}

GrooveFeel GrooveTemplate::getPlayedFeel() const
{
    const Lock l (lock);
    return playedFeel;
}

// The same decisions the message thread makes when the control moves: timings need their
// baseline; a velocity pattern keeps its velocities; without a velocity baseline the velocities
// as they are become it.
GrooveTemplate::LiveFeel GrooveTemplate::liveFeelLocked (const GrooveFeel& wanted) const noexcept
{
    LiveFeel live;
    live.feel = wanted;
    // Retiming is needed only when the wanted timing differs from the one already baked in and a
    // baseline exists to compute from.
    live.retime = ! wanted.sameTimingAs (playedFeel) && timingBaselineUsable();
    live.respread = ! wanted.sameVelocityAs (playedFeel) && std::isfinite (wanted.velocityDepth) && ! velocityPatternActiveLocked()
                    && ! stepVelocities.empty();
    // The spread is computed once here, not per step, and only when velocities will be respread.
    if (live.respread)
        live.spread = Pulsekin::velocitySpreadOf (velocityBaselineUsable() ? unmodulatedVelocities : stepVelocities);
    return live;
}

float GrooveTemplate::feltStepTimingLocked (int index, const LiveFeel& live) const noexcept
{
    const auto i = static_cast<size_t> (index);
    if (index < 0 || i >= stepTimings.size())
        return 0.0f;
    // Without a live timing change, the stored timings already carry the played feel.
    if (! live.retime || i >= unmodulatedTimings.size() || numSteps < 1)
        return stepTimings[i];
    const bool audible = i < stepVelocities.size() && stepVelocities[i] > 0.0f;
    return Pulsekin::feltTiming (unmodulatedTimings[i], index % numSteps, audible, live.feel.swing, live.feel.magnetism);
}

float GrooveTemplate::feltStepVelocityLocked (int index, const LiveFeel& live) const noexcept
{
    const auto i = static_cast<size_t> (index);
    if (index < 0 || i >= stepVelocities.size())
        return 0.0f;
    if (! live.respread)
        return stepVelocities[i];
    // Falls back to the current velocities when there is no baseline, the same choice
    // applyDepthScaling makes.
    const float base = velocityBaselineUsable() ? unmodulatedVelocities[i] : stepVelocities[i];
    // As the knob's own change will bake it when the message thread catches up.
    return Pulsekin::feltVelocity (base, live.spread, live.feel.velocityDepth, Pulsekin::SilentSteps::spread);
}
