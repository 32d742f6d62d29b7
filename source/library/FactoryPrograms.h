#pragma once

#include <juce_core/juce_core.h>

namespace Pulsekin
{
// The factory grooves as a host lists them among its presets: family by family in the browser's
// order, each family's grooves by name as the browser shows them. Fixed for the life of the
// process; safe to read on any thread once built (the first call builds it).
const juce::StringArray& factoryProgramNames();
} // namespace Pulsekin
