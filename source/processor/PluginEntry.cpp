#include "processor/TactwrightAudioProcessor.h"

// The host's factory call.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TactwrightAudioProcessor();
}
