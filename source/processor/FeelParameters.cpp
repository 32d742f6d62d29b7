/*
 * Builds the three feel controls as float host parameters, hands them to the processor and listens
 * to them. `synced` holds the last value host and engine agreed on. `synchronise` compares both
 * sides with it to tell which one moved, and `adopt` forces the host side to the engine. The
 * `synchronising` flag keeps both from re-entering and from reporting their own parameter writes.
 */
#include "processor/FeelParameters.h"

#include <cmath>

namespace
{
// "50%" from 0.5: the knobs of Swing and Magnetism show whole percent of their -1...1 range, the
// Velocity Depth knob tenths of a percent.
juce::AudioParameterFloat* makeFeelParameter (const char* id, const char* name, float minimum, float maximum, float initial,
                                              int decimals)
{
    // Text round trip: with decimals 0, 0.5 shows as "50%"; Velocity Depth 1.234 with decimals 1
    // shows as "123.4%". Parsing keeps only sign, digits and dot, so "50%" reads back as 0.5.
    return new juce::AudioParameterFloat (
        juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (minimum, maximum), initial,
        juce::AudioParameterFloatAttributes()
            .withLabel ("%")
            .withStringFromValueFunction ([decimals] (float value, int)
                                          {
                                              const float percent = value * 100.0f;
                                              return (decimals == 0 ? juce::String (juce::roundToInt (percent))
                                                                    : juce::String (percent, decimals))
                                                     + "%";
                                          })
            .withValueFromStringFunction ([] (const juce::String& text)
                                          { return (float) (text.retainCharacters ("+-0123456789.").getDoubleValue() / 100.0); }));
}

bool differs (float a, float b) noexcept { return ! Pulsekin::sameFeelValue (a, b); }
} // namespace

FeelParameters::FeelParameters (juce::AudioProcessor& owner)
{
    parameters[swing] = makeFeelParameter ("swing", "Swing", -1.0f, 1.0f, 0.0f, 0);
    parameters[velocityDepth] = makeFeelParameter ("velocityDepth", "Velocity Depth", 0.0f, 2.0f, 1.0f, 1);
    parameters[magnetism] = makeFeelParameter ("magnetism", "Magnetism", -1.0f, 1.0f, 0.0f, 0);
    // Listening starts only after each parameter is registered; from then on the processor owns
    // it.
    for (auto* p : parameters)
    {
        owner.addParameter (p);
        p->addListener (this);
    }
}

FeelParameters::~FeelParameters()
{
    // Only the listeners are detached here; the parameters themselves belong to the processor.
    for (auto* p : parameters)
        p->removeListener (this);
}

juce::AudioParameterFloat& FeelParameters::parameter (Control control) noexcept { return *parameters[control]; }

float FeelParameters::valueOf (const GrooveFeel& feel, Control control) noexcept
{
    return control == swing ? feel.swing : control == velocityDepth ? feel.velocityDepth : feel.magnetism;
}

void FeelParameters::synchronise (const GrooveFeel& engineFeel, const std::function<void (Control, float)>& applyToEngine)
{
    // Callbacks run inside the loop (applyToEngine, host notification) may lead back here; the
    // guard makes such nested calls return at once.
    if (synchronising)
        return;
    const juce::ScopedValueSetter<bool> busy (synchronising, true);

    const auto host = current();
    for (const auto control : { swing, velocityDepth, magnetism })
    {
        const float hostValue = valueOf (host, control);
        const float engineValue = valueOf (engineFeel, control);
        float& last = control == swing ? synced.swing : control == velocityDepth ? synced.velocityDepth : synced.magnetism;
        // The host side wins when both moved. With last 0, host 0.3 and engine 0.1, last becomes
        // 0.3 and the engine is told 0.3. With host still 0 and engine 0.2, the host parameter is
        // set to 0.2.
        if (differs (hostValue, last))
        {
            last = hostValue;
            if (differs (hostValue, engineValue))
                applyToEngine (control, hostValue);
        }
        else if (differs (engineValue, last))
        {
            last = engineValue;
            auto& p = *parameters[control];
            p.setValueNotifyingHost (p.convertTo0to1 (engineValue));
        }
    }
}

void FeelParameters::adopt (const GrooveFeel& engineFeel)
{
    const juce::ScopedValueSetter<bool> busy (synchronising, true);
    // `synced` is set first, so a later synchronise sees no difference on either side and changes
    // nothing.
    synced = engineFeel;
    for (const auto control : { swing, velocityDepth, magnetism })
    {
        auto& p = *parameters[control];
        const float value = valueOf (engineFeel, control);
        if (differs (p.get(), value))
            p.setValueNotifyingHost (p.convertTo0to1 (value));
    }
}

void FeelParameters::setFromKnob (Control control, float value)
{
    // A NaN or infinite knob value is dropped rather than sent to the host.
    if (! std::isfinite (value))
        return;
    auto& p = *parameters[control];
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

void FeelParameters::beginGesture (Control control) { parameters[control]->beginChangeGesture(); }
void FeelParameters::endGesture (Control control) { parameters[control]->endChangeGesture(); }

// Writes made by synchronise and adopt set `synchronising`, so they never trigger
// onMessageThreadChange.
void FeelParameters::parameterValueChanged (int, float)
{
    // The thread first: automation calls this on the audio thread, which must touch nothing else.
    if (juce::MessageManager::existsAndIsCurrentThread() && ! synchronising && onMessageThreadChange)
        onMessageThreadChange();
}
