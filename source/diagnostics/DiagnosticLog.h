#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

namespace Pulsekin
{
// Progress and error lines go to the standard output, flushed at once so they survive a host crash.
// Message thread only: never call from the audio thread.
inline void logLine (const juce::String& line)
{
    std::printf ("%s\n", line.toRawUTF8());
    std::fflush (stdout);
}
} // namespace Pulsekin
