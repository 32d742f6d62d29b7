#include "groove/NoteOffCarry.h"

#include <algorithm>
#include <cmath>

namespace
{
void addDrumNoteOff (juce::MidiBuffer& midi, int sample) noexcept
{
    const juce::uint8 noteOff[] = { 0x80, 36, 0 };
    midi.addEvent (noteOff, 3, sample);
}
} // namespace

void NoteOffCarry::prepare()
{
    // Prepared again while notes sound (a host re-preparing mid-song): they are ended, not lost.
    if (dueIn.size() == capacity)
    {
        flushRequested = count > 0;
        return;
    }
    dueIn.assign (capacity, 0);
    count = 0;
    flushRequested = false;
}

void NoteOffCarry::followTimeline (double position, double nextPosition, double tolerance, std::uint64_t grooveGeneration,
                                   double tempo) noexcept
{
    if (count > 0 && (grooveGeneration != generation || ! (std::abs (position - expectedPosition) <= tolerance)))
        flushRequested = true;

    // What is left of each note, measured in beats at the old tempo, lasts as many beats at the new one.
    if (count > 0 && ! flushRequested && tempo > 0.0 && lastTempo > 0.0 && std::abs (tempo - lastTempo) > 1.0e-9 * tempo)
        for (size_t i = 0; i < count; ++i)
            dueIn[i] = static_cast<std::int64_t> (std::llround ((double) dueIn[i] * lastTempo / tempo));

    generation = grooveGeneration;
    expectedPosition = nextPosition;
    lastTempo = tempo;
}

void NoteOffCarry::endBy (std::int64_t sample) noexcept
{
    for (size_t i = 0; i < count; ++i)
        dueIn[i] = std::min (dueIn[i], sample);
}

void NoteOffCarry::emitDue (juce::MidiBuffer& midi, int numSamples) noexcept
{
    if (flushRequested)
    {
        flushRequested = false;
        releaseAll (midi, 0);
        return;
    }

    // The buffer keeps its events in time order whatever order they are added in.
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (dueIn[i] < numSamples)
            addDrumNoteOff (midi, static_cast<int> (std::max<std::int64_t> (0, dueIn[i])));
        else
            dueIn[kept++] = dueIn[i] - numSamples;
    }
    count = kept;
}

void NoteOffCarry::addNoteOff (juce::MidiBuffer& midi, std::int64_t offSample, int numSamples) noexcept
{
    if (offSample < numSamples)
    {
        addDrumNoteOff (midi, static_cast<int> (std::max<std::int64_t> (0, offSample)));
        return;
    }
    if (count < dueIn.size())
    {
        dueIn[count++] = offSample - numSamples;
        return;
    }
    addDrumNoteOff (midi, numSamples - 1); // never left hanging, even when the store is full
}

void NoteOffCarry::releaseAll (juce::MidiBuffer& midi, int sample) noexcept
{
    for (size_t i = 0; i < count; ++i)
        addDrumNoteOff (midi, sample);
    count = 0;
}
