// Swing, beat magnetism and velocity depth: always recomputed from the stored baselines so that
// turning a control back and forth never accumulates error.

#include "diagnostics/DiagnosticLog.h"
#include "groove/GrooveTemplate.h"

#include <algorithm>
#include <cmath>

namespace
{
using Lock = GrooveLock::ScopedLockType;

constexpr float modulationThreshold = 0.001f;
}

bool GrooveTemplate::timingBaselineUsable() const
{
    return hasUnmodulatedTimings && ! unmodulatedTimings.empty() && unmodulatedTimings.size() == stepTimings.size();
}

bool GrooveTemplate::velocityBaselineUsable() const
{
    return ! unmodulatedVelocities.empty() && unmodulatedVelocities.size() == stepVelocities.size();
}

void GrooveTemplate::applyTimingModulationLocked (float swing, float magnetism)
{
    if (! std::isfinite (swing))
        swing = 0.0f;
    if (! std::isfinite (magnetism))
        magnetism = 0.0f;

    const int total = std::min (totalSteps(), static_cast<int> (stepTimings.size()));
    for (int i = 0; i < total; ++i)
    {
        const auto index = static_cast<size_t> (i);
        float t = unmodulatedTimings[index];
        const int positionInBar = i % numSteps;

        if (std::abs (swing) > modulationThreshold && positionInBar % 2 == 1)
            t += swing * 0.25f;

        const bool audible = index < stepVelocities.size() && stepVelocities[index] > 0.0f;
        if (std::abs (magnetism) > modulationThreshold && audible)
        {
            if (positionInBar % 4 == 1)
                t += magnetism * 0.15f;
            else if (positionInBar % 4 == 3)
                t -= magnetism * 0.15f;
        }

        stepTimings[index] = std::clamp (t, -0.49f, 0.49f);
    }
}

void GrooveTemplate::applyTimingModulation (float swing, float magnetism)
{
    const Lock l (lock);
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

    if (! velocityBaselineUsable())
        unmodulatedVelocities = stepVelocities;

    int activeCount = 0;
    float minimum = 1.0f;
    float maximum = 0.0f;
    for (const float b : unmodulatedVelocities)
    {
        if (b > 0.0f)
        {
            ++activeCount;
            minimum = std::min (minimum, b);
            maximum = std::max (maximum, b);
        }
    }

    if (activeCount == 0)
        return;

    const float range = maximum - minimum;
    const bool uniform = range < 0.01f;

    for (size_t i = 0; i < stepVelocities.size(); ++i)
    {
        const float b = unmodulatedVelocities[i];
        if (b <= 0.0f)
        {
            stepVelocities[i] = 0.0f;
            continue;
        }

        const float scaled = uniform ? b * depth
                                     : (((b - minimum) / range - 0.5f) * depth + 0.5f) * range + minimum;
        stepVelocities[i] = std::clamp (scaled, 0.0f, 1.0f);
    }
}

void GrooveTemplate::saveUnmodulatedTimings()
{
    const Lock l (lock);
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
    if (! hasVelocityPattern())
        unmodulatedVelocities = stepVelocities;
}

void GrooveTemplate::setVelocityPatternID (const juce::String& id)
{
    const Lock l (lock);
    if (id.isNotEmpty() && id != "None")
    {
        velocityPatternID = id;
        unmodulatedVelocities.clear();
        return;
    }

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
    std::fill (stepVelocities.begin(), stepVelocities.end(), 0.8f);
    unmodulatedVelocities.clear();
}
