/*
 * Tests the two ways a MIDI file becomes a groove. extractTimingFromMidi reads notes from every
 * track and snaps each one to the nearest sixteenth of a four-bar, 16-step grid, keeping its
 * offset. GrooveTemplate::loadFromMidiFile instead puts each note in the step it starts in,
 * averages the notes that share a step, reads only the busiest track and records per-note high-res
 * events. Every fixture uses PPQN 96, 48 kHz and 120 BPM, so a sixteenth is 24 ticks, a tick is
 * 250 samples and a step is 6000 samples. Both paths must return false and leave the groove
 * unchanged when a file gives them nothing to use.
 */
#include "library/MidiGrooveExtraction.h"

#include "support/MidiCapture.h"
#include "support/MidiFixtures.h"

#include <gtest/gtest.h>

namespace
{
// A failed read is recorded as a test failure, but the file is returned anyway, so the caller's
// own assertion still runs.
juce::MidiFile parse (const juce::MemoryBlock& bytes)
{
    juce::MidiFile file;
    juce::MemoryInputStream in (bytes, false);
    EXPECT_TRUE (file.readFrom (in));
    return file;
}

// Even-numbered sixteenths (after the first) one tick early: tick 47 instead of 48 at PPQN 96.
FixtureTrack evenNotesOneTickEarly()
{
    auto notes = sixteenthNotes (96);
    // Starting at index 2 and stepping by 2 leaves note 0 on tick 0 and every odd note on its grid
    // tick.
    for (size_t i = 2; i < notes.size(); i += 2)
        notes[i].tick -= 1;
    return notes;
}
} // namespace

TEST (GridExtraction, SnapsEachNoteToTheNearestSixteenthAndKeepsItsOffset)
{
    GrooveTemplate groove;
    ASSERT_TRUE (extractTimingFromMidi (parse (makeMidiFileBytes (96, { evenNotesOneTickEarly() })), groove, 48000.0, 120.0));

    EXPECT_EQ (groove.getNumSteps(), 16);
    EXPECT_EQ (groove.getNumBars(), 4);
    EXPECT_EQ (groove.getActiveStepCount(), 64);
    EXPECT_FLOAT_EQ (groove.getStepTiming (0), 0.0f);
    // One tick of the 24 in a sixteenth early gives -1/24. The step keeps its grid position
    // because it snaps to the nearest step.
    EXPECT_NEAR (groove.getStepTiming (2), -1.0f / 24.0f, 1.0e-6);
    EXPECT_NEAR (groove.getStepTiming (62), -1.0f / 24.0f, 1.0e-6);
    EXPECT_FLOAT_EQ (groove.getStepTiming (3), 0.0f);
    EXPECT_NEAR (groove.getStepVelocity (5), 100.0f / 127.0f, 1.0e-6);
    // The baselines follow the extracted feel, so the feel knobs start from it.
    EXPECT_NEAR (groove.getUnmodulatedTimings()[2], -1.0f / 24.0f, 1.0e-6);
}

TEST (GridExtraction, PlacesSingleNotesByTheGridRules)
{
    struct Case { const char* what; std::vector<FixtureNote> notes; int step; float velocity; float timing; };
    // Ticks divide by 24 into steps. 12/24 = 0.5 is exactly halfway, so the note goes to step 1 at
    // -0.5, which is expected as -0.45. Ticks 48 and 50 both land on step 2, at offsets 0 and
    // 2/24, and the later note replaces the earlier. 383/24 ≈ 15.96 rounds to step 16, the first
    // step of bar 2, at -1/24.
    const Case cases[] = {
        { "halfway between steps goes to the later step at -0.45", { { 12, 100 } }, 1, 100.0f / 127.0f, -0.45f },
        { "velocity 127 is full velocity", { { 24, 127 } }, 1, 1.0f, 0.0f },
        { "a later note on the same step wins", { { 48, 40 }, { 50, 90 } }, 2, 90.0f / 127.0f, 2.0f / 24.0f },
        { "a drum track on channel 10 imports like any other", { { 72, 100, 38, 10 } }, 3, 100.0f / 127.0f, 0.0f },
        { "a note just before bar 2 snaps forward onto it", { { 383, 100 } }, 16, 100.0f / 127.0f, -1.0f / 24.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GrooveTemplate groove;
        ASSERT_TRUE (extractTimingFromMidi (parse (makeMidiFileBytes (96, { c.notes })), groove, 48000.0, 120.0));
        EXPECT_NEAR (groove.getStepVelocity (c.step), c.velocity, 1.0e-6);
        EXPECT_NEAR (groove.getStepTiming (c.step), c.timing, 1.0e-6);

        // Counting sounding steps across all 64 shows that no other step keeps a default velocity.
        int sounding = 0;
        for (int step = 0; step < 64; ++step)
            sounding += groove.getStepVelocity (step) > 0.0f ? 1 : 0;
        EXPECT_EQ (sounding, 1) << "steps without a note end silent";
    }
}

TEST (GridExtraction, IgnoresNotesFromBarFiveAndUsesEveryTrack)
{
    FixtureTrack first, second;
    for (int i = 0; i < 10; ++i)
        first.push_back ({ i * 24, 60 });
    for (int i = 0; i < 12; ++i)
        second.push_back ({ (20 + i) * 24, 120 });
    second.push_back ({ 64 * 24, 127 });   // bar 5
    second.push_back ({ 70 * 24, 127 });

    GrooveTemplate groove;
    ASSERT_TRUE (extractTimingFromMidi (parse (makeMidiFileBytes (96, { first, second })), groove, 48000.0, 120.0));

    int sounding = 0;
    for (int step = 0; step < 64; ++step)
        sounding += groove.getStepVelocity (step) > 0.0f ? 1 : 0;
    // The first track fills steps 0–9 and the second fills steps 20–31. Ticks 64×24 and 70×24 fall
    // on steps 64 and 70, past the 64-step grid, so 10 + 12 = 22 steps sound.
    EXPECT_EQ (sounding, 22);
    EXPECT_NEAR (groove.getStepVelocity (0), 60.0f / 127.0f, 1.0e-6);
    EXPECT_NEAR (groove.getStepVelocity (31), 120.0f / 127.0f, 1.0e-6);
}

TEST (GridExtraction, RefusesFilesWithoutNotesAndLeavesTheGrooveAlone)
{
    GrooveTemplate groove;
    // Step 3 is changed and step 4 keeps its default of 0.8. Both values still holding after the
    // refusal show that nothing was written.
    groove.setStepVelocity (3, 0.3f);
    EXPECT_FALSE (extractTimingFromMidi (parse (makeMidiFileBytes (96, { {} })), groove, 48000.0, 120.0));
    EXPECT_FLOAT_EQ (groove.getStepVelocity (3), 0.3f);
    EXPECT_FLOAT_EQ (groove.getStepVelocity (4), 0.8f);
}

TEST (SampleExtraction, AssignsNotesToTheStepTheyStartInAndAveragesThem)
{
    const auto file = writeMidiFile (makeTestFolder ("sample-extraction").getChildFile ("early.mid"), 96, { evenNotesOneTickEarly() });

    GrooveTemplate groove;
    // initDefaultPattern sets the 0.8 velocities that a step with no note keeps.
    groove.initDefaultPattern();
    ASSERT_TRUE (groove.loadFromMidiFile (file.getFullPathName(), 48000.0, 120.0));

    // Tick 47 = 11750 samples lies in step 1 at 23/24; averaged with step 1's own note at 0.
    EXPECT_NEAR (groove.getStepTiming (1), 0.45f, 1.0e-6) << "mean 23/48 clamps to the timing limit";
    EXPECT_FLOAT_EQ (groove.getStepTiming (0), 0.0f);
    EXPECT_FLOAT_EQ (groove.getStepVelocity (2), 0.8f) << "a step no note starts in keeps its value";
    EXPECT_FLOAT_EQ (groove.getStepTiming (2), 0.0f);
    EXPECT_FALSE (groove.isPatternValid());

    // At 120 BPM a beat is 24000 samples, so a tick is 250 and a step is 6000. The third note, at
    // tick 47, sits at 11750 samples, which is 5750 past the start of step 1 at 6000.
    const auto events = groove.getHighResEvents();
    ASSERT_EQ (events.size(), 64u);
    EXPECT_EQ (events[2].samplePosition, 11750);
    EXPECT_FLOAT_EQ (events[2].gridOffsetSamples, 5750.0f);
    EXPECT_EQ (events[2].durationSamples, 6 * 250) << "six ticks of 250 samples to its note-off";
    EXPECT_EQ (events[2].channel, 1);
    EXPECT_DOUBLE_EQ (groove.getExtractionSampleRate(), 48000.0);
}

TEST (SampleExtraction, UsesOnlyTheBusiestTrackAndSkipsBarFive)
{
    FixtureTrack quiet, busy;
    for (int i = 0; i < 10; ++i)
        quiet.push_back ({ i * 24, 30 });
    for (int i = 0; i < 12; ++i)
        busy.push_back ({ (i * 4 + 1) * 24, 120 });
    for (int i = 0; i < 3; ++i)
        busy.push_back ({ (64 + i) * 24, 127 }); // bar 5: counted for the choice, never placed

    const auto file = writeMidiFile (makeTestFolder ("busiest-track").getChildFile ("two.mid"), 96, { quiet, busy });
    GrooveTemplate groove;
    groove.initDefaultPattern();
    ASSERT_TRUE (groove.loadFromMidiFile (file.getFullPathName(), 48000.0, 120.0));

    // The busy track has 15 notes against the quiet track's 10, so it is chosen. Its three bar-5
    // notes are dropped, leaving 12 events on steps 1, 5, …, 45.
    EXPECT_EQ (groove.getHighResEvents().size(), 12u);
    EXPECT_FLOAT_EQ (groove.getStepVelocity (0), 0.8f) << "the quieter track's notes are not used";
    EXPECT_NEAR (groove.getStepVelocity (1), 120.0f / 127.0f, 1.0e-6);
}

TEST (SampleExtraction, FailsCleanlyOnFilesItCannotUse)
{
    const auto folder = makeTestFolder ("sample-extraction-failures");
    const char garbage[] = "definitely not a MIDI file";
    const auto noNotes = writeMidiFile (folder.getChildFile ("silent.mid"), 96, { {} });
    const auto corrupt = writeBytes (folder.getChildFile ("corrupt.mid"), garbage, sizeof (garbage));

    // The three cases are a well-formed file with no notes, bytes that are not MIDI, and a path
    // with no file. Each must return false and keep the default pattern.
    for (const auto& path : { noNotes.getFullPathName(), corrupt.getFullPathName(), folder.getChildFile ("missing.mid").getFullPathName() })
    {
        SCOPED_TRACE (path);
        GrooveTemplate groove;
        groove.initDefaultPattern();
        EXPECT_FALSE (groove.loadFromMidiFile (path, 48000.0, 120.0));
        EXPECT_FLOAT_EQ (groove.getStepVelocity (0), 0.8f);
    }
}
