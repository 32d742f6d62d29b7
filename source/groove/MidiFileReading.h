#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Pulsekin
{
// Grooves come from small files; anything larger is refused before it is read, so a huge or
// hostile file can never make an import take unbounded memory or time.
constexpr juce::int64 maxGrooveMidiFileBytes = 2 * 1024 * 1024;

// Reads a standard MIDI file timed in ticks per quarter note (the only timing a groove grid can
// be laid on). Returns an empty string on success, otherwise why the file was refused.
// Note-offs are not paired up: pairing is quadratic on files full of unmatched note-ons.
juce::String readGrooveMidiFile (const juce::File& file, juce::MidiFile& result);
juce::String readGrooveMidiData (const void* data, size_t numBytes, juce::MidiFile& result);

// A path as the user or the platform hands it over; relative paths are taken from the working folder.
juce::File fileFromUserPath (const juce::String& path);

inline bool isNoteOff (const juce::MidiMessage& m) noexcept { return m.isNoteOff (true); }
inline bool isSoundingNoteOn (const juce::MidiMessage& m) noexcept { return m.isNoteOn (false); }
} // namespace Pulsekin
