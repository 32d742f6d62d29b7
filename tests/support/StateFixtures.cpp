/*
 * Builds a custom-groove state XML from the given dimensions and per-step values, and packs any
 * state XML into JUCE's binary layout, as a host would store it.
 */
#include "StateFixtures.h"

#include <juce_audio_processors/juce_audio_processors.h>

juce::XmlElement customGrooveState (int stepsPerBar, int bars, int totalSteps, int activeSteps,
                                    const std::function<std::pair<double, double> (int)>& stepValue)
{
    juce::XmlElement xml ("TactwrightState");
    xml.setAttribute ("timingParadigm", 3);
    xml.setAttribute ("activeSteps", activeSteps);
    xml.setAttribute ("stepsPerBar", stepsPerBar);
    xml.setAttribute ("numBars", bars);
    xml.setAttribute ("totalSteps", totalSteps);
    // numSteps is given the same value as totalSteps.
    xml.setAttribute ("numSteps", totalSteps);
    // All 64 step slots are written whatever totalSteps says, so stepValue is called for every
    // index from 0 to 63.
    for (int step = 0; step < 64; ++step)
    {
        const auto [velocity, timing] = stepValue (step);
        xml.setAttribute ("stepVelocity_" + juce::String (step), velocity);
        xml.setAttribute ("stepTiming_" + juce::String (step), timing);
    }
    xml.setAttribute ("hasCustomGroove", true);
    return xml;
}

juce::MemoryBlock stateBlockOf (const juce::XmlElement& state)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}
