// The message thread switches MIDI output devices and opens and closes the window while the audio
// thread keeps playing into the device queue: nothing may race, hang a note or reach a closed port.

#include "editor/TactwrightEditor.h"
#include "processor/TactwrightAudioProcessor.h"

#include "support/GridFixture.h"
#include "support/MidiCapture.h"
#include "support/RecordingMidiPorts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace
{
// Plays 64-sample blocks at 240 BPM on its own thread for as long as it lives.
class AudioThreadPlaying
{
public:
    // Prepares the processor at 48 kHz with 64-sample blocks before the thread starts, so the
    // first processBlock call never runs on an unprepared processor.
    explicit AudioThreadPlaying (TactwrightAudioProcessor& p) : processor (p)
    {
        processor.prepareToPlay (48000.0, blockSize);
        thread = std::thread ([this] { play(); });
    }

    // Clearing the flag ends the play loop after at most one more block, and the join waits for
    // it. The object must therefore die before the processor it plays.
    ~AudioThreadPlaying()
    {
        running.store (false);
        thread.join();
    }

    // A running count of note-ons seen in every block since the thread started. The tests poll it
    // to know that audio has really flowed.
    int notes() const noexcept { return notesHeard.load(); }

private:
    static constexpr int blockSize = 64;

    // At 240 BPM and 48 kHz a quarter note lasts 12000 samples, so each 64-sample block moves the
    // play head by 64 / 12000 of a quarter. The play head lives on this thread's stack, so it is
    // detached before the function returns.
    void play()
    {
        ScriptedPlayHead head;
        head.bpm = 240.0;
        processor.setPlayHead (&head);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Reserves room up front so the buffer can take a block's events without growing inside
        // the loop.
        midi.ensureSize (4096);
        for (double ppq = 0.0; running.load(); ppq += blockSize / 12000.0)
        {
            head.ppq = ppq;
            midi.clear();
            processor.processBlock (buffer, midi);
            for (const auto metadata : midi)
                notesHeard.fetch_add (metadata.getMessage().isNoteOn() ? 1 : 0);
            // Yields between blocks so the message thread's device changes get time to interleave
            // with playback.
            std::this_thread::yield();
        }
        processor.setPlayHead (nullptr);
    }

    TactwrightAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> notesHeard { 0 };
    std::thread thread;
};
} // namespace

// Across 300 rounds the test cycles through the three ports, channels 1 to 16 and base notes 30 to
// 41. It closes the device on every seventh round, starting with round 0.
TEST (MidiOutputStress, SwitchingAndClosingDevicesWhilePlaying)
{
    const auto ports = std::make_shared<RecordingMidiPorts> (juce::StringArray { "Drum Machine", "Synth", "Sampler" });
    {
        TactwrightAudioProcessor processor (ports);
        // Declared after the processor, so it is destroyed first: the audio thread is joined
        // before the processor goes away.
        AudioThreadPlaying audio (processor);

        const juce::StringArray names { "Drum Machine", "Synth", "Sampler" };
        for (int round = 0; round < 300; ++round)
        {
            processor.setMidiOutputDevice (names[round % 3]);
            processor.setMidiOutputChannel (1 + round % 16);
            processor.setMidiBaseNote (30 + round % 12);
            if (round % 7 == 0)
                processor.closeMidiOutputDevice();
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
        // Ends on an open device and waits for 50 note-ons, so the final port is still in use when
        // the scope closes.
        processor.setMidiOutputDevice ("Synth");
        while (audio.notes() < 50)
            std::this_thread::yield();
    }

    // Checked after the processor is gone: no port may stay open, and none may have received bytes
    // after release.
    EXPECT_EQ (ports->openPortsNow(), 0);
    EXPECT_EQ (ports->sendsAfterRelease(), 0);

    // Every note a port heard was ended on that port before it closed.
    std::map<juce::String, std::map<int, int>> sounding;
    // Replays every delivery in order and keeps only the last state of each channel and note per
    // port. For example, 0x94 on note 40 gives key 4 * 128 + 40 = 552, reported as note 40 on
    // channel 5. A note-on with velocity 0 counts as an off.
    for (const auto& delivery : ports->deliveries())
    {
        ASSERT_EQ (delivery.bytes.size(), 3u);
        const int key = (delivery.bytes[0] & 0x0f) * 128 + delivery.bytes[1];
        const bool on = (delivery.bytes[0] & 0xf0) == 0x90 && delivery.bytes[2] > 0;
        sounding[delivery.port][key] = on ? 1 : 0;
    }
    for (const auto& [port, notes] : sounding)
        for (const auto& [key, on] : notes)
            EXPECT_EQ (on, 0) << port << " note " << key % 128 << " on channel " << key / 128 + 1;
    // Guards against the check above passing only because nothing was ever delivered.
    EXPECT_FALSE (ports->deliveries().empty());
}

// Each of the 100 rounds reopens the device, builds an editor, lets the message loop run and tears
// the editor down. The loop runs 40 ms on every tenth round and 2 ms otherwise. editorBeingDeleted
// is called before the editor is destroyed.
TEST (EditorStress, OpeningAndClosingTheWindowWhilePlaying)
{
    const auto ports = std::make_shared<RecordingMidiPorts> (juce::StringArray { "Drum Machine" });
    TactwrightAudioProcessor processor (ports);
    processor.setMidiOutputChannel (5);
    AudioThreadPlaying audio (processor);

    for (int round = 0; round < 100; ++round)
    {
        processor.setMidiOutputDevice ("Drum Machine");
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setBounds (0, 0, 900, 525);
        // Lets the panel's asynchronous start-up (device selector, base note) and its timer run.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (round % 10 == 0 ? 40 : 2);
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
    while (audio.notes() < 50)
        std::this_thread::yield();

    // The window's device selector starts at "None": the device is closed, the channel is kept.
    EXPECT_FALSE (processor.hasOpenMidiOutputDevice());
    EXPECT_EQ (processor.getMidiBaseNote(), 36);
    EXPECT_EQ (processor.getMidiOutputChannel(), 5);
    EXPECT_EQ (ports->sendsAfterRelease(), 0);
}

TEST (EditorStress, GridDragsWhilePlayingNeverTearABlock)
{
    // Gives all 64 steps velocity 0.5, then sweeps from the grid's top-left to its bottom-right
    // corner so that every step is selected before playback starts.
    GridFixture f;
    // Every step at one velocity; each drag moves all 64 together between 0.5 and 0.9.
    for (int s = 0; s < 64; ++s)
        f.engine().editStepWithUndo (s, 0.5f, 0.0f);
    f.engine().commitEdit();
    f.grid->refreshDisplayCache();
    const auto area = f.grid->getGridArea().toFloat();
    f.press ({ 1.0f, area.getY() + 2.0f });
    f.grid->mouseDrag (syntheticMouseEvent (*f.grid, { area.getRight() - 1.0f, area.getBottom() - 1.0f }, GridFixture::left(), 1,
                                            { 1.0f, area.getY() + 2.0f }));
    f.release ({ area.getRight() - 1.0f, area.getBottom() - 1.0f }, { 1.0f, area.getY() + 2.0f });
    ASSERT_EQ (f.grid->getSelectedSteps().size(), 64u);

    // With a quarter at 12000 samples, a 24000-sample block holds two quarters, which is eight
    // sixteenths.
    constexpr int blockSize = 24000; // eight sixteenths per block at 240 BPM
    f.processor.prepareToPlay (48000.0, blockSize);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, mixed { 0 }, notes { 0 };
    std::thread audio ([&]
    {
        ScriptedPlayHead head;
        head.bpm = 240.0;
        f.processor.setPlayHead (&head);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        for (double ppq = 0.0; running.load(); ppq += blockSize / 12000.0)
        {
            head.ppq = ppq;
            midi.clear();
            f.processor.processBlock (buffer, midi);
            // Collects the distinct velocities of this block's note-ons. All steps always share
            // one velocity, so more than one distinct value means a drag was applied partway
            // through the block.
            std::set<int> velocities;
            for (const auto metadata : midi)
                if (metadata.getMessage().isNoteOn())
                    velocities.insert (metadata.getMessage().getVelocity()), notes.fetch_add (1);
            mixed.fetch_add (velocities.size() > 1 ? 1 : 0);
            blocks.fetch_add (1);
        }
        f.processor.setPlayHead (nullptr);
    });

    // Alternates drags of 200 pixels up and down; the comment above bounds the resulting velocity
    // between 0.5 and 0.9. The test then waits for at least 100 blocks before stopping and joining
    // the audio thread.
    for (int round = 0; round < 200; ++round)
        f.drag (0, 0.0f, round % 2 == 0 ? -200.0f : 200.0f);
    while (blocks.load() < 100)
        std::this_thread::yield();
    running.store (false);
    audio.join();

    EXPECT_GT (notes.load(), 0);
    EXPECT_EQ (mixed.load(), 0) << "of " << blocks.load() << " blocks";
}
