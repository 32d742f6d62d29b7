/*
 * Edits the live groove on the message thread and renders it to MIDI on the audio thread. Each
 * edit takes the re-entrant editor lock, rewrites the manager's staging buffer, and publishes it,
 * which stamps the current feel. It then tells the owner through the callbacks. Undoable edits go
 * through the juce::UndoManager. After an undo or redo, the division is taken from the restored
 * groove and the live parameters are laid on again. The audio path keeps cached sixteenth figures
 * and a quiet span, so blocks where no note can start skip the groove entirely. resampleLane
 * carries per-step lanes across division changes.
 */
#include "engine/LiveGrooveEditor.h"

#include "diagnostics/DiagnosticLog.h"
#include "engine/DivisionChangeCommand.h"
#include "engine/StepChangeCommand.h"
#include "groove/AudioThreadLock.h"
#include "groove/ExactComparison.h"

#include <algorithm>
#include <cmath>

namespace
{
using Lock = juce::ScopedLock;

bool isFinite (float value) noexcept { return std::isfinite (value); }

// Resamples one per-step lane from `from` to `to` steps per bar over `bars` bars. When upsampling,
// in-between steps are cosine blends of their neighbours if either neighbour is audible.
std::vector<float> resampleLane (const std::vector<float>& lane, const std::vector<float>& velocities,
                                 int from, int to, int bars, float low, float high)
{
    // The result has to*bars zeroed slots. The `at` lambda reads any index outside a lane as 0, so
    // a short lane yields zeros instead of out-of-range reads.
    std::vector<float> result (static_cast<size_t> (to * bars), 0.0f);
    const auto at = [] (const std::vector<float>& v, int i) { return i >= 0 && static_cast<size_t> (i) < v.size() ? v[static_cast<size_t> (i)] : 0.0f; };

    for (int bar = 0; bar < bars; ++bar)
    {
        for (int j = 0; j < to; ++j)
        {
            // g is the fractional source step within the bar. For example, going from 16 to 24
            // steps, j=3 gives g=2.0 (h=2), and j=4 gives g≈2.667 (h=2, fraction 0.667).
            const float g = static_cast<float> (j) / static_cast<float> (to) * static_cast<float> (from);
            const int h = static_cast<int> (std::floor (g));
            const int source = bar * from + h;
            float value = at (lane, source);

            const bool nextExists = static_cast<size_t> (source + 1) < lane.size();
            // Blending happens only when upsampling, and only when the next source step lies in
            // the same bar and exists in the lane. Either neighbour must also have a velocity
            // above 0.01. When downsampling, each new step simply takes the source step at
            // floor(g).
            if (from < to && h + 1 < from && nextExists
                && (at (velocities, source) > 0.01f || at (velocities, source + 1) > 0.01f))
            {
                // The cosine weight eases from 0 to 1 across the gap. A fraction of 0.667 gives
                // w=(1-cos(0.667π))/2=0.75, so the value is three quarters of the next step. A
                // fraction of 0.5 gives an even mix.
                const float w = (1.0f - std::cos ((g - static_cast<float> (h)) * juce::MathConstants<float>::pi)) / 2.0f;
                value = w * at (lane, source + 1) + (1.0f - w) * value;
            }

            // Every value is clamped to [low, high], blended or not.
            result[static_cast<size_t> (bar * to + j)] = std::clamp (value, low, high);
        }
    }
    return result;
}
} // namespace

// The scratch storage is prepared before any block can run, and the block manager starts empty.
LiveGrooveEditor::LiveGrooveEditor()
    : manager (std::make_unique<GrooveTemplateManager>())
{
    playbackScratch.prepare();
    Pulsekin::logText ("=== LiveGrooveEditor: Constructor complete. Manager initialized with Sixteenths ===\n");
    blockManager.clearAllBlocks();
}

// The history is cleared while the manager still exists, because commands such as InfectifyCommand
// hold a reference to this editor.
LiveGrooveEditor::~LiveGrooveEditor()
{
    undoManager.clearUndoHistory();
    manager.reset();
}

//==============================================================================
void LiveGrooveEditor::generateMidiGrooveFromProcessor (juce::MidiBuffer& midi, int numSamples, double hostTempo,
                                                        double hostSampleRate, double positionSixteenths,
                                                        std::optional<double> notesFromSixteenths,
                                                        const GrooveFeel* liveFeel)
{
    // Without a separate note start, notes begin at the block's host position.
    const double notesFrom = notesFromSixteenths.value_or (positionSixteenths);
    sampleRate.store (hostSampleRate, std::memory_order_relaxed);

    // After a jump or a loop, carried note-offs go out at the start of this block instead of at
    // times that no longer hold.
    auto& noteOffs = playbackScratch.noteOffs;
    auto& figures = sixteenthFigures;
    // These are recomputed only when tempo or rate change exactly. A sixteenth is 15/tempo
    // seconds, so 48000 Hz at 120 BPM gives 6000 samples per sixteenth. A zero figure yields 0
    // sixteenths per sample instead of a division by zero.
    if (! Pulsekin::exactlyEqual (figures.tempo, hostTempo) || ! Pulsekin::exactlyEqual (figures.sampleRate, hostSampleRate))
    {
        figures.tempo = hostTempo;
        figures.sampleRate = hostSampleRate;
        figures.samplesPerSixteenth = hostSampleRate * 15.0 / hostTempo;
        figures.sixteenthsPerSample = figures.samplesPerSixteenth > 0.0 ? 1.0 / figures.samplesPerSixteenth : 0.0;
    }
    const double samplesPerSixteenth = figures.samplesPerSixteenth;
    const double oneSample = figures.sixteenthsPerSample;
    // For example, a block at sixteenth 32 with 512 samples at 6000 samples per sixteenth ends at
    // about 32.0853.
    const double blockEnd = positionSixteenths + numSamples * oneSample;
    noteOffs.followTimeline (notesFrom, blockEnd, oneSample);

    // Most blocks of a short buffer hold no note: when the last block showed that none can start
    // before this one ends (same groove, same feel, the timeline carried on), only the carried
    // note-offs due here go out, without touching the groove.
    auto& quiet = quietSpan;
    const auto publishCount = manager->getPublishCount();
    const GrooveFeel feel = liveFeel != nullptr ? *liveFeel : GrooveFeel {};
    // The block counts as quiet only if all of these hold: the last block proved a quiet span,
    // nothing has been published since, and the feel and its presence are unchanged. The timeline
    // must also continue within one sample of where it ended, and the block must end by
    // quiet.until, allowing a millionth of a sample of rounding.
    const bool stillQuiet = quiet.known && quiet.publishCount == publishCount && quiet.hasFeel == (liveFeel != nullptr)
                            && feel.sameTimingAs (quiet.feel) && feel.sameVelocityAs (quiet.feel)
                            && std::abs (notesFrom - quiet.expectedPosition) <= oneSample
                            && blockEnd - 1.0e-6 * oneSample <= quiet.until && std::isfinite (blockEnd);
    // This is updated on both paths, so the next block's continuity check always compares against
    // this block's end.
    quiet.expectedPosition = blockEnd;
    if (stillQuiet && samplesPerSixteenth > 0.0)
    {
        midi.clear();
        if (! noteOffs.carriesNothing())
        {
            noteOffs.beginBlock (positionSixteenths, samplesPerSixteenth);
            noteOffs.emitDue (midi, numSamples);
        }
        return;
    }

    // If no whole active groove can be locked, nothing renders. Every carried note then gets its
    // note-off at sample 0, so none is left hanging.
    const bool rendered = withActiveGrooveLocked ([&] (const GrooveTemplate& groove)
    {
        return groove.generateBlockMidiLocked (midi, numSamples, hostTempo, hostSampleRate, positionSixteenths, 0,
                                               playbackScratch, notesFrom, liveFeel);
    });
    if (! rendered)
        noteOffs.releaseAll (midi, 0);

    // The publish count was read before rendering, so a publish that lands during this block makes
    // the next block render fully.
    quiet.known = rendered && playbackScratch.quietUntilKnown;
    quiet.until = playbackScratch.quietUntil;
    quiet.publishCount = publishCount;
    quiet.feel = feel;
    quiet.hasFeel = liveFeel != nullptr;
}

void LiveGrooveEditor::releaseSoundingNotes (juce::MidiBuffer& midi) noexcept
{
    // Dropping the quiet span makes the next block render from the groove instead of trusting a
    // span from before the stop.
    quietSpan.known = false;
    playbackScratch.noteOffs.releaseAll (midi, 0);
}

//==============================================================================
float LiveGrooveEditor::getStepVelocity (int step) const
{
    auto* groove = getCurrentGroove();
    // With no active groove, these getters fall back to 0.8 velocity, 0 timing, 16 steps per bar
    // and 4 bars.
    return groove != nullptr ? groove->getStepVelocity (step) : 0.8f;
}

float LiveGrooveEditor::getStepTiming (int step) const
{
    auto* groove = getCurrentGroove();
    return groove != nullptr ? groove->getStepTiming (step) : 0.0f;
}

int LiveGrooveEditor::getStepsPerBar() const
{
    auto* groove = getCurrentGroove();
    return groove != nullptr ? groove->getNumSteps() : 16;
}

int LiveGrooveEditor::getNumBars() const
{
    auto* groove = getCurrentGroove();
    return groove != nullptr ? groove->getNumBars() : 4;
}

GrooveTemplate* LiveGrooveEditor::getGrooveForSaving() { return manager->getAnyAvailableGroove(); }
GrooveTemplate* LiveGrooveEditor::getCurrentGroove() const noexcept { return manager->getActiveForReading(); }

int LiveGrooveEditor::getActiveStepCount() const
{
    auto* groove = getCurrentGroove();
    if (groove == nullptr)
        return 16 * 4;

    // The count is read under the groove's own lock. A count of 0 or less reads as every step
    // being active.
    const GrooveLock::ScopedLockType l (groove->getLock());
    const int count = groove->getActiveStepCount();
    return count > 0 ? count : groove->getTotalSteps();
}

std::map<int, int> LiveGrooveEditor::getStepDivisions() const
{
    // A copy is returned under the editor lock, so the caller never sees the map mid-edit.
    const Lock l (editorLock);
    return stepDivisions;
}

GrooveTemplate* LiveGrooveEditor::getStagingGroove() { return manager->getStagingForWriting(); }

//==============================================================================
void LiveGrooveEditor::notifyGrooveModified()
{
    if (onGrooveModified)
        onGrooveModified();
}

bool LiveGrooveEditor::publish()
{
    // The feel travels with the groove, so the audio thread can tell a control the host has moved
    // since from the feel these steps already have.
    if (auto* staging = getStagingGroove())
        staging->setPlayedFeel (getFeel());
    return manager->publish();
}

bool LiveGrooveEditor::publishAndNotify()
{
    // Publishing comes before notifying, so the owner's callback sees the new groove. The
    // manager's result is passed back unchanged.
    const bool published = publish();
    notifyGrooveModified();
    return published;
}

void LiveGrooveEditor::setActiveStepCount (int count)
{
    const Lock l (editorLock);
    auto* groove = getStagingGroove();
    if (groove == nullptr)
    {
        Pulsekin::logText ("ERROR: Failed to get inactive buffer for active step count update\n");
        return;
    }

    // The count is clamped to [1, total]. The max(1, …) keeps the range valid when the groove has
    // no steps, where the result is 1.
    groove->setActiveStepCount (std::clamp (count, 1, std::max (1, groove->getTotalSteps())));
    publishAndNotify();
}

void LiveGrooveEditor::loadTemplate (const GrooveTemplate& source)
{
    const Lock l (editorLock);
    auto* groove = getStagingGroove();
    if (groove == nullptr)
    {
        Pulsekin::logText ("ERROR: Cannot get staging buffer!\n");
        return;
    }
    // Loading the staging buffer onto itself changes nothing.
    if (groove == &source)
        return;

    // The blocks are copied out first, and the block manager is rebuilt to mirror exactly the
    // groove's blocks.
    const auto sourceBlocks = source.getGroupedBlocks();
    groove->clearGroupedBlocks();
    blockManager.clearAllBlocks();
    for (const auto& block : sourceBlocks)
    {
        groove->addGroupedBlock (block);
        blockManager.restoreBlock (block);
    }

    const int stepsPerBar = source.getNumSteps();
    const int bars = source.getNumBars();
    groove->setName (source.getName());
    groove->setTimingDivision (source.getTimingDivision());
    // Steps and bars are set before the step loop, so the loop covers stepsPerBar*bars steps.
    // Lanes shorter than that default to 0.8 velocity, 0 timing and 0.5 duration.
    groove->setNumSteps (stepsPerBar);
    groove->setNumBars (bars);
    groove->setActiveStepCount (std::clamp (source.getActiveStepCount(), 1, std::max (1, groove->getTotalSteps())));

    const auto velocities = source.getStepVelocities();
    const auto timings = source.getStepTimings();
    const auto durations = source.getStepDurations();
    const auto total = static_cast<size_t> (stepsPerBar * bars);
    for (size_t i = 0; i < total; ++i)
    {
        const int step = static_cast<int> (i);
        groove->setStepVelocity (step, i < velocities.size() ? velocities[i] : 0.8f);
        // The full +-0.49 a live edit can make: restored projects and loaded grooves keep it.
        groove->setStepTimingResizing (step, i < timings.size() ? timings[i] : 0.0f);
        // Durations travel too, so an export never carries the previous groove's note lengths.
        groove->setStepDuration (step, i < durations.size() ? durations[i] : 0.5f);
    }

    // The loaded timings become the baseline. The live controls return to neutral (swing 0, depth
    // 1, magnetism 0), so the groove plays as loaded.
    groove->saveUnmodulatedTimings();
    swingAmount = 0.0f;
    velocityDepth = 1.0f;
    beatMagnetism = 0.0f;

    publishAndNotify();
}

void LiveGrooveEditor::editStepWithUndo (int step, float velocity, float timing)
{
    const Lock l (editorLock);
    auto* groove = getStagingGroove();
    // Out-of-range steps and NaN inputs are ignored. Infinite inputs end up clamped.
    if (groove == nullptr || step < 0 || step >= groove->getTotalSteps())
        return;
    if (std::isnan (velocity) || std::isnan (timing))
        return;

    const float newVelocity = std::clamp (velocity, 0.0f, 1.0f);
    const float newTiming = std::clamp (timing, -0.49f, 0.49f);
    // The old values are read before the command runs, because juce::UndoManager::perform calls
    // its perform at once. Undo needs the values from before. This method does not publish;
    // commitEdit does that at the end of the gesture.
    const float oldVelocity = groove->getStepVelocity (step);
    const float oldTiming = groove->getStepTiming (step);

    undoManager.perform (new StepChangeCommand (*this, step, oldVelocity, oldTiming, newVelocity, newTiming));

    if (onStepChanged)
        onStepChanged (step);
    if (onEditHistoryChanged)
        onEditHistoryChanged();
}

void LiveGrooveEditor::commitEdit()
{
    const Lock l (editorLock);
    if (getStagingGroove() == nullptr)
    {
        Pulsekin::logText ("ERROR: grooveTemplate is NULL in commitEdit!\n");
        return;
    }
    Pulsekin::logText ("Committing manual edits WITHOUT reapplying live parameters\n");
    publishAndNotify();
    endAction(); // the gesture's edits are one step of the history
}

// Later performs go into a fresh transaction, so one undo stops at this boundary.
void LiveGrooveEditor::endAction() { undoManager.beginNewTransaction(); }

void LiveGrooveEditor::applyVelocityPattern (const std::vector<float>& velocities, const juce::String& patternId)
{
    const Lock l (editorLock);
    auto* groove = getStagingGroove();
    if (groove == nullptr)
        return;

    // Only the overlap is written. Extra pattern values are ignored, and steps past the pattern
    // keep their velocities.
    const int total = std::min (groove->getTotalSteps(), static_cast<int> (velocities.size()));
    for (int step = 0; step < total; ++step)
        groove->setStepVelocity (step, velocities[static_cast<size_t> (step)]);
    groove->setVelocityPatternID (patternId);
    groove->saveCurrentVelocitiesAsBaseline(); // declined while a pattern owns the velocities
    commitTemplateChange();
}

void LiveGrooveEditor::commitTemplateChange()
{
    const Lock l (editorLock);
    if (getStagingGroove() == nullptr)
    {
        Pulsekin::logText ("ERROR: grooveTemplate is NULL in commitTemplateChange!\n");
        return;
    }
    // The live parameters are laid on before publishing, so the published groove carries the
    // current feel.
    applyLiveParameters();
    publishAndNotify();
}

void LiveGrooveEditor::applyLiveParameters()
{
    const Lock l (editorLock);
    auto* groove = getStagingGroove();
    if (groove == nullptr)
        return;

    // Each pass is skipped when its controls are within 0.001 of neutral, which leaves the
    // groove's values as they are.
    if (std::abs (swingAmount) > 0.001f || std::abs (beatMagnetism) > 0.001f)
        groove->applyTimingModulationFromUnmodulated (swingAmount, beatMagnetism);
    if (std::abs (velocityDepth - 1.0f) > 0.001f)
        groove->applyDepthScaling (velocityDepth);
}

//==============================================================================
bool LiveGrooveEditor::canUndo() const { return const_cast<juce::UndoManager&> (undoManager).canUndo(); }
bool LiveGrooveEditor::canRedo() const { return const_cast<juce::UndoManager&> (undoManager).canRedo(); }

void LiveGrooveEditor::followGrooveDivision()
{
    if (const auto* groove = getStagingGroove())
    {
        // The division is read from the restored groove, and both division fields are set from it.
        const int division = static_cast<int> (groove->getTimingDivision());
        timingParadigm.store (division);
        lastAppliedDivision = division;
    }
}

bool LiveGrooveEditor::undo()
{
    const Lock l (editorLock);
    if (! undoManager.canUndo())
    {
        Pulsekin::logText ("Undo: No operations to undo\n");
        return false;
    }

    // After undoing, the division follows the restored groove. The live parameters are applied
    // again before publishing, so the knobs and what plays agree.
    undoManager.undo();
    followGrooveDivision();
    applyLiveParameters();
    publishAndNotify();
    if (onEditHistoryChanged)
        onEditHistoryChanged();
    return true;
}

bool LiveGrooveEditor::redo()
{
    const Lock l (editorLock);
    if (! undoManager.canRedo())
    {
        Pulsekin::logText ("Redo: No operations to redo\n");
        return false;
    }

    undoManager.redo();
    followGrooveDivision();
    applyLiveParameters();
    publishAndNotify();
    if (onEditHistoryChanged)
        onEditHistoryChanged();
    return true;
}

//==============================================================================
void LiveGrooveEditor::setTimingParadigm (int division)
{
    const Lock l (editorLock);
    // The division is recorded even when there is no staging buffer to change.
    timingParadigm.store (division);
    lastAppliedDivision = division;

    auto* groove = getStagingGroove();
    if (groove == nullptr)
    {
        Pulsekin::logText ("ERROR: Failed to get inactive buffer for timing paradigm change\n");
        return;
    }

    const int active = groove->getActiveStepCount();
    const int total = std::max (1, groove->getTotalSteps());
    // The new grid is always four bars, and the share of active steps is kept. For example, 32 of
    // 64 active on a 12-step division gives 24 of 48.
    const int stepsPerBar = Pulsekin::stepsPerBarFor (division);
    const int newTotal = stepsPerBar * 4;
    const int newActive = std::clamp (static_cast<int> (static_cast<float> (newTotal)
                                                        * (static_cast<float> (active) / static_cast<float> (total))),
                                      1, newTotal);
    Pulsekin::logFormatted ("Adjusting active steps: %d/%d (%.1f%%) -> %d/%d\n", active, total,
                 100.0 * active / total, newActive, newTotal);

    groove->setTimingDivision (division);
    groove->saveUnmodulatedTimings();
    groove->expandStepArrays (stepsPerBar);

    for (int i = 0; i < newTotal; ++i)
    {
        const int positionInBar = i % stepsPerBar;
        float timing = 0.0f;
        // The plain pattern has velocity 0.8 everywhere. Divisions 6–9 nudge every third step
        // (position 1, 4, …) by 0.02, divisions 10–18 nudge odd positions by 0.01, and all other
        // divisions stay at 0.
        if (division >= 6 && division <= 9 && positionInBar % 3 == 1)
            timing = 0.02f;
        else if (division >= 10 && division <= 18 && positionInBar % 2 == 1)
            timing = 0.01f;
        groove->setStepVelocity (i, 0.8f);
        groove->setStepTiming (i, timing);
    }

    // The plain pattern is the new baseline: later swing or depth must not bring back the old groove.
    groove->saveUnmodulatedTimings();
    groove->setActiveStepCount (newActive);

    // An invalid groove is rebuilt from the default pattern, and it is published only if it then
    // validates.
    if (! groove->isValid())
    {
        Pulsekin::logText ("ERROR: Pattern invalid after paradigm change!\n");
        groove->expandStepArrays (stepsPerBar);
        groove->initDefaultPattern();
    }

    if (groove->isValid())
        publishAndNotify();
    else
        Pulsekin::logText ("ERROR: Pattern validation failed after paradigm change\n");
}

void LiveGrooveEditor::changeTimingDivisionWithUndo (int division)
{
    const Lock l (editorLock);
    auto* staging = getStagingGroove();
    if (staging == nullptr)
        return setTimingParadigm (division);

    auto before = std::make_unique<GrooveTemplate>();
    before->assignWhole (*staging);
    setTimingParadigm (division);

    // Published: the staging buffer now holds a copy of the changed groove.
    auto* changed = getStagingGroove();
    if (changed == nullptr)
        return;
    auto after = std::make_unique<GrooveTemplate>();
    after->assignWhole (*changed);
    // The history step is closed on both sides, so the division change is never merged with
    // pending edits.
    endAction();
    undoManager.perform (new DivisionChangeCommand (*this, std::move (before), std::move (after)));
    endAction();
    if (onEditHistoryChanged)
        onEditHistoryChanged();
}

void LiveGrooveEditor::resampleToDivision (int division)
{
    const Lock l (editorLock);
    auto* groove = getStagingGroove();
    if (groove == nullptr)
        return;

    const int from = groove->getNumSteps();
    const int bars = groove->getNumBars();
    const int to = Pulsekin::stepsPerBarFor (division);

    // If the division needs no resampling, only the applied division is recorded and the groove is
    // left as it is.
    if (to == from)
    {
        lastAppliedDivision = division;
        return;
    }
    // The resample is refused for empty sizes or more than 1024 steps on either side.
    if (to <= 0 || from <= 0 || bars <= 0 || from * bars > 1024 || to * bars > 1024)
        return;

    const auto velocities = groove->getStepVelocities();
    const auto timings = groove->getStepTimings();
    const auto baselineTimings = groove->getUnmodulatedTimings();
    const auto baselineVelocities = groove->getUnmodulatedVelocities();

    // Velocities guide their own blending. Timings are blended where the old velocities are
    // audible and clamped to ±0.5.
    const auto newVelocities = resampleLane (velocities, velocities, from, to, bars, 0.0f, 1.0f);
    const auto newTimings = resampleLane (timings, velocities, from, to, bars, -0.5f, 0.5f);

    // The grid follows the division, so playback and export place the new steps correctly.
    groove->setNumSteps (to);
    groove->setTimingDivision (division);

    const int newTotal = to * bars;
    for (int i = 0; i < newTotal; ++i)
    {
        // The resizing setters are used because the step count changes here.
        groove->setStepVelocityResizing (i, newVelocities[static_cast<size_t> (i)]);
        groove->setStepTimingResizing (i, newTimings[static_cast<size_t> (i)]);
    }

    // Baselines are resampled alongside, so live parameters re-applied below start from the same feel.
    groove->saveUnmodulatedTimings();
    if (baselineTimings.size() == timings.size())
    {
        const auto lane = resampleLane (baselineTimings, velocities, from, to, bars, -0.5f, 0.5f);
        for (int i = 0; i < newTotal; ++i)
            groove->setUnmodulatedTiming (i, lane[static_cast<size_t> (i)]);
    }
    if (baselineVelocities.size() == velocities.size())
    {
        const auto lane = resampleLane (baselineVelocities, baselineVelocities, from, to, bars, 0.0f, 1.0f);
        for (int i = 0; i < newTotal; ++i)
            groove->setUnmodulatedVelocity (i, lane[static_cast<size_t> (i)]);
    }

    lastAppliedDivision = division;
    applyLiveParameters();
    publishAndNotify();
}

void LiveGrooveEditor::applySelectiveTimingParadigm (int division, const std::vector<int>& steps)
{
    const Lock l (editorLock);
    // With no steps selected, the whole groove is resampled. Both locks are re-entered, which is
    // fine because juce::CriticalSection is recursive.
    if (steps.empty())
    {
        resampleToDivision (division);
        timingParadigm.store (division);
        return;
    }

    auto* groove = getStagingGroove();
    if (groove == nullptr)
        return;

    const int total = groove->getTotalSteps();
    // Offsets follow the position in the list, not the step number. For divisions 6–8, every third
    // entry moves by 0.08. For 13–15, the offset follows a seven-entry sine, so i=1 moves by
    // sin(2π/7)·0.05≈0.039. Steps out of range are skipped, and each changed step records its
    // division.
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const int step = steps[i];
        if (step < 0 || step >= total)
            continue;

        float offset = 0.0f;
        if (division >= 6 && division <= 8 && i % 3 == 1)
            offset = 0.08f;
        else if (division >= 13 && division <= 15)
            offset = std::sin (2.0f * juce::MathConstants<float>::pi * static_cast<float> (i % 7) / 7.0f) * 0.05f;

        const float timing = std::clamp (groove->getStepTiming (step) + offset, -0.49f, 0.49f);
        const float velocity = std::clamp (groove->getStepVelocity (step), 0.0f, 1.0f);
        groove->setStep (step, velocity, timing);
        stepDivisions[step] = division;
    }

    publishAndNotify();
}

//==============================================================================
void LiveGrooveEditor::onSwingChanged (float swing)
{
    const Lock l (editorLock);
    // Non-finite values are dropped. Swing is stored unclamped here, unlike in setSwingAmount.
    if (! isFinite (swing))
        return;

    swingAmount = swing;
    if (auto* groove = getStagingGroove())
    {
        groove->applyTimingModulationFromUnmodulated (swingAmount, beatMagnetism);
        publishAndNotify();
    }
}

void LiveGrooveEditor::onMagnetismChanged (float magnetism)
{
    const Lock l (editorLock);
    // NaN is dropped, and infinite values clamp to ±1.
    if (std::isnan (magnetism))
        return;

    beatMagnetism = std::clamp (magnetism, -1.0f, 1.0f);
    if (auto* groove = getStagingGroove())
    {
        groove->applyTimingModulationFromUnmodulated (swingAmount, beatMagnetism);
        publishAndNotify();
    }
}

void LiveGrooveEditor::onVelocityDepthChanged (float depth)
{
    const Lock l (editorLock);
    if (! isFinite (depth))
        return;

    velocityDepth = depth;
    auto* groove = getStagingGroove();
    if (groove == nullptr)
    {
        Pulsekin::logText ("ERROR: No groove template available\n");
        return;
    }

    // A velocity pattern owns the velocities while applied: depth is remembered, not applied.
    if (! groove->hasVelocityPattern())
    {
        // Without a baseline, take one now so repeated turns never compound.
        if (! groove->hasValidUnmodulatedVelocities())
            groove->saveCurrentVelocitiesAsBaseline();

        // The spread is taken once over the whole baseline. Each step is then felt from its own
        // baseline, so turning the knob again starts from the same values.
        const int total = groove->getTotalSteps();
        std::vector<float> base (static_cast<size_t> (std::max (0, total)));
        for (int i = 0; i < total; ++i)
            base[static_cast<size_t> (i)] = groove->getUnmodulatedVelocity (i);

        const auto spread = Pulsekin::velocitySpreadOf (base);
        for (int i = 0; i < total; ++i)
            groove->setStepVelocity (i, Pulsekin::feltVelocity (base[static_cast<size_t> (i)], spread, depth, Pulsekin::SilentSteps::spread));
    }

    // Publishing happens even while a pattern owns the velocities, so the new depth still travels
    // with the groove's feel.
    publishAndNotify();
}

//==============================================================================
void LiveGrooveEditor::setSwingAmount (float swing)
{
    // A NaN keeps the old swing but still reapplies it. This restore path publishes without
    // notifying, then notifies once even when there is no staging buffer.
    const Lock l (editorLock);
    if (! std::isnan (swing))
        swingAmount = std::clamp (swing, -1.0f, 1.0f);
    if (auto* groove = getStagingGroove())
    {
        groove->applyTimingModulation (swingAmount, beatMagnetism);
        publish();
    }
    notifyGrooveModified();
}

void LiveGrooveEditor::setBeatMagnetism (float magnetism)
{
    const Lock l (editorLock);
    if (! std::isnan (magnetism))
        beatMagnetism = std::clamp (magnetism, -1.0f, 1.0f);
    if (auto* groove = getStagingGroove())
    {
        groove->applyTimingModulation (swingAmount, beatMagnetism);
        publish();
    }
    notifyGrooveModified();
}

void LiveGrooveEditor::setVelocityDepth (float depth)
{
    const Lock l (editorLock);
    if (! std::isnan (depth))
        velocityDepth = std::clamp (depth, 0.0f, 2.0f);
    // Depth goes through applyLiveParameters, which also lays swing and magnetism on again.
    if (getStagingGroove() != nullptr)
    {
        applyLiveParameters();
        publish();
    }
    notifyGrooveModified();
}

void LiveGrooveEditor::setSampleRateAndBlockSize (double newSampleRate, int newBlockSize)
{
    const Lock l (editorLock);
    sampleRate.store (newSampleRate);
    blockSize = newBlockSize;
    // The scratch storage is resized, and the quiet span is dropped so the first block after
    // preparing renders fully. The sixteenth figures recompute on their own when the rate changes.
    playbackScratch.prepare();
    quietSpan = {};
}

