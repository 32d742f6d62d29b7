#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Pulsekin
{
// A track in time order where, at one time, meta events come first, then note-offs, other events
// and note-ons last: where a note ends on the tick another starts, a reader must see the note-off
// first or it pairs the new note-on with the old note-off. With wholeTicks, times are rounded
// first (as a file stores them).
juce::MidiMessageSequence inTimeOrderWithNoteOffsFirst (const juce::MidiMessageSequence& source, bool wholeTicks);

// Writes a MIDI file beside the target and moves it into place, so a failed write never leaves a
// half-written or mixed file behind. A folder is never replaced, even an empty one.
bool writeMidiFileAtomically (const juce::MidiFile& midi, const juce::File& target, int format = 1);

// 4/4 with the standard 24 MIDI clocks per metronome click and 8 thirty-seconds per quarter note.
// JUCE's timeSignatureMetaEvent writes 1 and 96, which some readers take literally.
inline juce::MidiMessage standardTimeSignatureMetaEvent()
{
    const juce::uint8 bytes[] = { 0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08 };
    return juce::MidiMessage (bytes, static_cast<int> (sizeof (bytes)), 0.0);
}
} // namespace Pulsekin
