#pragma once

#include "components/AmountBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class TactwrightAudioProcessor;

// The playback mode and the three amounts incoming MIDI is grooved by, in one row: a mode chooser
// and three bars, bound to the processor's host parameters (so the window, the host's automation
// and its generic editor always agree). The amounts dim in Generate mode, where they do nothing.
class InputGroovePanel : public juce::Component
{
public:
    explicit InputGroovePanel (TactwrightAudioProcessor& processor);
    ~InputGroovePanel() override;

    void resized() override;

    juce::ComboBox& modeChooser() noexcept { return mode; }
    AmountBar& quantizeBar() noexcept { return quantize; }
    AmountBar& timingBar() noexcept { return timing; }
    AmountBar& velocityBar() noexcept { return velocity; }

private:
    void showMode();

    TactwrightAudioProcessor& processor;
    juce::ComboBox mode;
    AmountBar quantize { "Quantize" }, timing { "Timing" }, velocity { "Velocity" };
    std::unique_ptr<juce::ComboBoxParameterAttachment> modeAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> quantizeAttachment, timingAttachment, velocityAttachment;
};
