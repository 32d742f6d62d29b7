/*
 * Checks that the processor plays from its own transport only when it is built as the Standalone,
 * and that the panel shows a transport bar only then. The helpers build a processor of a chosen
 * wrapper type and collect note-on times over 512-sample blocks with no play head. The first test
 * drives a processor through JUCE's AudioProcessorPlayer, calling the player's device callback by
 * hand on a device that only reports settings. The other tests call processBlock directly. All the
 * expected sample times assume 48 kHz, so one sixteenth at tempo T takes 12000 × 60 / T samples.
 */
#include "editor/GrooveUI.h"
#include "processor/TactwrightAudioProcessor.h"
#include "support/MidiCapture.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<TactwrightAudioProcessor> makeProcessorOfType (juce::AudioProcessor::WrapperType type)
{
    // JUCE reads the next wrapper type when the processor is constructed. So it is set just before
    // make_unique and reset right after, or processors built later in the same run would inherit
    // it.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<TactwrightAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->prepareToPlay (48000.0, 512);
    return processor;
}

// Note-on sample times over a number of 512-sample blocks with no play head, as the Standalone runs.
std::vector<int> noteOnTimes (TactwrightAudioProcessor& processor, int blocks)
{
    // The audio buffer is reused, but each block gets a fresh MidiBuffer, so only that block's
    // events are counted. An event at sample 10 of block 3 is recorded as 3 × 512 + 10 = 1546.
    juce::AudioBuffer<float> audio (2, 512);
    std::vector<int> times;
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
        for (const auto& event : noteOns (captureEvents (midi)))
            times.push_back (b * 512 + event.sample);
    }
    return times;
}
// An audio device that only reports its settings: the test runs its callbacks by hand.
class SettingsOnlyDevice : public juce::AudioIODevice
{
public:
    // open, start and stop do nothing, so no thread ever calls the player. The test feeds it
    // blocks itself, at the 48 kHz and 512 samples reported here.
    SettingsOnlyDevice() : juce::AudioIODevice ("settings only", "test") {}
    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 512 }; }
    int getDefaultBufferSize() override { return 512; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 512; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    // This is a bit mask: 3 sets channels 0 and 1, matching the two output names.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
};

// Keeps what each block played, with sample times from the first block.
class RecordingProcessor : public TactwrightAudioProcessor
{
public:
    void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override
    {
        // The base class renders first. Its events are then shifted by the samples already played,
        // so every block shares one timeline that starts at the first block.
        TactwrightAudioProcessor::processBlock (audio, midi);
        for (auto event : captureEvents (midi))
        {
            event.sample += samplesSoFar;
            played.push_back (event);
        }
        // This is counted after the shift, so the offset is always the start of the current block.
        // The third block's events are moved by 1024.
        samplesSoFar += audio.getNumSamples();
    }
    using TactwrightAudioProcessor::processBlock;

    // Holds every captured event in order, stopped blocks included, which is why the expectations
    // below subtract startedAt.
    std::vector<CapturedEvent> played;
    int samplesSoFar = 0;
};
} // namespace

// JUCE's Standalone runs the processor through an AudioProcessorPlayer, whose play head reports
// only a sample count. The app's own transport must drive playback then.
TEST (StandaloneTransport, PlaysThroughJucesOwnPlayerAtTheTransportTempo)
{
    // The processor is constructed on the stack here, so the wrapper type is set around its
    // construction directly instead of through makeProcessorOfType.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    RecordingProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    SettingsOnlyDevice device;
    juce::AudioProcessorPlayer player;
    player.setProcessor (&processor);
    // The player takes the sample rate and block size from the device and prepares the processor
    // with them.
    player.audioDeviceAboutToStart (&device);

    juce::AudioBuffer<float> output (2, 512);
    // There are no inputs, two 512-sample outputs and an empty context. The player's play head
    // then has only a sample count, so the transport must come from the processor itself.
    const auto runBlocks = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
            player.audioDeviceIOCallbackWithContext (nullptr, 0, output.getArrayOfWritePointers(), 2, 512, {});
    };

    runBlocks (50);
    EXPECT_TRUE (processor.played.empty()); // stopped until Play

    auto& transport = processor.getStandaloneTransport();
    transport.setTempo (150.0);
    transport.setPlaying (true);
    // This is 50 × 512 = 25600, where the recorded timeline stood when Play was pressed.
    const int startedAt = processor.samplesSoFar;
    runBlocks (100); // 51200 samples: a sixteenth is 4800 samples at 150 BPM
    EXPECT_TRUE (processor.isHostPlaying());
    EXPECT_DOUBLE_EQ (processor.getCurrentBPM(), 150.0);
    // At 150 BPM a quarter is 48000 × 60 / 150 = 19200 samples, so 100 blocks reach 51200 / 19200
    // ≈ 2.67 quarters.
    EXPECT_NEAR (transport.getPositionQuarters(), 51200.0 / 19200.0, 1.0e-9);
    // 2.67 quarters is still inside the first four-quarter bar and into its third beat, counting
    // beats from one.
    EXPECT_EQ (StandaloneTransportBar::positionText (transport.getPositionQuarters()),
               juce::String (juce::CharPointer_UTF8 ("Bar 1 \xc2\xb7 Beat 3")));

    const auto ons = noteOns (processor.played);
    // Sixteenths start at 0, 4800, …, 48000, which is 11 notes. The next, at 52800, lies past the
    // 51200 samples played.
    ASSERT_EQ (ons.size(), 11u);
    for (size_t i = 0; i < ons.size(); ++i)
        EXPECT_EQ (ons[i].sample - startedAt, static_cast<int> (i) * 4800);

    // Two more blocks give the note-off room to be written, and expectNotesPairUp checks that each
    // note-on has its note-off.
    transport.setPlaying (false);
    runBlocks (2);
    expectNotesPairUp (processor.played);
    ASSERT_EQ (processor.played.back().status, 0x80); // the note sounding at Stop ends at once
    // startedAt + 51200 is the first sample of the first block after Stop.
    EXPECT_EQ (processor.played.back().sample, startedAt + 51200);

    player.audioDeviceStopped();
    player.setProcessor (nullptr);
}

TEST (StandaloneTransport, PlaysFromItsOwnTransportAtItsTempo)
{
    // With no tempo set, 120 BPM is expected, so a sixteenth is 6000 samples. noteOnTimes restarts
    // its count at zero on each call, which is why the times are compared from 0.
    auto processor = makeProcessorOfType (juce::AudioProcessor::wrapperType_Standalone);
    ASSERT_TRUE (processor->hasOwnTransport());
    auto& transport = processor->getStandaloneTransport();
    EXPECT_TRUE (noteOnTimes (*processor, 200).empty()); // stopped

    transport.setPlaying (true);
    // 188 × 512 = 96256 samples, and 96256 / 24000 ≈ 4.01 quarters, just past the 16th sixteenth.
    auto times = noteOnTimes (*processor, 188); // just over one bar at 120 BPM
    ASSERT_GE (times.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (times[i], (int) i * 6000);
    EXPECT_NEAR (transport.getPositionQuarters(), 188 * 512 / 24000.0, 1.0e-9);

    // At 60 BPM a sixteenth is 12000 samples, and 94 blocks (48128 samples) hold four of them. The
    // first note-on at 0 shows the rewind took effect.
    transport.rewind();
    transport.setTempo (60.0);
    times = noteOnTimes (*processor, 94);
    ASSERT_GE (times.size(), 4u);
    EXPECT_EQ (times[0], 0);
    EXPECT_EQ (times[1], 12000); // a sixteenth at 60 BPM

    transport.setTempo (-5.0); // nonsense is kept in range
    // Out-of-range tempos are clamped, and 20 is the lower bound.
    EXPECT_EQ (transport.getTempo(), 20.0);
}

TEST (StandaloneTransport, OnlyTheStandaloneHasItAndShowsIt)
{
    auto plugin = makeProcessorOfType (juce::AudioProcessor::wrapperType_VST3);
    EXPECT_FALSE (plugin->hasOwnTransport());
    plugin->getStandaloneTransport().setPlaying (true);
    // A plugin build gets its position only from the host. Without a play head, starting the
    // standalone transport produces nothing.
    EXPECT_TRUE (noteOnTimes (*plugin, 200).empty()); // no host position: nothing plays
    GrooveUI pluginPanel (plugin.get());
    EXPECT_EQ (pluginPanel.getTransportBar(), nullptr);

    auto standalone = makeProcessorOfType (juce::AudioProcessor::wrapperType_Standalone);
    GrooveUI panel (standalone.get());
    // The transport bar only gets non-empty bounds once the panel has a size to lay out in.
    panel.setBounds (0, 0, 1200, 700);
    auto* bar = panel.getTransportBar();
    ASSERT_NE (bar, nullptr);
    EXPECT_TRUE (bar->isVisible());
    EXPECT_FALSE (bar->getBounds().isEmpty());

    bar->getPlayButton().triggerClick();
    // Button::triggerClick posts its click through the message queue, so the loop has to run
    // before the transport shows the change.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (standalone->getStandaloneTransport().isPlaying());
    EXPECT_EQ (bar->getPlayButton().getButtonText(), "Stop");
    // A synchronous notification updates the transport before the next line reads it.
    bar->getTempoSlider().setValue (98.0, juce::sendNotificationSync);
    EXPECT_EQ (standalone->getStandaloneTransport().getTempo(), 98.0);

    noteOnTimes (*standalone, 200); // about 2 bars at 98 BPM
    // refresh redraws the label from the transport's current position, and the label must then
    // match the static formatter.
    bar->refresh();
    EXPECT_EQ (bar->getPositionText(), StandaloneTransportBar::positionText (standalone->getStandaloneTransport().getPositionQuarters()));
    // For 5.5 quarters, the bar is 5.5 / 4 → 1, shown as Bar 2. The beat within the bar is 1.5 →
    // 1, shown as Beat 2.
    EXPECT_EQ (StandaloneTransportBar::positionText (5.5), juce::String (juce::CharPointer_UTF8 ("Bar 2 \xc2\xb7 Beat 2")));
}

TEST (StandaloneTransport, TypedTempoKeepsThePreviousOneUnlessItIsANumber)
{
    struct Case { const char* text; double expected; };
    // The parser takes a leading number with optional spaces and a "BPM" suffix in either case.
    // Anything else keeps the previous value, here 123. No range is applied at this level, so 1e9
    // and −5 come through unchanged.
    const Case cases[] = {
        { "98", 98.0 }, { "98.5 BPM", 98.5 }, { " 140 bpm ", 140.0 }, { "1e9", 1.0e9 }, { "-5", -5.0 },
        { "abc", 123.0 }, { "nan", 123.0 }, { "inf", 123.0 }, { "", 123.0 }, { "12abc", 123.0 }, { "BPM", 123.0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (StandaloneTransportBar::tempoFromText (c.text, 123.0), c.expected) << c.text;

    // Through the bar's slider, as typed into its text box: junk keeps the tempo, the range clamps the rest.
    StandaloneTransport transport;
    StandaloneTransportBar bar (transport);
    auto& slider = bar.getTempoSlider();
    slider.setValue (148.0, juce::sendNotificationSync);
    for (const auto* text : { "abc", "nan", "" })
    {
        // Junk text yields the slider's current value, so the tempo stays at 148.
        slider.setValue (slider.getValueFromText (text), juce::sendNotificationSync);
        EXPECT_EQ (transport.getTempo(), 148.0) << text;
    }
    slider.setValue (slider.getValueFromText ("1e9"), juce::sendNotificationSync);
    // 1e9 parses as a number, and the slider's range clamps it to its maximum of 300.
    EXPECT_EQ (transport.getTempo(), 300.0);
}
