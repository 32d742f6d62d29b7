#pragma once

#include <juce_core/juce_core.h>

namespace Pulsekin
{
// A note message as the external device must hear it: on the chosen channel (1-16; anything else
// leaves the channel) and transposed so that the groove's note 36 becomes the base note (a result
// outside 0-127 leaves the note). Other messages pass unchanged. Works in place on raw bytes so the
// audio thread can call it.
inline void rewriteForExternalOutput (juce::uint8* bytes, int size, int channel, int baseNote) noexcept
{
    if (size < 3)
        return;

    const int kind = bytes[0] & 0xf0;
    if (kind != 0x80 && kind != 0x90)
        return;

    if (channel >= 1 && channel <= 16)
        bytes[0] = (juce::uint8) (kind | (channel - 1));

    if (baseNote != 36)
    {
        const int note = baseNote + bytes[1] - 36;
        if (note >= 0 && note <= 127)
            bytes[1] = (juce::uint8) note;
    }
}
} // namespace Pulsekin
