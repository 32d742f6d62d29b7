#pragma once

#include "groove/GrooveFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Swing, Velocity Depth and Magnetism as host parameters, in the engine's own units (-1...1,
// 0...2, -1...1) and continuous, so any value a groove or a project holds survives the round trip
// unrounded; their texts are the knobs' percentages.
//
// The parameters are what plays: the audio thread reads them every block. The live groove's
// engine bakes the same feel into the steps it shows and saves; `synchronise` keeps the two
// together on the message thread, whichever side moved.
class FeelParameters : private juce::AudioProcessorParameter::Listener
{
public:
    enum Control
    {
        swing,
        velocityDepth,
        magnetism
    };

    // Adds the parameters to the processor, which owns them from then on.
    explicit FeelParameters (juce::AudioProcessor& owner);
    ~FeelParameters() override;

    // Any thread: the feel as the host has it now (read every block: kept inline).
    GrooveFeel current() const noexcept
    {
        return { parameters[swing]->get(), parameters[velocityDepth]->get(), parameters[magnetism]->get() };
    }

    juce::AudioParameterFloat& parameter (Control control) noexcept;

    // Message thread. What the engine was told last; a parameter that differs was moved by the
    // host (or by a knob through the host) and goes to the engine by `applyToEngine`; an engine
    // value that differs was changed by the groove itself (undo, a load with its feel, a restored
    // project) and goes to the host.
    void synchronise (const GrooveFeel& engineFeel, const std::function<void (Control, float)>& applyToEngine);
    // The engine's feel becomes the parameters' at once (a restored project, a new instance).
    void adopt (const GrooveFeel& engineFeel);
    // A knob sets its parameter as a host would see a user move it.
    void setFromKnob (Control control, float value);
    void beginGesture (Control control);
    void endGesture (Control control);

    // A parameter changed on the message thread (a host's generic view, a control surface).
    std::function<void()> onMessageThreadChange;

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    static float valueOf (const GrooveFeel& feel, Control control) noexcept;

    juce::AudioParameterFloat* parameters[3] {};
    GrooveFeel synced;
    bool synchronising = false;
};
