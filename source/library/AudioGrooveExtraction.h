#pragma once

#include "groove/GrooveTemplate.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace Pulsekin
{
// The decoders an imported recording may go through: WAV, AIFF, FLAC and Ogg Vorbis, and on
// Windows the system's media reader (MP3). JUCE's own MP3 decoder is left out: it writes past
// its buffers on damaged files, and every format is tried on every file.
void registerImportFormats (juce::AudioFormatManager& formats);

// False when a WAV or AIFF file declares a metadata chunk larger than the file itself: JUCE's
// readers allocate whatever a chunk header claims, so a few bytes could ask for gigabytes.
// Other files pass. The stream is left where it was.
bool audioChunksFitTheirFile (juce::InputStream& stream);

// False for a reader JUCE cannot read safely: no channels, no rate, more than 64 channels or more
// than 64 bits per sample (an AIFF header claiming 65535 bits makes JUCE's reader loop for ever).
bool readerCanBeRead (const juce::AudioFormatReader& reader);

// Fills a 16 x 4 groove from the first four bars (at the given tempo) of an audio file: onsets
// are found, a sixteenth grid is locked to them and each step takes the onset that fits it best.
// Only those four bars are read from the file. sampleRate is only reported: the analysis runs at
// the file's own rate. False, with one diagnostic line, when nothing usable is found.
bool extractGrooveFromAudio (const juce::String& path, GrooveTemplate& groove, double sampleRate, double bpm);
} // namespace Pulsekin
