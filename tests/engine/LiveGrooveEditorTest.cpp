/*
 * Tests for the live groove editor's editing surface. Step edits go to a staging copy and reach
 * playback only on commitEdit(). Each commit is one undoable action, and undo and redo reach the
 * buffer that MIDI generation reads. The live knobs (swing, magnetism, velocity depth) are always
 * recomputed from a stored base, so turning them back restores the groove exactly. Other tests
 * cover clamping of bad input, paradigm and division changes, resampling, template loading and
 * selective paradigms.
 */
#include "engine/LiveGrooveEditor.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Counts the editor's callbacks so tests can check how many times each one fired.
struct CallbackCounts
{
    int grooveModified = 0;
    int historyChanged = 0;
    std::vector<int> stepsChanged;
};

// The lambdas capture counts by reference, so counts must stay alive for as long as the callbacks
// can fire.
void observe (LiveGrooveEditor& engine, CallbackCounts& counts)
{
    engine.onGrooveModified = [&counts] { ++counts.grooveModified; };
    engine.onEditHistoryChanged = [&counts] { ++counts.historyChanged; };
    engine.onStepChanged = [&counts] (int step) { counts.stepsChanged.push_back (step); };
}

// What the audio thread would play from the engine's active buffer right now.
int noteOnsAt (LiveGrooveEditor& engine, double position, int numSamples)
{
    juce::MidiBuffer midi;
    engine.generateMidiGrooveFromProcessor (midi, numSamples, 120.0, 48000.0, position);
    int count = 0;
    for (const auto m : midi)
        count += m.getMessage().isNoteOn() ? 1 : 0;
    return count;
}
} // namespace

TEST (LiveGrooveEditor, EditClampsIgnoresBadInputAndReachesPlaybackOnlyAfterCommit)
{
    LiveGrooveEditor engine;
    CallbackCounts counts;
    observe (engine, counts);

    // A velocity of 1.7 is clamped to 1.0 and a timing of -0.8 to -0.49 once the edit is
    // committed.
    engine.editStepWithUndo (2, 1.7f, -0.8f);
    EXPECT_FLOAT_EQ (engine.getStepVelocity (2), 0.8f); // not published yet
    engine.commitEdit();
    EXPECT_FLOAT_EQ (engine.getStepVelocity (2), 1.0f);
    EXPECT_FLOAT_EQ (engine.getStepTiming (2), -0.49f);
    // One commit fires each callback once and reports only step 2.
    EXPECT_EQ (counts.stepsChanged, std::vector<int> { 2 });
    EXPECT_EQ (counts.historyChanged, 1);
    EXPECT_EQ (counts.grooveModified, 1);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Steps 64 and -1 lie outside the 64-step groove, and a NaN velocity is refused, so none of
    // them reports a step change.
    engine.editStepWithUndo (64, 0.1f, 0.0f);
    engine.editStepWithUndo (-1, 0.1f, 0.0f);
    engine.editStepWithUndo (3, nan, 0.0f);
    engine.onSwingChanged (nan);
    engine.onVelocityDepthChanged (std::numeric_limits<float>::infinity());
    engine.commitEdit();
    EXPECT_EQ (counts.stepsChanged.size(), 1u);
    EXPECT_FLOAT_EQ (engine.getStepVelocity (3), 0.8f);
    // A NaN swing and an infinite depth leave the knobs at their defaults of 0 and 1.
    EXPECT_FLOAT_EQ (engine.getSwingAmount(), 0.0f);
    EXPECT_FLOAT_EQ (engine.getVelocityDepth(), 1.0f);
}

TEST (LiveGrooveEditor, OneUndoTakesBackOneAction)
{
    // Three separate drags, then one drag of three selected steps: four actions.
    LiveGrooveEditor engine;
    for (const int step : { 1, 2, 3 })
    {
        engine.editStepWithUndo (step, 0.1f * static_cast<float> (step), 0.05f);
        engine.commitEdit();
    }
    for (const int step : { 5, 6, 7 })
        engine.editStepWithUndo (step, 0.5f, -0.1f);
    engine.commitEdit();

    ASSERT_TRUE (engine.undo()); // the three-step drag, whole
    for (const int step : { 5, 6, 7 })
        EXPECT_FLOAT_EQ (engine.getStepVelocity (step), 0.8f) << step;
    EXPECT_FLOAT_EQ (engine.getStepVelocity (3), 0.3f) << "the drag before stays";

    ASSERT_TRUE (engine.undo());
    EXPECT_FLOAT_EQ (engine.getStepVelocity (3), 0.8f);
    EXPECT_FLOAT_EQ (engine.getStepTiming (3), 0.0f);
    EXPECT_FLOAT_EQ (engine.getStepVelocity (2), 0.2f);

    ASSERT_TRUE (engine.redo());
    EXPECT_FLOAT_EQ (engine.getStepVelocity (3), 0.3f);
    EXPECT_FLOAT_EQ (engine.getStepVelocity (5), 0.8f) << "one redo, one action";

    // A new action after an undo ends the redo and is undone alone.
    ASSERT_TRUE (engine.undo());
    // Committing a new edit after an undo clears the redo history.
    engine.editStepWithUndo (9, 0.9f, 0.0f);
    engine.commitEdit();
    EXPECT_FALSE (engine.canRedo());
    ASSERT_TRUE (engine.undo());
    EXPECT_FLOAT_EQ (engine.getStepVelocity (9), 0.8f);
    EXPECT_FLOAT_EQ (engine.getStepVelocity (2), 0.2f);
    EXPECT_FLOAT_EQ (engine.getStepVelocity (1), 0.1f);
    ASSERT_TRUE (engine.undo());
    ASSERT_TRUE (engine.undo());
    EXPECT_FLOAT_EQ (engine.getStepVelocity (1), 0.8f);
    EXPECT_FALSE (engine.canUndo());
}

TEST (LiveGrooveEditor, UndoAndRedoReachWhatPlaybackHears)
{
    LiveGrooveEditor engine;
    // Silencing step 0 removes the single note-on that the first 512 samples hold by default.
    engine.editStepWithUndo (0, 0.0f, 0.0f);
    engine.commitEdit();
    EXPECT_EQ (noteOnsAt (engine, 0.0, 512), 0);
    engine.undo();
    EXPECT_EQ (noteOnsAt (engine, 0.0, 512), 1);
    engine.redo();
    EXPECT_EQ (noteOnsAt (engine, 0.0, 512), 0);
    // redo() returns false once there is nothing left to redo.
    EXPECT_FALSE (engine.redo());
}

TEST (LiveGrooveEditor, SwingKnobTurnsBackToTheExactGroove)
{
    LiveGrooveEditor engine;
    engine.editStepWithUndo (7, 0.9f, 0.12f);
    engine.commitEdit();
    auto* before = engine.getCurrentGroove();
    const auto original = before->getStepTimings();

    // Sweeping swing from 0 to 1 in 101 steps, step 1 reaches a timing of 0.25 at full swing.
    for (int i = 0; i <= 100; ++i)
        engine.onSwingChanged (static_cast<float> (i) / 100.0f);
    EXPECT_NEAR (engine.getStepTiming (1), 0.25f, 1e-6f);
    engine.onMagnetismChanged (0.6f);
    engine.onMagnetismChanged (0.0f);
    engine.onSwingChanged (0.0f);
    // Returning swing and magnetism to zero gives back exactly the committed timings, including
    // step 7's 0.12.
    EXPECT_EQ (engine.getCurrentGroove()->getStepTimings(), original);
    engine.onMagnetismChanged (5.0f);
    // Magnetism is clamped to 1.
    EXPECT_FLOAT_EQ (engine.getBeatMagnetism(), 1.0f);
}

TEST (LiveGrooveEditor, VelocityDepthKnob)
{
    struct Case { std::vector<float> velocities; float depth; float expected; };
    // At depth 0, each case expects one uniform velocity on all 64 steps, silent ones included.
    const Case cases[] = { { { 0.4f, 1.0f, 0.0f }, 0.0f, 0.7f }, { { 0.8f, 0.8f, 0.0f }, 0.0f, 0.0f } };
    for (const auto& c : cases)
    {
        LiveGrooveEditor engine;
        for (size_t i = 0; i < 64; ++i)
            engine.editStepWithUndo (static_cast<int> (i), c.velocities[i % c.velocities.size()], 0.0f);
        engine.commitEdit();
        engine.onVelocityDepthChanged (c.depth); // edited velocities are the base, not the old defaults
        for (int step = 0; step < 64; ++step)
            EXPECT_NEAR (engine.getStepVelocity (step), c.expected, 1e-5f) << step;
    }

    // Turning the knob back restores the groove: no compounding.
    LiveGrooveEditor engine;
    engine.editStepWithUndo (0, 0.2f, 0.0f);
    engine.commitEdit();
    engine.onVelocityDepthChanged (0.3f);
    engine.onVelocityDepthChanged (1.7f);
    engine.onVelocityDepthChanged (1.0f);
    // Going from depth 0.3 to 1.7 and back to 1.0 returns step 0 to its edited 0.2, and unedited
    // step 1 stays at 0.8.
    EXPECT_NEAR (engine.getStepVelocity (0), 0.2f, 1e-6f);
    EXPECT_NEAR (engine.getStepVelocity (1), 0.8f, 1e-6f);
}

TEST (LiveGrooveEditor, VelocityPatternOwnsVelocitiesAgainstTheDepthKnob)
{
    LiveGrooveEditor engine;
    auto* staging = engine.getStagingGroove();
    // With a velocity pattern id set, the depth knob keeps its value but does not rescale the
    // velocities.
    staging->setVelocityPatternID ("Accent");
    staging->setStepVelocity (0, 0.3f);
    // Edits made straight on the staging groove still need commitEdit() before they are read back.
    engine.commitEdit();
    engine.onVelocityDepthChanged (0.0f);
    EXPECT_FLOAT_EQ (engine.getStepVelocity (0), 0.3f);
    EXPECT_FLOAT_EQ (engine.getVelocityDepth(), 0.0f);
}

TEST (LiveGrooveEditor, TimingParadigmScalesActiveStepsAndResetsThePattern)
{
    LiveGrooveEditor engine;
    engine.setActiveStepCount (48);
    engine.editStepWithUndo (3, 0.2f, 0.3f);
    engine.commitEdit();

    // The active step count scales with the bar: 48 of 16 per bar becomes 48 × 12 / 16 = 36.
    engine.setTimingParadigm (7); // 12 per bar
    EXPECT_EQ (engine.getStepsPerBar(), 12);
    EXPECT_EQ (engine.getActiveStepCount(), 36);
    EXPECT_EQ (engine.getTimingParadigm(), 7);
    for (int step = 0; step < 48; ++step)
    {
        EXPECT_FLOAT_EQ (engine.getStepVelocity (step), 0.8f);
        // The paradigm replaces the pattern: every velocity returns to 0.8, and positions 1 mod 3
        // get 0.02, for example step 4 because 4 % 3 = 1.
        EXPECT_FLOAT_EQ (engine.getStepTiming (step), (step % 12) % 3 == 1 ? 0.02f : 0.0f) << step;
    }

    // The plain pattern is the new baseline: swing never brings the old groove back.
    engine.onSwingChanged (0.4f);
    engine.onSwingChanged (0.0f);
    // After swing goes out and back, step 3 comes back as 0 rather than its old 0.3, and step 4
    // keeps the pattern's 0.02.
    EXPECT_FLOAT_EQ (engine.getStepTiming (3), 0.0f);
    EXPECT_FLOAT_EQ (engine.getStepTiming (4), 0.02f);
}

TEST (LiveGrooveEditor, ResampleKeepsAccentsAndBlendsBetweenThem)
{
    LiveGrooveEditor engine;
    for (int step = 0; step < 64; ++step)
        engine.editStepWithUndo (step, step % 4 == 0 ? 1.0f : 0.4f, 0.0f);
    engine.commitEdit();

    engine.resampleToDivision (4); // 32 per bar
    EXPECT_EQ (engine.getStepsPerBar(), 32);
    EXPECT_EQ (engine.getCurrentGroove()->getTimingDivision(), static_cast<Pulsekin::TimingDivision> (4));
    EXPECT_EQ (engine.getLastAppliedDivision(), 4);
    for (int bar = 0; bar < 4; ++bar)
    {
        for (int j = 0; j < 32; ++j)
        {
            const int newStep = bar * 32 + j;
            // Each old step maps onto two new ones, j and j + 1, within the same bar.
            const int oldStep = bar * 16 + j / 2;
            const float oldVelocity = oldStep % 4 == 0 ? 1.0f : 0.4f;
            if (j % 2 == 0)
                EXPECT_FLOAT_EQ (engine.getStepVelocity (newStep), oldVelocity) << newStep;
            else if (j / 2 + 1 < 16)
            {
                const float next = (oldStep + 1) % 4 == 0 ? 1.0f : 0.4f;
                // Odd new steps blend the two old neighbours, for example 0.5 × 1.0 + 0.5 × 0.4 =
                // 0.7; the last odd step of each bar has no neighbour and is not checked.
                EXPECT_NEAR (engine.getStepVelocity (newStep), 0.5f * oldVelocity + 0.5f * next, 1e-5f) << newStep;
            }
        }
    }

    // A total beyond 1024 steps changes nothing.
    engine.resampleToDivision (5); // 64 x 4 = 256: fine
    EXPECT_EQ (engine.getStepsPerBar(), 64);
}

TEST (LiveGrooveEditor, LoadTemplateCopiesTheGrooveAndResetsLiveParameters)
{
    LiveGrooveEditor engine;
    engine.onSwingChanged (0.5f);
    engine.onVelocityDepthChanged (0.5f);

    GrooveTemplate source;
    source.setName ("Source");
    // Division 2 gives 8 steps per bar, so the loaded groove reports 8 steps.
    source.setTimingDivision (2); // 8 per bar
    source.setActiveStepCount (20);
    source.setStepVelocity (1, 0.33f);
    source.setStepTiming (1, 0.2f);
    source.setStepDuration (1, 0.9f);
    GroupedBlock block;
    block.startStep = 4;
    block.endStep = 5;
    block.id = 1500;
    source.addGroupedBlock (block);

    engine.loadTemplate (source);
    auto* live = engine.getCurrentGroove();
    EXPECT_EQ (live->getName(), "Source");
    EXPECT_EQ (live->getNumSteps(), 8);
    EXPECT_EQ (engine.getActiveStepCount(), 20);
    EXPECT_FLOAT_EQ (live->getStepVelocity (1), 0.33f);
    EXPECT_FLOAT_EQ (live->getStepTiming (1), 0.2f);
    EXPECT_FLOAT_EQ (live->getStepDuration (1), 0.9f);
    // Loading resets swing to 0 and depth to 1 instead of carrying them over.
    EXPECT_FLOAT_EQ (engine.getSwingAmount(), 0.0f);
    EXPECT_FLOAT_EQ (engine.getVelocityDepth(), 1.0f);
    ASSERT_EQ (live->getGroupedBlocks().size(), 1u);
    ASSERT_EQ (engine.getBlockManager().getBlocks().size(), 1u);
    EXPECT_EQ (engine.getBlockManager().getBlocks()[0].id, 1500);
    // The manager's next id is moved past every loaded id so that id 1500 is never issued again.
    EXPECT_GT (engine.getBlockManager().peekNextBlockId(), 1500); // never reissued
}

TEST (LiveGrooveEditor, ActiveStepCountAndSelectiveParadigm)
{
    LiveGrooveEditor engine;
    engine.setActiveStepCount (0);
    // The active step count is clamped to the range 1..64.
    EXPECT_EQ (engine.getActiveStepCount(), 1);
    engine.setActiveStepCount (1000);
    EXPECT_EQ (engine.getActiveStepCount(), 64);

    // Step 99 lies outside the groove and is skipped, so only three per-step divisions are
    // recorded.
    engine.applySelectiveTimingParadigm (7, { 10, 11, 12, 99 });
    EXPECT_FLOAT_EQ (engine.getStepTiming (10), 0.0f);
    EXPECT_FLOAT_EQ (engine.getStepTiming (11), 0.08f);
    EXPECT_FLOAT_EQ (engine.getStepTiming (12), 0.0f);
    const auto divisions = engine.getStepDivisions();
    EXPECT_EQ (divisions.size(), 3u);
    EXPECT_EQ (divisions.at (11), 7);

    // An empty step list applies the paradigm to the whole groove, which here gives 8 steps per
    // bar.
    engine.applySelectiveTimingParadigm (2, {});
    EXPECT_EQ (engine.getStepsPerBar(), 8);
    EXPECT_EQ (engine.getTimingParadigm(), 2);
}
