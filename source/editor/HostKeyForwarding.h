#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Pulsekin
{
// Keys the plug-in window does not use belong to the host (Space starts its transport). A host
// that embeds the window on Linux leaves the system's keyboard focus with it once the user
// clicked in it, so such a key is handed to the host's window that holds ours. Returns whether it
// was handed on. Elsewhere (and in the Standalone, which is its own host) nothing is forwarded.
bool forwardKeyToHost (juce::Component& window, const juce::KeyPress& key);
} // namespace Pulsekin
