/*
 * Builds the mode choice and three percentage parameters that shape how incoming MIDI is grooved,
 * and hands all four to the owning processor. It listens to each parameter, so any change calls
 * onChange. amounts() scales each 0–100 value to 0–1, so a Quantize of 50 gives 0.5. writeTo and
 * readFrom mirror the same values into the host-state XML under their own attribute names.
 * readFrom sets values through setValueNotifyingHost, so the host and the listener see a restore
 * as ordinary parameter changes.
 */
#include "processor/InputGrooveParameters.h"

#include "library/SafeXmlReading.h"

#include <cmath>

namespace
{
// Each amount runs from 0 to 100 in steps of 0.1 and defaults to 100. Its text is the rounded
// whole number with a percent sign, so 42.6 shows as "43%". Typed text keeps only digits and dots
// before parsing, so "75 %" gives 75.
juce::AudioParameterFloat* makeAmount (const char* id, const char* name)
{
    return new juce::AudioParameterFloat (juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f), 100.0f,
                                          juce::AudioParameterFloatAttributes()
                                              .withLabel ("%")
                                              .withStringFromValueFunction ([] (float value, int) { return juce::String (juce::roundToInt (value)) + "%"; })
                                              .withValueFromStringFunction ([] (const juce::String& text)
                                                                            { return (float) text.retainCharacters ("0123456789.").getDoubleValue(); }));
}

// A value that is not finite, such as NaN or infinity, is replaced by the fallback, so it never
// reaches the parameter. The plain value is normalised through the parameter's own range before it
// is set.
void setFromState (juce::RangedAudioParameter& parameter, const juce::XmlElement& state, const char* key, double fallback)
{
    double value = Pulsekin::readNumberAttribute (state, key, fallback);
    if (! std::isfinite (value))
        value = fallback;
    parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) value));
}
} // namespace

InputGrooveParameters::InputGrooveParameters (juce::AudioProcessor& owner)
{
    mode = new juce::AudioParameterChoice (juce::ParameterID { "mode", 1 }, "Mode", juce::StringArray { "Generate", "Groove the input" }, generate);
    quantize = makeAmount ("quantize", "Quantize");
    timing = makeAmount ("timing", "Timing");
    velocity = makeAmount ("velocity", "Velocity");
    for (auto* parameter : std::initializer_list<juce::RangedAudioParameter*> { mode, quantize, timing, velocity })
    {
        owner.addParameter (parameter);
        parameter->addListener (this);
    }
}

InputGrooveParameters::~InputGrooveParameters()
{
    for (auto* parameter : std::initializer_list<juce::RangedAudioParameter*> { mode, quantize, timing, velocity })
        parameter->removeListener (this);
}

Pulsekin::GrooveAmounts InputGrooveParameters::amounts() const noexcept
{
    return { quantize->get() / 100.0, timing->get() / 100.0, velocity->get() / 100.0 };
}

void InputGrooveParameters::writeTo (juce::XmlElement& state) const
{
    state.setAttribute ("playbackMode", isGroovingInput() ? "grooveInput" : "generate");
    state.setAttribute ("inputQuantize", (double) quantize->get());
    state.setAttribute ("inputTiming", (double) timing->get());
    state.setAttribute ("inputVelocity", (double) velocity->get());
}

void InputGrooveParameters::readFrom (const juce::XmlElement& state)
{
    // Any playbackMode other than exactly "grooveInput", including a missing attribute, selects
    // generate.
    const bool grooving = state.getStringAttribute ("playbackMode") == "grooveInput";
    mode->setValueNotifyingHost (mode->convertTo0to1 ((float) (grooving ? grooveTheInput : generate)));
    // The fallback of 100 matches each amount's default, so an older state without these
    // attributes restores the defaults.
    setFromState (*quantize, state, "inputQuantize", 100.0);
    setFromState (*timing, state, "inputTiming", 100.0);
    setFromState (*velocity, state, "inputVelocity", 100.0);
}

void InputGrooveParameters::parameterValueChanged (int, float)
{
    if (onChange)
        onChange();
}
