#pragma once

#include "groove/GrooveQuantize.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The playback mode and the three amounts incoming MIDI is grooved by: the plug-in's only host
// parameters, so hosts can show, automate and restore them. Also saved in the host state.
// The audio thread only reads them (atomics inside JUCE's parameters).
class InputGrooveParameters : private juce::AudioProcessorParameter::Listener
{
public:
    enum Mode
    {
        generate = 0,       // the groove's own notes; incoming events are dropped
        grooveTheInput = 1  // incoming MIDI passes through, moved by the live groove
    };

    // Adds the parameters to the processor, which owns them from then on.
    explicit InputGrooveParameters (juce::AudioProcessor& owner);
    ~InputGrooveParameters() override;

    bool isGroovingInput() const noexcept { return mode->getIndex() == grooveTheInput; }
    Pulsekin::GrooveAmounts amounts() const noexcept;

    juce::AudioParameterChoice& modeParameter() noexcept { return *mode; }
    juce::AudioParameterFloat& quantizeParameter() noexcept { return *quantize; }
    juce::AudioParameterFloat& timingParameter() noexcept { return *timing; }
    juce::AudioParameterFloat& velocityParameter() noexcept { return *velocity; }

    // Message thread. Missing attributes (projects from before the mode existed) give the defaults.
    void writeTo (juce::XmlElement& state) const;
    void readFrom (const juce::XmlElement& state);

    // Any of the four changed, on whatever thread changed it.
    std::function<void()> onChange;

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}

    juce::AudioParameterChoice* mode = nullptr;
    juce::AudioParameterFloat* quantize = nullptr;
    juce::AudioParameterFloat* timing = nullptr;
    juce::AudioParameterFloat* velocity = nullptr;
};
