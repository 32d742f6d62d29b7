#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Pulsekin
{
// One of the MIDI files embedded in the plug-in ("_12BitClassic51_mid" -> 12BitClassic51, family 12BitClassic).
struct FactoryGrooveResource
{
    juce::String resourceName;
    juce::String grooveName;
    juce::String family;
    const char* data = nullptr;
    int size = 0;
};

std::vector<FactoryGrooveResource> factoryGrooveResources();

// The seven families of factory grooves, in their listing order.
const juce::StringArray& factoryGrooveFamilies();
} // namespace Pulsekin
