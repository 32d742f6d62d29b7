// processBlock must not touch the heap once prepared: counted by replacing the global allocator.

#include "processor/TactwrightAudioProcessor.h"
#include "support/MidiCapture.h"
#include "support/RecordingMidiPorts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
// Per thread: only the thread that plays is counted (the MIDI output's sender may allocate).
thread_local bool counting = false;
std::atomic<long> allocations { 0 };
} // namespace

void* operator new (std::size_t size)
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void* operator new[] (std::size_t size) { return operator new (size); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

TEST (AudioThread, ProcessBlockAllocatesNothingInSteadyState)
{
    // The external MIDI output is open as well: its events go through the audio thread's queue.
    const auto ports = std::make_shared<RecordingMidiPorts> (juce::StringArray { "Drum Machine" });
    TactwrightAudioProcessor processor (ports);
    processor.setMidiOutputChannel (10);
    processor.setRateAndBufferSizeDetails (48000.0, 64);
    processor.prepareToPlay (48000.0, 64);

    // A grouped block exercises the subdivision path as well.
    auto* engine = processor.getLiveGrooveEditor();
    GroupedBlock block;
    block.startStep = 8;
    block.endStep = 11;
    block.subdivisions = 12;
    block.id = 1000;
    engine->getStagingGroove()->addGroupedBlock (block);
    engine->commitEdit();

    ScriptedPlayHead playHead;
    processor.setPlayHead (&playHead);
    juce::AudioBuffer<float> audio (2, 64);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    int notes = 0;
    allocations = 0;
    counting = true;
    for (int b = 0; b < 3000; ++b)
    {
        playHead.ppq = b * 64.0 / 24000.0;
        midi.clear();
        processor.processBlock (audio, midi);
        notes += midi.getNumEvents();
    }
    counting = false;
    processor.setPlayHead (nullptr);

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_GT (notes, 0);
    EXPECT_TRUE (processor.hasOpenMidiOutputDevice());
    for (int wait = 0; wait < 200 && ports->deliveries().empty(); ++wait)
        juce::Thread::sleep (10);
    EXPECT_FALSE (ports->deliveries().empty());
}

// Automation of the feel every block, and a program change arriving on the audio thread.
TEST (AudioThread, AutomationAndProgramChangesAllocateNothing)
{
    TactwrightAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 64);
    processor.prepareToPlay (48000.0, 64);
    for (int step = 0; step < 64; ++step)
        processor.editStep (step, step % 3 == 0 ? 1.0f : 0.5f, 0.0f); // a spread for the depth to work on

    ScriptedPlayHead playHead;
    processor.setPlayHead (&playHead);
    auto& feel = processor.getFeelParameters();

    long counted = -1;
    int notes = 0;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> audio (2, 64);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        allocations = 0;
        counting = true;
        for (int b = 0; b < 3000; ++b)
        {
            for (const auto control : { FeelParameters::swing, FeelParameters::velocityDepth, FeelParameters::magnetism })
                feel.parameter (control).setValueNotifyingHost ((float) ((b * 7 + (int) control * 13) % 100) / 99.0f);
            if (b == 1500)
                processor.setCurrentProgram (12);
            playHead.ppq = b * 64.0 / 24000.0;
            midi.clear();
            processor.processBlock (audio, midi);
            notes += midi.getNumEvents();
        }
        counting = false;
        counted = allocations.load();
    });
    audio.join();
    processor.setPlayHead (nullptr);

    EXPECT_EQ (counted, 0);
    EXPECT_GT (notes, 0);
}
