// Whole-groove snapshots for the undo history and the browser's previews, and the feel a loaded
// groove was made with. Message thread, under the editor lock.

#include "engine/GrooveReplaceCommand.h"
#include "engine/GrooveStepsCopy.h"
#include "engine/LiveGrooveEditor.h"

#include <algorithm>
#include <cmath>

// The groove is copied whole into a new shared template, so later edits leave the snapshot as
// taken; with no groove to save it carries only the three knob values.
GrooveSnapshot LiveGrooveEditor::takeSnapshot()
{
    const juce::ScopedLock l (editorLock);
    GrooveSnapshot snapshot;
    if (const auto* groove = getGrooveForSaving())
    {
        auto copy = std::make_shared<GrooveTemplate>();
        copy->assignWhole (*groove);
        snapshot.groove = std::move (copy);
    }
    snapshot.swing = swingAmount;
    snapshot.velocityDepth = velocityDepth;
    snapshot.magnetism = beatMagnetism;
    return snapshot;
}

// Loads the template, copies the steps again so the knobs' baselines return, then the knob values,
// the division and one publish. Returns false for an invalid snapshot or no staging groove; in the
// second case the template has already been loaded.
bool LiveGrooveEditor::restoreSnapshot (const GrooveSnapshot& snapshot)
{
    const juce::ScopedLock l (editorLock);
    if (! snapshot.isValid())
        return false;

    const auto& source = *snapshot.groove;
    loadTemplate (source); // the grid, the steps and the grouped blocks
    auto* groove = getStagingGroove();
    if (groove == nullptr)
        return false;
    copyGrooveSteps (source, *groove); // and the baselines the knobs work from
    groove->setActiveStepCount (source.getActiveStepCount());
    groove->setVelocityPatternID (source.getVelocityPatternID());
    swingAmount = snapshot.swing;
    velocityDepth = snapshot.velocityDepth;
    beatMagnetism = snapshot.magnetism;
    followGrooveDivision();
    publishAndNotify();
    if (onSnapshotRestored)
        onSnapshotRestored (snapshot);
    return true;
}

void LiveGrooveEditor::recordReplacement (GrooveSnapshot before, GrooveSnapshot after, const juce::String& description)
{
    const juce::ScopedLock l (editorLock);
    endAction();
    undoManager.perform (new GrooveReplaceCommand (*this, std::move (before), std::move (after), description));
    endAction();
    if (onEditHistoryChanged)
        onEditHistoryChanged();
}

namespace
{
// Written as a negated comparison so a NaN on either side counts as a difference; the tolerance is
// 1e-5 per element.
bool sameValues (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (! (std::abs (a[i] - b[i]) <= 1.0e-5f))
            return false;
    return true;
}

// The baseline velocities that depth scaling turns into `played`: scaling is affine in the
// baseline (slope `depth`), so the played extremes give back the baseline's.
std::vector<float> velocitiesBeforeDepth (const std::vector<float>& played, float depth)
{
    float low = 1.0f, high = 0.0f;
    for (const float v : played)
        if (v > 0.0f)
            low = std::min (low, v), high = std::max (high, v);
    const float range = high > low ? (high - low) / depth : 0.0f;
    const bool uniform = range < 0.01f;
    std::vector<float> base (played.size(), 0.0f);
    for (size_t i = 0; i < played.size(); ++i)
        if (played[i] > 0.0f)
            base[i] = uniform ? played[i] / depth : (played[i] - low) / depth + low - 0.5f * (1.0f - depth) * range;
    return base;
}
} // namespace

// Finds baseline timings and velocities that, under the given feel, play back exactly what the
// groove holds now, and stores them with the feel. Each candidate is checked on a trial copy; when
// one doesn't match, parts of the feel are given up until one does.
void LiveGrooveEditor::restoreFeel (float swing, float depth, float magnetism, const std::vector<float>* baseTimings,
                                    const std::vector<float>* baseVelocities)
{
    const juce::ScopedLock l (editorLock);
    auto* groove = getStagingGroove();
    if (groove == nullptr)
        return;

    swing = std::isfinite (swing) ? std::clamp (swing, -1.0f, 1.0f) : 0.0f;
    magnetism = std::isfinite (magnetism) ? std::clamp (magnetism, -1.0f, 1.0f) : 0.0f;
    depth = std::isfinite (depth) ? std::clamp (depth, 0.0f, 2.0f) : 1.0f;

    const auto played = groove->getStepTimings();
    const auto playedVelocities = groove->getStepVelocities();
    const bool patternOwnsVelocities = groove->hasVelocityPattern();

    // A trial groove says whether a baseline with this feel plays exactly what was loaded.
    GrooveTemplate trial;
    trial.assignWhole (*groove);
    const auto playsAsLoaded = [&] (const std::vector<float>& timings, const std::vector<float>& velocities, float s, float m, float d)
    {
        for (size_t i = 0; i < timings.size(); ++i)
            trial.setUnmodulatedTiming ((int) i, timings[i]);
        for (size_t i = 0; i < velocities.size(); ++i)
            trial.setUnmodulatedVelocity ((int) i, velocities[i]);
        trial.applyTimingModulationFromUnmodulated (s, m);
        if (! patternOwnsVelocities)
            trial.applyDepthScaling (d);
        return sameValues (trial.getStepTimings(), played) && (patternOwnsVelocities || sameValues (trial.getStepVelocities(), playedVelocities));
    };

    // Supplied baselines count only when their length matches the groove's.
    std::vector<float> timings = baseTimings != nullptr && baseTimings->size() == played.size() ? *baseTimings : std::vector<float> {};
    std::vector<float> velocities = baseVelocities != nullptr && baseVelocities->size() == playedVelocities.size() ? *baseVelocities
                                                                                                                : std::vector<float> {};
    // Without supplied timings, the feel's contribution is measured on all-zero timings and
    // subtracted: a step played at 0.1 where the feel adds 0.15 gets a baseline of -0.05.
    if (timings.empty())
    {
        // The feel's own offsets are what it adds to a straight groove.
        for (size_t i = 0; i < played.size(); ++i)
            trial.setUnmodulatedTiming ((int) i, 0.0f);
        trial.applyTimingModulationFromUnmodulated (swing, magnetism);
        const auto offsets = trial.getStepTimings();
        timings.resize (played.size());
        for (size_t i = 0; i < played.size(); ++i)
            timings[i] = played[i] - (i < offsets.size() ? offsets[i] : 0.0f);
    }
    // Velocities are taken as played when a pattern owns them, when depth is about 1, or when
    // depth is zero, where dividing by it would fail.
    if (velocities.empty())
        velocities = patternOwnsVelocities || std::abs (depth - 1.0f) < 0.001f || depth <= 0.0f
                         ? playedVelocities
                         : velocitiesBeforeDepth (playedVelocities, depth);

    // Fallbacks in order: keep the timings with depth 1; else keep the velocities with swing and
    // magnetism at zero; else the played values with a neutral feel.
    if (! playsAsLoaded (timings, velocities, swing, magnetism, depth))
    {
        if (playsAsLoaded (timings, playedVelocities, swing, magnetism, 1.0f))
            velocities = playedVelocities, depth = 1.0f;
        else if (playsAsLoaded (played, velocities, 0.0f, 0.0f, depth))
            timings = played, swing = magnetism = 0.0f;
        else
            timings = played, velocities = playedVelocities, swing = magnetism = 0.0f, depth = 1.0f;
    }

    for (size_t i = 0; i < timings.size(); ++i)
        groove->setUnmodulatedTiming ((int) i, timings[i]);
    for (size_t i = 0; i < velocities.size(); ++i)
        groove->setUnmodulatedVelocity ((int) i, velocities[i]);
    swingAmount = swing;
    beatMagnetism = magnetism;
    velocityDepth = depth;
    applyLiveParameters();
    publishAndNotify();
}
