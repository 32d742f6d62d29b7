#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TactwrightAudioProcessor;

// The plug-in window. For now it shows the product and the live groove's shape; the full main
// panel grows here. It listens to the processor's change broadcast and takes the direct
// template-changed message.
class TactwrightEditor : public juce::AudioProcessorEditor,
                         public juce::MessageListener,
                         private juce::ChangeListener
{
public:
    static constexpr int nativeWidth = 1200;
    static constexpr int nativeHeight = 700;

    explicit TactwrightEditor (TactwrightAudioProcessor& processor);
    ~TactwrightEditor() override;

    void paint (juce::Graphics& g) override;
    void handleMessage (const juce::Message& message) override;

    // Whether the main panel exists, and whether its step grid is absent or mid-drag (a refresh
    // then would fight the user's gesture).
    bool hasMainPanel() const noexcept { return false; }
    bool isStepGridMissingOrDragging() const noexcept { return true; }

    int getTemplateChangeMessagesReceived() const noexcept { return templateChangeMessages; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    TactwrightAudioProcessor& grooveProcessor;
    int templateChangeMessages = 0;
};
