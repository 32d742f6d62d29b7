#include "editor/GrooveUI.h"
#include "processor/TactwrightAudioProcessor.h"
#include "support/MidiCapture.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<TactwrightAudioProcessor> makeProcessorOfType (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<TactwrightAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->prepareToPlay (48000.0, 512);
    return processor;
}

// Note-on sample times over a number of 512-sample blocks with no play head, as the Standalone runs.
std::vector<int> noteOnTimes (TactwrightAudioProcessor& processor, int blocks)
{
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
} // namespace

TEST (StandaloneTransport, PlaysFromItsOwnTransportAtItsTempo)
{
    auto processor = makeProcessorOfType (juce::AudioProcessor::wrapperType_Standalone);
    ASSERT_TRUE (processor->hasOwnTransport());
    auto& transport = processor->getStandaloneTransport();
    EXPECT_TRUE (noteOnTimes (*processor, 200).empty()); // stopped

    transport.setPlaying (true);
    auto times = noteOnTimes (*processor, 188); // just over one bar at 120 BPM
    ASSERT_GE (times.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (times[i], (int) i * 6000);
    EXPECT_NEAR (transport.getPositionQuarters(), 188 * 512 / 24000.0, 1.0e-9);

    transport.rewind();
    transport.setTempo (60.0);
    times = noteOnTimes (*processor, 94);
    ASSERT_GE (times.size(), 4u);
    EXPECT_EQ (times[0], 0);
    EXPECT_EQ (times[1], 12000); // a sixteenth at 60 BPM

    transport.setTempo (-5.0); // nonsense is kept in range
    EXPECT_EQ (transport.getTempo(), 20.0);
}

TEST (StandaloneTransport, OnlyTheStandaloneHasItAndShowsIt)
{
    auto plugin = makeProcessorOfType (juce::AudioProcessor::wrapperType_VST3);
    EXPECT_FALSE (plugin->hasOwnTransport());
    plugin->getStandaloneTransport().setPlaying (true);
    EXPECT_TRUE (noteOnTimes (*plugin, 200).empty()); // no host position: nothing plays
    GrooveUI pluginPanel (plugin.get());
    EXPECT_EQ (pluginPanel.getTransportBar(), nullptr);

    auto standalone = makeProcessorOfType (juce::AudioProcessor::wrapperType_Standalone);
    GrooveUI panel (standalone.get());
    panel.setBounds (0, 0, 1200, 700);
    auto* bar = panel.getTransportBar();
    ASSERT_NE (bar, nullptr);
    EXPECT_TRUE (bar->isVisible());
    EXPECT_FALSE (bar->getBounds().isEmpty());

    bar->getPlayButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (standalone->getStandaloneTransport().isPlaying());
    EXPECT_EQ (bar->getPlayButton().getButtonText(), "Stop");
    bar->getTempoSlider().setValue (98.0, juce::sendNotificationSync);
    EXPECT_EQ (standalone->getStandaloneTransport().getTempo(), 98.0);

    noteOnTimes (*standalone, 200); // about 2 bars at 98 BPM
    bar->refresh();
    EXPECT_EQ (bar->getPositionText(), StandaloneTransportBar::positionText (standalone->getStandaloneTransport().getPositionQuarters()));
    EXPECT_EQ (StandaloneTransportBar::positionText (5.5), juce::String (juce::CharPointer_UTF8 ("Bar 2 \xc2\xb7 Beat 2")));
}
