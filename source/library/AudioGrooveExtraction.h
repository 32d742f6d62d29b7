#pragma once

#include "groove/GrooveTemplate.h"

namespace Pulsekin
{
// Fills a 16 x 4 groove from the first four bars (at the given tempo) of an audio file: onsets
// are found, a sixteenth grid is locked to them and each step takes the onset that fits it best.
// Only those four bars are read from the file. sampleRate is only reported: the analysis runs at
// the file's own rate. False, with one diagnostic line, when nothing usable is found.
bool extractGrooveFromAudio (const juce::String& path, GrooveTemplate& groove, double sampleRate, double bpm);
} // namespace Pulsekin
