// A grouped block as the user hears it and as it is exported: its subdivisions replace its steps.

#include "processor/TactwrightAudioProcessor.h"

#include "support/MidiCapture.h"

#include <gtest/gtest.h>

namespace
{
// The absolute sample of a note-on, its velocity, and its length in samples. The length stays -1
// when the note-off falls in a later block.
struct PlayedNote
{
    int sample;
    int velocity;
    int length;
};

// Two bars at 120 BPM, 48 kHz, in blocks of one sixteenth (6000 samples), so a note's length is
// not cut short by the end of its block.
std::vector<PlayedNote> playTwoBars (TactwrightAudioProcessor& processor)
{
    // At 120 BPM and 48 kHz, a beat is 24000 samples and a sixteenth is 6000. So 32 blocks make
    // two bars, and a note gated to half a step ends inside its own block.
    constexpr int blockSize = 6000;
    processor.prepareToPlay (48000.0, blockSize);
    ScriptedPlayHead head;
    processor.setPlayHead (&head);
    juce::AudioBuffer<float> audio (2, blockSize);
    std::vector<PlayedNote> notes;
    for (int block = 0; block < 32; ++block)
    {
        // Each block moves the play head by 6000 / 24000 = 0.25 quarters. For example, block 4
        // starts at ppq 1.
        head.ppq = block * blockSize / 24000.0;
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
        const auto events = captureEvents (midi);
        for (size_t i = 0; i < events.size(); ++i)
        {
            // A note-on with velocity 0 counts as a note-off, so it is skipped here and matched as
            // an end below.
            if ((events[i].status & 0xf0) != 0x90 || events[i].velocity == 0)
                continue;
            int length = -1;
            // The search covers only this block's events, so the first note-off of any pitch ends
            // the note.
            for (size_t j = i + 1; j < events.size(); ++j)
                if ((events[j].status & 0xf0) == 0x80 || ((events[j].status & 0xf0) == 0x90 && events[j].velocity == 0))
                {
                    length = events[j].sample - events[i].sample;
                    break;
                }
            notes.push_back ({ block * blockSize + events[i].sample, events[i].velocity, length });
        }
    }
    // The play head is a local, so the processor must not keep its address after the function
    // returns.
    processor.setPlayHead (nullptr);
    return notes;
}

int makeBlockOverSteps4To7 (TactwrightAudioProcessor& processor)
{
    // The test expects the first block created on a fresh processor to get id 1000. A different id
    // is reported but still returned.
    const int id = processor.handleBlockRequest (CreateBlockMessage ({ 4, 5, 6, 7 }));
    EXPECT_EQ (id, 1000);
    return id;
}
} // namespace

TEST (GroupedBlockPlayback, SubdivisionsReplaceTheBlocksStepsWithRotationGateAndFade)
{
    TactwrightAudioProcessor processor;
    const int id = makeBlockOverSteps4To7 (processor);
    // 4 subdivisions rotated by a quarter: index 0 sits at 0.25 of the block, index 3 wraps to 0.
    // Fade 50 lowers index k to (1 - 0.5 k / 4) of the block velocity 0.8; gate 50 halves each note.
    processor.updateGroupedBlockFromEditor (id, 4, 0.0f, 0.25f, 50.0f, 50.0f, 0);

    // Steps 4-7 span samples 24000 to 48000, so only this block's subdivisions fall inside that
    // window.
    const auto notes = playTwoBars (processor);
    std::vector<PlayedNote> inBlock;
    for (const auto& n : notes)
        if (n.sample >= 24000 && n.sample < 48000)
            inBlock.push_back (n);

    ASSERT_EQ (inBlock.size(), 4u);
    // Worked from velocity 0.8: index 0 gives 0.8 x 127 = 101.6, which plays as 101. Index 1 gives
    // 0.7 x 127 = 88.9, which plays as 88. So the fractional part is dropped.
    const int expectedVelocities[] = { 63, 101, 88, 76 }; // indices 3, 0, 1, 2 in time order
    for (int k = 0; k < 4; ++k)
    {
        // With rotation, index 3 wraps to the block start. The four notes still land one sixteenth
        // apart, each 3000 samples long from the 50 gate.
        EXPECT_EQ (inBlock[static_cast<size_t> (k)].sample, 24000 + 6000 * k);
        EXPECT_EQ (inBlock[static_cast<size_t> (k)].velocity, expectedVelocities[k]);
        EXPECT_EQ (inBlock[static_cast<size_t> (k)].length, 3000);
    }
    // The default two bars have 32 sixteenths. The block swaps its 4 steps for 4 subdivisions, so
    // the count stays 32.
    EXPECT_EQ (notes.size(), 32u) << "the other 28 sixteenths play as before";
    EXPECT_EQ (notes.front().velocity, 101);
}

TEST (GroupedBlockPlayback, TheExportWritesTheSameBlock)
{
    TactwrightAudioProcessor processor;
    const int id = makeBlockOverSteps4To7 (processor);
    processor.updateGroupedBlockFromEditor (id, 4, 0.0f, 0.25f, 50.0f, 50.0f, 0);

    const auto file = processor.createMidiFile();
    ASSERT_NE (file, nullptr);
    const auto* track = file->getTrack (0);
    const double ticksPerStep = 32767.0 / 4.0;
    std::vector<std::pair<double, int>> inBlock;
    for (int i = 0; i < track->getNumEvents(); ++i)
    {
        const auto& m = track->getEventPointer (i)->message;
        // The window opens one tick before step 4 so a note-on rounded just below it still counts.
        // It closes one tick before step 8 so step 8's note stays out.
        if (m.isNoteOn() && m.getTimeStamp() >= 4 * ticksPerStep - 1 && m.getTimeStamp() < 8 * ticksPerStep - 1)
        {
            inBlock.emplace_back (m.getTimeStamp(), m.getVelocity());
            const auto* off = track->getEventPointer (i)->noteOffObject;
            // Each exported note-on must have a paired note-off, and its length must be about half
            // a step, matching the 50 gate heard in playback.
            ASSERT_NE (off, nullptr);
            EXPECT_NEAR (off->message.getTimeStamp() - m.getTimeStamp(), ticksPerStep / 2.0, 1.0);
        }
    }
    // Sorting by time puts the k-th note in index k, so the velocities line up with the playback
    // test's time order.
    std::sort (inBlock.begin(), inBlock.end());
    ASSERT_EQ (inBlock.size(), 4u);
    const int expectedVelocities[] = { 63, 101, 88, 76 };
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR (inBlock[static_cast<size_t> (k)].first, (4 + k) * ticksPerStep, 1.0);
        EXPECT_EQ (inBlock[static_cast<size_t> (k)].second, expectedVelocities[k]);
    }
}

TEST (GroupedBlockPlayback, TheCurveShapesWhereSubdivisionsFall)
{
    TactwrightAudioProcessor processor;
    const int id = makeBlockOverSteps4To7 (processor);
    // Subdivision k falls at (k/4)^3 of the block's 24000 samples. For example, k = 3 gives 27/64
    // x 24000 = 10125, so its note starts at 34125.
    processor.updateGroupedBlockFromEditor (id, 4, 0.5f, 0.0f, 100.0f, 0.0f, 1); // x^3 of the block

    std::vector<int> starts;
    for (const auto& n : playTwoBars (processor))
        if (n.sample >= 24000 && n.sample < 48000)
            starts.push_back (n.sample);
    // 24 000 samples x (0, 1/64, 1/8, 27/64)
    EXPECT_EQ (starts, std::vector<int> ({ 24000, 24375, 27000, 34125 }));
}

TEST (GroupedBlockPlayback, BadRequestsAreRefusedWithoutChangingAnything)
{
    TactwrightAudioProcessor processor;
    makeBlockOverSteps4To7 (processor);
    // The rejected requests are an empty step list, steps 7-8 (step 7 is already in the block),
    // and steps -3 and 64, which lie outside the 64-step groove.
    EXPECT_EQ (processor.handleBlockRequest (CreateBlockMessage ({})), -1);
    EXPECT_EQ (processor.handleBlockRequest (CreateBlockMessage ({ 7, 8 })), -1);
    EXPECT_EQ (processor.handleBlockRequest (CreateBlockMessage ({ -3 })), -1);
    EXPECT_EQ (processor.handleBlockRequest (CreateBlockMessage ({ 64 })), -1);
    // Id 77 does not exist, so this update, the delete and the editor update must leave the one
    // block untouched, with its starting subdivision count of 1.
    processor.handleBlockRequest (UpdateBlockMessage (77, 4, 0.0f, 0.0f));
    processor.handleBlockRequest (DeleteBlockMessage (77));
    processor.updateGroupedBlockFromEditor (77, 9, 0.0f, 0.0f);
    EXPECT_EQ (processor.getGroupedBlocks().size(), 1u);
    EXPECT_EQ (processor.getGroupedBlocks()[0].subdivisions, 1);

    // Extreme values are limited: the subdivision count is capped at maxBlockSubdivisions, and the
    // tension and rotation come back as 1 and 0.
    processor.handleBlockRequest (UpdateBlockMessage (1000, 100000, 5.0f, -3.0f));
    EXPECT_EQ (processor.getGroupedBlocks()[0].subdivisions, LiveGrooveEditor::maxBlockSubdivisions);
    EXPECT_EQ (processor.getGroupedBlocks()[0].tension, 1.0f);
    EXPECT_EQ (processor.getGroupedBlocks()[0].rotation, 0.0f);

    processor.handleBlockRequest (DeleteBlockMessage (1000));
    EXPECT_TRUE (processor.getGroupedBlocks().empty());
}

TEST (GroupedBlockPlayback, ClearedBlocksStopPlayingAndTheirIdsAddressOnlyTheNewBlock)
{
    TactwrightAudioProcessor processor;
    const int old = makeBlockOverSteps4To7 (processor);
    processor.updateGroupedBlockFromEditor (old, 8, 0.0f, 0.0f);
    // Clearing through the live editor must empty both the engine's list and the current groove's
    // list.
    processor.getLiveGrooveEditor()->clearAllBlocks();
    EXPECT_TRUE (processor.getGroupedBlocks().empty());
    EXPECT_TRUE (processor.getCurrentGroove()->getGroupedBlocks().empty());

    // The new block reuses id 1000; updating it must shape it, not a ghost of the old one.
    const int id = processor.handleBlockRequest (CreateBlockMessage ({ 5, 6 }));
    ASSERT_EQ (id, 1000);
    // Three subdivisions over steps 5-6 (12000 samples) fall every 4000 samples, from 30000.
    processor.updateGroupedBlockFromEditor (id, 3, 0.0f, 0.0f);

    const auto engineBlocks = processor.getGroupedBlocks();
    const auto grooveBlocks = processor.getCurrentGroove()->getGroupedBlocks();
    ASSERT_EQ (engineBlocks.size(), 1u);
    ASSERT_EQ (grooveBlocks.size(), 1u);
    // The engine's copy and the groove's copy must agree, so a stale old block can survive in
    // neither.
    for (const auto& block : { engineBlocks[0], grooveBlocks[0] })
    {
        EXPECT_EQ (block.id, 1000);
        EXPECT_EQ (block.startStep, 5);
        EXPECT_EQ (block.endStep, 6);
        EXPECT_EQ (block.subdivisions, 3);
    }

    // Steps 5-6 (samples 30000-42000) play the new block's three notes; nothing else of the old
    // block's eight sounds there.
    std::vector<int> inNewBlock;
    for (const auto& note : playTwoBars (processor))
        if (note.sample >= 30000 && note.sample < 42000)
            inNewBlock.push_back (note.sample);
    EXPECT_EQ (inNewBlock, (std::vector<int> { 30000, 34000, 38000 }));
}
