#include "processor/TactwrightAudioProcessor.h"
#include "support/MidiCapture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct Harness
{
    explicit Harness (double sampleRate = 48000.0, int blockSize = 512)
        : audio (2, blockSize), blockSize (blockSize)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.setPlayHead (&playHead);
        midi.ensureSize (8192);
    }

    ~Harness() { processor.setPlayHead (nullptr); }

    std::vector<CapturedEvent> process (const juce::MidiBuffer& incoming = {})
    {
        midi.clear();
        midi.addEvents (incoming, 0, blockSize, 0);
        processor.processBlock (audio, midi);
        auto events = captureEvents (midi);
        return events;
    }

    TactwrightAudioProcessor processor;
    ScriptedPlayHead playHead;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    int blockSize;
};

juce::MidiBuffer incomingNote()
{
    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage::noteOn (2, 64, static_cast<juce::uint8> (90)), 5);
    return buffer;
}
} // namespace

TEST (ProcessorPlayback, PlaysTheDefaultGrooveAtTheHostPosition)
{
    Harness h;
    h.playHead.ppq = 0.0;
    const auto events = h.process();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].status, 0x90);
    EXPECT_EQ (events[0].sample, 0);
    EXPECT_EQ (events[0].velocity, 101);
    EXPECT_EQ (events[1].status, 0x80);
    EXPECT_EQ (events[1].sample, 511);
    EXPECT_EQ (h.processor.getCurrentBPM(), 120.0);

    // Quarter note 1.25 = sixteenth 5: a note at the block start.
    h.playHead.ppq = 1.25;
    EXPECT_EQ (noteOns (h.process()).size(), 1u);
    EXPECT_DOUBLE_EQ (h.processor.getCurrentPositionSixteenths(), 5.0);
}

TEST (ProcessorPlayback, StoppedOrMissingTransportClearsTheBuffer)
{
    Harness h;
    h.playHead.playing = false;
    EXPECT_TRUE (h.process (incomingNote()).empty());

    h.playHead.hasPosition = false;
    EXPECT_TRUE (h.process (incomingNote()).empty());
    EXPECT_EQ (h.processor.getCurrentBPM(), 120.0);

    h.processor.setPlayHead (nullptr);
    EXPECT_TRUE (h.process (incomingNote()).empty());
}

TEST (ProcessorPlayback, IncomingMidiIsDroppedWhilePlaying)
{
    Harness h;
    h.playHead.ppq = 0.0;
    const auto events = h.process (incomingNote());
    for (const auto& e : events)
        EXPECT_EQ (e.note, 36);
    EXPECT_EQ (events.size(), 2u);
}

TEST (ProcessorPlayback, BadHostTempoIsTreatedAs120)
{
    for (const double tempo : { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN() })
    {
        Harness h;
        h.playHead.bpm = tempo;
        h.playHead.ppq = 0.25; // one sixteenth in: at 120 BPM the next note is 6000 samples away
        Harness reference;
        reference.playHead.ppq = 0.25;
        for (int block = 0; block < 20; ++block)
        {
            const auto events = h.process();
            expectWellFormedNotes (events, 512);
            const auto expected = reference.process();
            ASSERT_EQ (events.size(), expected.size()) << tempo << " block " << block;
            for (size_t i = 0; i < events.size(); ++i)
                EXPECT_EQ (events[i].sample, expected[i].sample);
            h.playHead.ppq = *h.playHead.ppq + 512.0 / 24000.0;
            reference.playHead.ppq = *reference.playHead.ppq + 512.0 / 24000.0;
        }
        EXPECT_EQ (h.processor.getCurrentBPM(), 120.0);
    }
}

TEST (ProcessorPlayback, AbsurdHostValuesNeverProduceBadEvents)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { double rate; double bpm; double ppq; int block; };
    const Case cases[] = { { 0.0, 120.0, 0.0, 512 }, { -44100.0, 120.0, 0.0, 512 }, { 48000.0, 1.0e7, 0.0, 512 },
                           { 48000.0, 1.0e-6, 0.0, 512 }, { 48000.0, 120.0, nan, 512 }, { 48000.0, 120.0, -1.0e9, 64 },
                           { 48000.0, 120.0, 1.0e15, 64 }, { 1.0e9, 120.0, 0.0, 1 } };
    for (const auto& c : cases)
    {
        Harness h (c.rate, c.block);
        h.playHead.bpm = c.bpm;
        h.playHead.ppq = c.ppq;
        for (int block = 0; block < 4; ++block)
            expectWellFormedNotes (h.process(), c.block);
    }
}

TEST (ProcessorPlayback, EditsReachTheNextBlock)
{
    Harness h;
    h.processor.editStep (0, 0.5f, 0.0f);
    auto ons = noteOns (h.process());
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].velocity, 63);
    EXPECT_TRUE (h.processor.getHasCustomGroove());

    h.processor.undo();
    ons = noteOns (h.process());
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].velocity, 101);

    h.processor.setSwing (1.0f);
    h.playHead.ppq = 0.25;
    EXPECT_TRUE (noteOns (h.process()).empty()); // step 1 now sounds a quarter step late
    h.playHead.ppq = 0.25 + 0.25 * 0.25;
    EXPECT_EQ (noteOns (h.process()).size(), 1u);
}
