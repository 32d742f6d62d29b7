#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <vector>

// Note-offs that fall after the processing block of their note-on, carried into the blocks where
// they are due, so a note lasts the same whatever the host's buffer size. They are kept as
// positions on the timeline, so a note keeps its length in beats when the tempo changes under it.
// Sized once on the message thread; the audio thread then only reads and writes fixed storage.
class NoteOffCarry
{
public:
    static constexpr size_t capacity = 1024;

    void prepare(); // message thread, while the audio thread is not running

    // Audio thread, at the start of every block: where it starts (sixteenths) and how long a
    // sixteenth lasts in it (samples).
    void beginBlock (double positionSixteenths, double samplesPerSixteenth) noexcept;

    // Audio thread. Writes the note-offs due inside this block at their samples (all of them at
    // sample 0 when a flush was requested) and keeps the rest.
    void emitDue (juce::MidiBuffer& midi, int numSamples) noexcept;

    // A note-off `offSample` samples after this block's start: written now when it falls inside the
    // block, carried otherwise (or, with the store full, written on the block's last sample).
    void addNoteOff (juce::MidiBuffer& midi, std::int64_t offSample, int numSamples) noexcept;

    // Every sounding note is switched off at this sample now (transport stopped).
    void releaseAll (juce::MidiBuffer& midi, int sample) noexcept;

    // Audio thread, before emitDue: a note-on at `sample` of this block ends every carried note at
    // that sample, so the drum note never sounds over itself.
    void endBy (std::int64_t sample) noexcept;

    // Audio thread, before each block. Carried note-offs belong to the timeline they started on:
    // when this block does not start where the last one ended (within `tolerance`, in the same
    // unit as the positions: a seek, a loop, a tempo jump), the next emitDue switches every
    // sounding note off at once. A groove edited or automated while a note sounds lets it finish
    // (or end where the next note begins): cutting it would click on every change.
    void followTimeline (double position, double nextPosition, double tolerance) noexcept
    {
        if (count > 0 && ! (std::abs (position - expectedPosition) <= tolerance))
            flushRequested = true;
        expectedPosition = nextPosition;
    }

    // Nothing carried and nothing to flush: a block without notes of its own has nothing to write.
    bool carriesNothing() const noexcept { return count == 0 && ! flushRequested; }

private:
    std::int64_t sampleOf (double dueAtSixteenths) const noexcept;

    std::vector<double> dueAt; // sixteenths
    size_t count = 0;
    bool flushRequested = false;
    double expectedPosition = 0.0;
    double blockStart = 0.0;
    double samplesPerSixteenth = 6000.0;
};
