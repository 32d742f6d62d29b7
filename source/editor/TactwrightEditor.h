#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TactwrightAudioProcessor;

// The plug-in window. For now it shows the product and the live groove's shape; the full main
// panel grows here.
class TactwrightEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int nativeWidth = 1200;
    static constexpr int nativeHeight = 700;

    explicit TactwrightEditor (TactwrightAudioProcessor& processor);

    void paint (juce::Graphics& g) override;

private:
    TactwrightAudioProcessor& processor;
};
