// Hosts restore state on the message thread while the audio thread keeps processing. Every block
// must be rendered from one whole groove, never from one that is half-way through a restore.

#include "processor/TactwrightAudioProcessor.h"

#include "support/MidiCapture.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// All steps at one velocity, so a groove mixed from two states shows as two velocities in a block.
juce::MemoryBlock uniformGrooveState (double velocity)
{
    return stateBlockOf (customGrooveState (16, 4, 64, 64, [velocity] (int) { return std::pair (velocity, 0.0); }));
}

constexpr int quietByte = 63;  // 0.5 x 127
constexpr int loudByte = 114;  // 0.9 x 127
} // namespace

TEST (StateRestoreStress, EveryBlockPlaysOneWholeGroove)
{
    const auto quiet = uniformGrooveState (0.5);
    const auto loud = uniformGrooveState (0.9);

    TactwrightAudioProcessor processor;
    processor.setStateInformation (quiet.getData(), static_cast<int> (quiet.getSize()));
    constexpr int blockSize = 24000; // eight sixteenths per block at 240 BPM, 48 kHz
    processor.prepareToPlay (48000.0, blockSize);

    std::atomic<bool> running { true };
    std::atomic<int> blocksRendered { 0 }, mixedBlocks { 0 }, strangeVelocities { 0 }, notesHeard { 0 };

    std::thread audio ([&]
    {
        ScriptedPlayHead head;
        head.bpm = 240.0;
        processor.setPlayHead (&head);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        double ppq = 0.0;
        while (running.load())
        {
            head.ppq = ppq;
            ppq += blockSize / 12000.0; // quarters per block at 240 BPM
            midi.clear();
            processor.processBlock (buffer, midi);

            bool sawQuiet = false, sawLoud = false;
            for (const auto metadata : midi)
            {
                const auto message = metadata.getMessage();
                if (! message.isNoteOn())
                    continue;
                notesHeard.fetch_add (1);
                sawQuiet |= message.getVelocity() == quietByte;
                sawLoud |= message.getVelocity() == loudByte;
                if (message.getVelocity() != quietByte && message.getVelocity() != loudByte)
                    strangeVelocities.fetch_add (1);
            }
            if (sawQuiet && sawLoud)
                mixedBlocks.fetch_add (1);
            blocksRendered.fetch_add (1);
        }
        processor.setPlayHead (nullptr);
    });

    juce::Random random (42);
    for (int round = 0; round < 400; ++round)
    {
        const auto& state = round % 2 == 0 ? loud : quiet;
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        // Timing-only edits keep the groove's identity while exercising the edit path too.
        for (int edit = 0; edit < 3; ++edit)
        {
            const int step = random.nextInt (64);
            processor.editStep (step, processor.getLiveGrooveEditor()->getStepVelocity (step), random.nextFloat() * 0.2f - 0.1f);
        }
    }

    while (blocksRendered.load() < 200)
        std::this_thread::yield();
    running.store (false);
    audio.join();

    EXPECT_GT (notesHeard.load(), 0);
    EXPECT_EQ (strangeVelocities.load(), 0);
    EXPECT_EQ (mixedBlocks.load(), 0) << "of " << blocksRendered.load() << " blocks";
}
