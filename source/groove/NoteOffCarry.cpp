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
    if (dueAt.size() == capacity)
    {
        flushRequested = count > 0;
        return;
    }
    dueAt.assign (capacity, 0.0);
    count = 0;
    flushRequested = false;
}

void NoteOffCarry::beginBlock (double positionSixteenths, double sixteenthSamples) noexcept
{
    if (! std::isfinite (positionSixteenths) || ! (sixteenthSamples > 0.0) || ! std::isfinite (sixteenthSamples))
        return;
    blockStart = positionSixteenths;
    samplesPerSixteenth = sixteenthSamples;
}

// Positions are running sums: a note-off meant for sample k comes back a hair either side of it.
std::int64_t NoteOffCarry::sampleOf (double dueAtSixteenths) const noexcept
{
    const double sample = (dueAtSixteenths - blockStart) * samplesPerSixteenth;
    return static_cast<std::int64_t> (std::floor (std::clamp (sample, -1.0e15, 1.0e15) + 1.0e-3));
}

void NoteOffCarry::endBy (std::int64_t sample) noexcept
{
    const double position = blockStart + (double) sample / samplesPerSixteenth;
    for (size_t i = 0; i < count; ++i)
        if (sampleOf (dueAt[i]) > sample)
            dueAt[i] = position;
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
        const auto sample = sampleOf (dueAt[i]);
        if (sample < numSamples)
            addDrumNoteOff (midi, static_cast<int> (std::max<std::int64_t> (0, sample)));
        else
            dueAt[kept++] = dueAt[i];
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
    if (count < dueAt.size())
    {
        dueAt[count++] = blockStart + (double) offSample / samplesPerSixteenth;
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
