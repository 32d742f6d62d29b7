#pragma once

#include "editor/GrooveUI.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TactwrightAudioProcessor;

// The plug-in window: a thin shell around the main panel. It fixes the size rules, scales the
// panel (always laid out at 1200 x 700) to the window, applies the remembered 100/75/50 % scale,
// wires the panel's requests to processor operations and passes the processor's notifications on.
// Message thread only.
class TactwrightEditor : public juce::AudioProcessorEditor,
                         public juce::MessageListener,
                         private juce::ChangeListener
{
public:
    static constexpr int nativeWidth = GrooveUI::nativeWidth;
    static constexpr int nativeHeight = GrooveUI::nativeHeight;

    explicit TactwrightEditor (TactwrightAudioProcessor& processor);
    ~TactwrightEditor() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void handleMessage (const juce::Message& message) override;

    void connectUICallbacks();
    // Sizes the window to (int) (scale x 1200) x (int) (scale x 700), keeping its position.
    void applyPluginScale (float scale);

    GrooveUI* getMainPanel() const noexcept { return panel.get(); }
    // Whether the main panel exists, and whether its step grid is absent or mid-drag (a refresh
    // then would fight the user's gesture).
    bool hasMainPanel() const noexcept { return panel != nullptr; }
    bool isStepGridMissingOrDragging() const noexcept;

    int getTemplateChangeMessagesReceived() const noexcept { return templateChangeMessages; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void restoreSecondaryGrooveState();

    std::unique_ptr<GrooveUI> panel;
    TactwrightAudioProcessor& grooveProcessor;
    juce::ComponentBoundsConstrainer constrainer;
    int templateChangeMessages = 0;
};
