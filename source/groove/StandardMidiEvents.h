#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Pulsekin
{
// 4/4 with the standard 24 MIDI clocks per metronome click and 8 thirty-seconds per quarter note.
// JUCE's timeSignatureMetaEvent writes 1 and 96, which some readers take literally.
inline juce::MidiMessage standardTimeSignatureMetaEvent()
{
    const juce::uint8 bytes[] = { 0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08 };
    return juce::MidiMessage (bytes, static_cast<int> (sizeof (bytes)), 0.0);
}
} // namespace Pulsekin
