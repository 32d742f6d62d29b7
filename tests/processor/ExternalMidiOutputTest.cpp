/*
 * Tests the processor's external MIDI output through recording ports, which log each delivered
 * message with its port and time, refuse to open the ports listed as broken, and count open ports
 * and sends after release. The tests cover the byte rewrite of channel and note, device selection
 * with its log messages, delivery timing that follows each event's sample offset, the note-off
 * sent on stop, and clean-up when the device is switched or the processor is destroyed. Delivery
 * happens on a sender thread, so results are polled with waitForDeliveries.
 */
#include "diagnostics/DiagnosticLog.h"
#include "processor/ExternalMidiRewrite.h"
#include "processor/TactwrightAudioProcessor.h"
#include "support/MidiCapture.h"
#include "support/PlaybackCapture.h"
#include "support/RecordingMidiPorts.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Bytes = std::vector<juce::uint8>;

// Polls every 2 ms until `count` deliveries arrive or the timeout passes, then returns whatever
// arrived so the caller's size check reports any shortfall.
std::vector<RecordingMidiPorts::Delivery> waitForDeliveries (const RecordingMidiPorts& ports, size_t count,
                                                             double timeoutMilliseconds = 4000.0)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (ports.deliveries().size() < count && juce::Time::getMillisecondCounterHiRes() - start < timeoutMilliseconds)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    return ports.deliveries();
}

// Member order matters: ports is built before the processor that takes it, and playHead outlives
// the processor that holds a pointer to it, since members are destroyed in reverse order.
struct PlayingProcessor
{
    explicit PlayingProcessor (std::shared_ptr<RecordingMidiPorts> p, int blockSize) : ports (std::move (p)), processor (ports)
    {
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (48000.0, blockSize);
        audio.setSize (2, blockSize);
    }

    // Each call runs one block into a fresh buffer at the given position and transport state.
    juce::MidiBuffer playBlock (double ppq, bool playing = true)
    {
        playHead.ppq = ppq;
        playHead.playing = playing;
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
        return midi;
    }

    std::shared_ptr<RecordingMidiPorts> ports;
    ScriptedPlayHead playHead;
    TactwrightAudioProcessor processor;
    juce::AudioBuffer<float> audio;
};
} // namespace

TEST (ExternalMidiOutput, RewritesChannelAndNoteOfNoteMessagesOnly)
{
    struct Case { int channel, baseNote; Bytes in, out; };
    // The channel is changed only for note messages and only for 1 to 16, as channel − 1 in the
    // low nibble. The note becomes incoming + base − 36, so 36 with base 38 gives 38, and it is
    // kept only if the result is a valid note.
    const Case cases[] = {
        { 10, 36, { 0x90, 36, 100 }, { 0x99, 36, 100 } },  // channel 10
        { 0, 36, { 0x90, 36, 100 }, { 0x90, 36, 100 } },   // out of range: channel stays
        { 17, 36, { 0x90, 36, 100 }, { 0x90, 36, 100 } },
        { 1, 38, { 0x90, 36, 100 }, { 0x90, 38, 100 } },   // base note 38 sends 38
        { 1, 36, { 0x90, 36, 100 }, { 0x90, 36, 100 } },
        { 1, 120, { 0x90, 50, 100 }, { 0x90, 50, 100 } },  // 134 would overflow: note stays
        { 1, 0, { 0x90, 30, 100 }, { 0x90, 30, 100 } },    // -6 would underflow
        { 16, 40, { 0x80, 36, 0 }, { 0x8f, 40, 0 } },     // note-off
        { 3, 40, { 0x90, 36, 0 }, { 0x92, 40, 0 } },      // note-on with velocity 0
        { 10, 40, { 0xb0, 36, 64 }, { 0xb0, 36, 64 } },   // controller untouched
        { 10, 40, { 0xc0, 5 }, { 0xc0, 5 } },
    };
    for (const auto& c : cases)
    {
        auto bytes = c.in;
        Pulsekin::rewriteForExternalOutput (bytes.data(), (int) bytes.size(), c.channel, c.baseNote);
        EXPECT_EQ (bytes, c.out) << "channel " << c.channel << ", base note " << c.baseNote;
    }
}

TEST (ExternalMidiOutput, OpensTheFirstPortAndReportsEveryOutcome)
{
    {
        TactwrightAudioProcessor processor (std::make_shared<RecordingMidiPorts> (juce::StringArray()));
        EXPECT_FALSE (processor.isMidiOutputEnabled());
        EXPECT_FALSE (processor.hasOpenMidiOutputDevice());
        EXPECT_TRUE (processor.getAvailableMidiOutputNames().isEmpty());
    }

    // The second list holds the ports that fail to open.
    const auto ports = std::make_shared<RecordingMidiPorts> (juce::StringArray { "Drum Machine", "Synth", "Broken" },
                                                             juce::StringArray { "Broken" });
    const Pulsekin::ScopedDiagnosticCapture capture;
    TactwrightAudioProcessor processor (ports);
    EXPECT_EQ (processor.getAvailableMidiOutputNames(), (juce::StringArray { "Drum Machine", "Synth", "Broken" }));
    EXPECT_TRUE (processor.isMidiOutputEnabled());
    // Construction opens the first listed port without being asked.
    EXPECT_EQ (processor.getMidiOutputDeviceName(), "Drum Machine");
    EXPECT_TRUE (capture.getText().contains ("Found 3 MIDI output devices:\n  0: Drum Machine\n  1: Synth\n  2: Broken\n"));
    EXPECT_TRUE (capture.getText().contains ("Successfully opened MIDI device: Drum Machine\n"));

    struct Case { const char* name; bool opens; const char* message; };
    const Case cases[] = {
        { "Synth", true, "Successfully opened MIDI device: Synth\n" },
        { "synth", false, "MIDI device not found: synth\n" }, // names match exactly
        { "Broken", false, "Failed to open MIDI device: Broken\n" },
        { "Gone", false, "MIDI device not found: Gone\n" },
    };
    for (const auto& c : cases)
    {
        // Each case starts from an open Drum Machine, so a failed choice must also close it: no
        // open port and an empty name.
        processor.setMidiOutputDevice ("Drum Machine");
        processor.setMidiOutputDevice (c.name);
        EXPECT_EQ (processor.isMidiOutputEnabled(), c.opens) << c.name;
        EXPECT_EQ (processor.hasOpenMidiOutputDevice(), c.opens) << c.name;
        EXPECT_EQ (processor.getMidiOutputDeviceName(), c.opens ? juce::String (c.name) : juce::String()) << c.name;
        EXPECT_EQ (ports->openPortsNow(), c.opens ? 1 : 0) << c.name;
        EXPECT_TRUE (capture.getText().contains (c.message)) << c.name;
    }

    // A failed choice leaves playback to the host as it was.
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (playedNoteOns (processor).size(), 16u);

    // Closing with nothing open leaves the switch alone; releasing resources closes the device.
    processor.setMidiOutputEnabled (true);
    processor.closeMidiOutputDevice();
    EXPECT_TRUE (processor.isMidiOutputEnabled());
    processor.setMidiOutputDevice ("Synth");
    processor.releaseResources();
    EXPECT_FALSE (processor.isMidiOutputEnabled());
    EXPECT_EQ (processor.getMidiOutputDeviceName(), "");
    EXPECT_EQ (ports->openPortsNow(), 0);
    EXPECT_TRUE (capture.getText().contains ("Closing MIDI output device: Synth\n"));
}

TEST (ExternalMidiOutput, DeviceHearsEachEventAtItsTimeInTheBlock)
{
    const auto ports = std::make_shared<RecordingMidiPorts> (juce::StringArray { "Drum Machine" });
    // 24000 samples at 48 kHz is half a second, so the block yields eight events: four note-ons
    // and four note-offs.
    PlayingProcessor playing (ports, 24000); // half a second: four sixteenths at 120 bpm
    playing.processor.setMidiOutputChannel (10);
    playing.processor.setMidiBaseNote (38);

    const auto host = captureEvents (playing.playBlock (0.0));
    ASSERT_EQ (host.size(), 8u);
    const auto heard = waitForDeliveries (*ports, host.size());
    ASSERT_EQ (heard.size(), host.size());

    for (size_t i = 0; i < host.size(); ++i)
    {
        SCOPED_TRACE (i);
        const bool noteOn = host[i].status == 0x90 && host[i].velocity > 0;
        ASSERT_EQ (heard[i].bytes.size(), 3u);
        // Note-ons become 0x99; other events keep their high nibble and take channel 10 (low
        // nibble 9).
        EXPECT_EQ (heard[i].bytes[0], noteOn ? 0x99 : (host[i].status & 0xf0) | 9);
        EXPECT_EQ (heard[i].bytes[1], 38);
        EXPECT_EQ (heard[i].bytes[2], host[i].velocity);

        // A note-off 112.5 ms after its note-on, the next note 125 ms after the last: the device
        // keeps the block's timing instead of hearing the whole block at once (which would be up
        // to 375 ms off). The margin is the sender thread's wake-up on a busy machine (18 ms seen
        // while the whole suite ran), well inside the gaps it tells apart.
        const double expected = (host[i].sample - host[0].sample) / 48.0;
        EXPECT_NEAR (heard[i].milliseconds - heard[0].milliseconds, expected, 50.0);
    }
    // Every event fitted in the queue to the sender thread.
    EXPECT_EQ (playing.processor.getDroppedExternalMidiEvents(), 0);
}

TEST (ExternalMidiOutput, StoppingTheHostEndsTheNoteOnTheDeviceToo)
{
    const auto ports = std::make_shared<RecordingMidiPorts> (juce::StringArray { "Drum Machine" });
    PlayingProcessor playing (ports, 512); // the note-off falls in a later block

    ASSERT_EQ (noteOns (captureEvents (playing.playBlock (0.0))).size(), 1u);
    // The next block starts 512 samples later (24000 samples per quarter at 120 bpm), with the
    // transport stopped.
    const auto released = captureEvents (playing.playBlock (512.0 / 24000.0, false));
    ASSERT_EQ (released.size(), 1u);

    const auto heard = waitForDeliveries (*ports, 2);
    ASSERT_EQ (heard.size(), 2u);
    EXPECT_EQ (heard[0].bytes[0], 0x90);
    // A note-off may arrive as status 0x80 or as a note-on with velocity 0.
    EXPECT_TRUE ((heard[1].bytes[0] & 0xf0) == 0x80 || heard[1].bytes[2] == 0);
    EXPECT_EQ (heard[1].bytes[1], heard[0].bytes[1]);
}

TEST (ExternalMidiOutput, SwitchingOrDestroyingNeverLeavesANoteHangingOrSendsLate)
{
    const auto ports = std::make_shared<RecordingMidiPorts> (juce::StringArray { "Drum Machine", "Synth" });
    {
        // With a one-second block, most events are still queued when the device is switched.
        PlayingProcessor playing (ports, 48000); // a second of events, all still waiting
        playing.playBlock (0.0);
        playing.processor.setMidiOutputDevice ("Synth");
        playing.playBlock (8.0);
    }
    EXPECT_EQ (ports->openPortsNow(), 0);
    const auto heard = ports->deliveries();
    // The delivery count must not change 50 ms later, so nothing queued was sent after its port
    // closed.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (ports->deliveries().size(), heard.size());
    EXPECT_EQ (ports->sendsAfterRelease(), 0);

    // Waiting note-ons were dropped; waiting note-offs went out before each port closed.
    EXPECT_FALSE (heard.empty());
    for (const auto& delivery : heard)
        EXPECT_TRUE ((delivery.bytes[0] & 0xf0) == 0x80 || delivery.bytes[2] == 0) << delivery.port;
    // Synth was opened once, by the switch.
    EXPECT_EQ (ports->openCount ("Synth"), 1);
}
