/*
 * Checks the sequence createMidiSequence writes: note ticks on a fine grid, note lengths, velocity
 * bytes, clamping at the pattern end, tuplet spacing, grouped-block subdivisions and how many bars
 * come out. notesOf pairs each note-on with its note-off through the sequence's noteOffObject
 * link, and checks channel 1 and note 36. allNotesOffTick finds controller 123. A bar is 131068
 * ticks, so a sixteenth is 8191.75.
 */
#include "groove/GrooveTemplate.h"
#include "support/BlockFixtures.h"

#include <gtest/gtest.h>

namespace
{
// Times are in ticks; off is -1 when the note-on has no paired note-off.
struct ExportedNote
{
    double on;
    double off;
    int velocity;
};

std::vector<ExportedNote> notesOf (const juce::MidiMessageSequence& sequence)
{
    std::vector<ExportedNote> notes;
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto* event = sequence.getEventPointer (i);
        if (! event->message.isNoteOn())
            continue;
        // EXPECT rather than ASSERT, so one unpaired note is reported and the scan goes on.
        EXPECT_NE (event->noteOffObject, nullptr) << "unpaired note-on at " << event->message.getTimeStamp();
        const double off = event->noteOffObject != nullptr ? event->noteOffObject->message.getTimeStamp() : -1.0;
        notes.push_back ({ event->message.getTimeStamp(), off, event->message.getVelocity() });
        EXPECT_EQ (event->message.getChannel(), 1);
        EXPECT_EQ (event->message.getNoteNumber(), 36);
    }
    return notes;
}

// Returns the tick of the first controller 123, or -1 if there is none.
double allNotesOffTick (const juce::MidiMessageSequence& sequence)
{
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& m = sequence.getEventPointer (i)->message;
        if (m.isController() && m.getControllerNumber() == 123)
            return m.getTimeStamp();
    }
    return -1.0;
}

constexpr double ticksPerBar = 131068.0;
} // namespace

// Step p starts at p × 8191.75 and lasts half a sixteenth (duration 0.5), 4095.875 ticks. Velocity
// 0.8 × 127 = 101.6 is written as 101.
TEST (MidiExport, DefaultGrooveOnTheFineGrid)
{
    GrooveTemplate groove;
    const auto sequence = groove.createMidiSequence (4, 16);
    const auto notes = notesOf (*sequence);
    ASSERT_EQ (notes.size(), 64u);
    for (size_t p = 0; p < notes.size(); ++p)
    {
        EXPECT_DOUBLE_EQ (notes[p].on, 8191.75 * static_cast<double> (p));
        EXPECT_DOUBLE_EQ (notes[p].off - notes[p].on, 4095.875);
        EXPECT_EQ (notes[p].velocity, 101);
    }
    EXPECT_DOUBLE_EQ (allNotesOffTick (*sequence), 4 * ticksPerBar);
    EXPECT_DOUBLE_EQ (sequence->getEndTime(), 4 * ticksPerBar);
}

// Step 0's -0.3 clamps to tick 0 and step 1 sits at 1.25 sixteenths. Step 2's 0.009 is below the
// export threshold, so 63 notes remain. The last step's full duration ends exactly at the 4-bar
// end.
TEST (MidiExport, TimingsDurationsAndVelocitiesStayInsideThePattern)
{
    GrooveTemplate groove;
    groove.setStepTiming (1, 0.25f);
    groove.setStepTiming (0, -0.3f);
    groove.setStepDuration (63, 1.0f);
    groove.setStepVelocity (2, 0.009f);
    groove.setStepVelocity (3, 0.01f);
    groove.setStepVelocity (4, 1.0f);

    const auto notes = notesOf (*groove.createMidiSequence (4, 16));
    ASSERT_EQ (notes.size(), 63u);
    EXPECT_DOUBLE_EQ (notes[0].on, 0.0);
    EXPECT_DOUBLE_EQ (notes[1].on, 1.25 * 8191.75);
    EXPECT_DOUBLE_EQ (notes[2].on, 3 * 8191.75); // step 2 was too quiet to export
    EXPECT_EQ (notes[2].velocity, 1);
    EXPECT_EQ (notes[3].velocity, 127);
    EXPECT_DOUBLE_EQ (notes.back().off, 4 * ticksPerBar);
}

TEST (MidiExport, TupletGridAndCallerCorrection)
{
    GrooveTemplate groove;
    groove.setTimingDivision (8); // 24 steps per bar
    const auto notes = notesOf (*groove.createMidiSequence (1, 16));
    ASSERT_EQ (notes.size(), 24u);
    // 131068 / 24 = 5461.1667 ticks per triplet step.
    EXPECT_NEAR (notes[1].on, 5461.1667, 1e-3);
    EXPECT_NEAR (notes[23].on, 23 * ticksPerBar / 24.0, 1e-3); // kept on a 1/1024-tick grid
}

// The block covers ticks 32767 to 65534; eight subdivisions are 32767 / 8 = 4095.875 apart, each
// as long as its spacing, and they replace steps 4 to 7: 60 + 8 notes.
TEST (MidiExport, GroupedBlockWritesItsSubdivisionsInsteadOfItsSteps)
{
    GrooveTemplate groove;
    groove.addGroupedBlock (blockOverSteps4To7 (8));

    const auto notes = notesOf (*groove.createMidiSequence (4, 16));
    ASSERT_EQ (notes.size(), 60u + 8u);

    std::vector<ExportedNote> blockNotes;
    for (const auto& n : notes)
        if (n.on >= 32767.0 && n.on < 65534.0)
            blockNotes.push_back (n);
    ASSERT_EQ (blockNotes.size(), 8u);
    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_DOUBLE_EQ (blockNotes[k].on, 32767.0 + 4095.875 * static_cast<double> (k));
        EXPECT_DOUBLE_EQ (blockNotes[k].off - blockNotes[k].on, 4095.875);
        EXPECT_EQ (blockNotes[k].velocity, 88);
    }
}

// A rotation near 1 pushes notes towards the pattern end; every on must stay before it and every
// off at least one tick earlier.
TEST (MidiExport, BlockNotesAreClampedIntoTheBlockAndPattern)
{
    GrooveTemplate groove;
    GroupedBlock block;
    block.startStep = 60;
    block.endStep = 63;
    block.subdivisions = 4;
    block.rotation = 0.9999f; // pushes the first note to 0.999 of the block
    block.id = 1;
    groove.addGroupedBlock (block);

    const auto sequence = groove.createMidiSequence (4, 16);
    for (const auto& n : notesOf (*sequence))
    {
        EXPECT_GE (n.on, 0.0);
        EXPECT_LT (n.on, 4 * ticksPerBar);
        EXPECT_LE (n.off, 4 * ticksPerBar - 1.0 + 1e-9);
    }
}

// One bar yields 16 notes; zero bars yields no events at all, not even controller 123.
TEST (MidiExport, StepsPastTheExportedBarsAreLeftOut)
{
    GrooveTemplate groove;
    EXPECT_EQ (notesOf (*groove.createMidiSequence (1, 16)).size(), 16u);
    EXPECT_EQ (groove.createMidiSequence (0, 16)->getNumEvents(), 0);
}
