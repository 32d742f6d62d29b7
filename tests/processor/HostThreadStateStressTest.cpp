// An LV2 host (and a VST3 host without a run loop) restores and saves state on a thread of its own
// while JUCE's message thread runs the processor's timers and the audio thread plays. The timers
// apply the feel and the input mode's latency to the groove a restore is writing.

#include "processor/TactwrightAudioProcessor.h"

#include "support/MidiCapture.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
juce::MemoryBlock stateWith (double velocity, double swing, bool groovingInput)
{
    auto state = customGrooveState (16, 4, 64, 64, [velocity] (int step) { return std::pair (velocity, step % 2 ? 0.2 : 0.0); });
    state.setAttribute ("swingAmount", swing);
    state.setAttribute ("playbackMode", groovingInput ? "grooveInput" : "generate");
    return stateBlockOf (state);
}

std::unique_ptr<juce::XmlElement> savedState (TactwrightAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}
} // namespace

TEST (HostThreadStateStress, RestoresAndSavesOffTheMessageThreadWhileItsTimersRun)
{
    const juce::MemoryBlock states[] = { stateWith (0.5, 0.3, true), stateWith (0.9, -0.2, false) };

    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256); // starts the processor's timers on this, the message, thread

    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        ScriptedPlayHead head;
        head.bpm = 120.0;
        processor.setPlayHead (&head);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        double ppq = 0.0;
        while (running.load())
        {
            head.ppq = ppq;
            ppq += 256.0 / 24000.0;
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);
            processor.processBlock (buffer, midi);
        }
        processor.setPlayHead (nullptr);
    });

    std::atomic<int> roundsDone { 0 };
    std::atomic<int> savesUnreadable { 0 };
    std::thread host ([&]
    {
        for (int round = 0; round < 300; ++round)
        {
            const auto& state = states[round % 2];
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            if (savedState (processor) == nullptr)
                savesUnreadable.fetch_add (1);
            roundsDone.store (round + 1);
        }
    });

    // The message thread keeps dispatching, so the processor's timers fire all through.
    while (roundsDone.load() < 300)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    host.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200); // the timers catch up

    running.store (false);
    audio.join();

    EXPECT_EQ (savesUnreadable.load(), 0);
    // The last restore wins whole: its velocities, its feel and its mode.
    const auto last = savedState (processor);
    ASSERT_NE (last, nullptr);
    EXPECT_NEAR (last->getDoubleAttribute ("swingAmount"), -0.2, 1.0e-6);
    EXPECT_EQ (last->getStringAttribute ("playbackMode"), "generate");
    EXPECT_NEAR (processor.getLiveGrooveEditor()->getStepVelocity (4), 0.9, 1.0e-3);
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST (HostThreadStateStress, InstancesMadeAndDeletedOnAHostThreadWhileTheirTimersRun)
{
    const auto groovingInput = stateWith (0.7, 0.0, true);
    std::atomic<bool> done { false };
    std::atomic<int> followedByTheirTimers { 0 };
    std::thread host ([&]
    {
        for (int instance = 0; instance < 30; ++instance)
        {
            auto processor = std::make_unique<TactwrightAudioProcessor>();
            processor->prepareToPlay (48000.0, 256);
            // Off the message thread the mode's latency is left to the timer that follows the host.
            processor->setStateInformation (groovingInput.getData(), static_cast<int> (groovingInput.getSize()));
            for (int wait = 0; wait < 200 && processor->getLatencySamples() == 0; ++wait)
                std::this_thread::sleep_for (std::chrono::milliseconds (instance % 3 + 1));
            if (processor->getLatencySamples() > 0)
                followedByTheirTimers.fetch_add (1);
            processor.reset(); // while the timer keeps ticking
        }
        done.store (true);
    });
    while (! done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    host.join();
    EXPECT_EQ (followedByTheirTimers.load(), 30);
}
