/*
 * Exports the JUCE plug-in entry point, handing the host a new EmptyMidiEffect.
 */
#include "EmptyMidiEffect.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new EmptyMidiEffect();
}
