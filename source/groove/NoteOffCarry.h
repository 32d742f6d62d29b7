#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

// Note-offs that fall after the processing block of their note-on, carried into the blocks where
// they are due, so a note lasts the same whatever the host's buffer size.
// Sized once on the message thread; the audio thread then only reads and writes fixed storage.
class NoteOffCarry
{
public:
    static constexpr size_t capacity = 1024;

    void prepare(); // message thread, while the audio thread is not running

    // Audio thread. At the start of a block: writes the note-offs due inside it at their samples
    // (all of them at sample 0 when a flush was requested) and counts the rest down.
    void emitDue (juce::MidiBuffer& midi, int numSamples) noexcept;

    // A note-off `offSample` samples after this block's start: written now when it falls inside the
    // block, carried otherwise (or, with the store full, written on the block's last sample).
    void addNoteOff (juce::MidiBuffer& midi, std::int64_t offSample, int numSamples) noexcept;

    // Every sounding note is switched off at this sample now (transport stopped).
    void releaseAll (juce::MidiBuffer& midi, int sample) noexcept;

    // The next emitDue switches every sounding note off at once (a jump, a loop, a new groove).
    void requestFlush() noexcept { flushRequested = true; }

    bool isEmpty() const noexcept { return count == 0; }
    size_t size() const noexcept { return count; }

    // Continuity with the previous block, kept by the engine to notice jumps and groove changes.
    double expectedNextPosition = 0.0;
    std::uint64_t grooveGeneration = 0;

private:
    std::vector<std::int64_t> dueIn; // samples from the start of the next block
    size_t count = 0;
    bool flushRequested = false;
};
