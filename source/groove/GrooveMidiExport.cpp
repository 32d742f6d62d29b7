// The groove as a timed MIDI sequence on a 32767-PPQN grid; ticks stay real numbers until written.

#include "diagnostics/DiagnosticLog.h"
#include "groove/ExactComparison.h"
#include "groove/GrooveTemplate.h"

#include <algorithm>
#include <cmath>

namespace
{
using Lock = GrooveLock::ScopedLockType;

constexpr double ticksPerQuarter = 32767.0;
constexpr double ticksPerBar = 4.0 * ticksPerQuarter;
constexpr int exportChannel = 1;
constexpr int exportNote = 36;

juce::uint8 exportVelocityByte (float velocity)
{
    const int byte = static_cast<int> (std::clamp (velocity * 127.0f, -1.0f, 128.0f));
    if (byte > 127)
        return 127;
    if (byte <= 0)
        return 1;
    return static_cast<juce::uint8> (byte);
}

// Ticks are kept on a 1/1024-tick grid: fine enough to stay real-valued, coarse enough that a note
// ending where the next begins lands on exactly the same time instead of a rounding hair apart.
double onTickGrid (double tick)
{
    return std::round (tick * 1024.0) / 1024.0;
}

// Notes are collected first and ordered with note-offs ahead of note-ons at equal times, so that
// pairing never matches a note-on with the note-off of the note before it.
class PendingEvents
{
public:
    void addNote (double onTick, double offTick, float velocity)
    {
        messages.push_back (juce::MidiMessage::noteOn (exportChannel, exportNote, exportVelocityByte (velocity))
                                .withTimeStamp (onTickGrid (onTick)));
        messages.push_back (juce::MidiMessage::noteOff (exportChannel, exportNote, static_cast<juce::uint8> (0))
                                .withTimeStamp (onTickGrid (offTick)));
    }

    void addTo (juce::MidiMessageSequence& sequence)
    {
        std::stable_sort (messages.begin(), messages.end(), [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
        {
            if (! Pulsekin::exactlyEqual (a.getTimeStamp(), b.getTimeStamp()))
                return a.getTimeStamp() < b.getTimeStamp();
            return a.isNoteOff() && ! b.isNoteOff();
        });
        for (const auto& message : messages)
            sequence.addEvent (message);
    }

private:
    std::vector<juce::MidiMessage> messages;
};

} // namespace

std::unique_ptr<juce::MidiMessageSequence> GrooveTemplate::createMidiSequence (int bars, int stepsPerBar) const
{
    auto sequence = std::make_unique<juce::MidiMessageSequence>();
    const Lock l (lock);

    if (! isValid())
    {
        Pulsekin::logLine ("GrooveTemplate::createMidiSequence: Invalid pattern");
        return sequence;
    }

    const int n = Pulsekin::stepsPerBarFor (timingDivision);
    if (stepsPerBar != n)
    {
        Pulsekin::logFormatted ("GrooveTemplate::createMidiSequence: steps per bar corrected from %d to %d for the timing division\n",
                     stepsPerBar, n);
    }

    const double ticksPerStep = ticksPerBar / n;
    if (! (ticksPerStep > 0.0))
    {
        Pulsekin::logFormatted ("GrooveTemplate::createMidiSequence: Invalid ticksPerStep = %f\n", ticksPerStep);
        return sequence;
    }

    if (bars < 1)
        return sequence;
    bars = std::min (bars, 1024); // keeps tick and index arithmetic far from overflow
    const double totalTicks = bars * ticksPerBar;
    PendingEvents pending;
    std::vector<bool> covered (static_cast<size_t> (std::max (totalSteps(), bars * n)), false);
    const auto markCovered = [&covered] (int step)
    {
        if (step >= 0 && static_cast<size_t> (step) < covered.size())
            covered[static_cast<size_t> (step)] = true;
    };

    for (const auto& block : groupedBlocks)
    {
        if (block.endStep < block.startStep)
            continue;

        const double start = block.startStep * ticksPerStep;
        const double end = (block.endStep + 1) * ticksPerStep;
        const double length = end - start;

        for (const auto& event : computeBlockSubdivisionEvents (block, length))
        {
            const double rawTick = start + length * event.position;
            const double tick = std::clamp (rawTick, start, end - 1.0);
            if (std::abs (tick - rawTick) > 0.01)
            {
                Pulsekin::logFormatted ("  WARNING: Block %d subdivision %d clamped from tick %.2f to %.2f (block range: %.2f-%.2f)\n",
                             block.id, event.index, rawTick, tick, start, end);
            }
            // Notes past the exported bars are left out: clamping them would write note-ons after
            // the pattern's end with their note-offs before them, leaving notes hanging in the host.
            if (tick >= totalTicks - 1.0)
                continue;
            pending.addNote (tick, std::min (tick + event.duration, totalTicks - 1.0), event.velocity);
        }

        if (! block.stepIndices.empty())
            for (const int step : block.stepIndices)
                markCovered (step);
        else
            for (int step = block.startStep; step <= block.endStep; ++step)
                markCovered (step);
    }

    for (int bar = 0; bar < bars; ++bar)
    {
        for (int j = 0; j < n; ++j)
        {
            const int p = bar * n + j;
            const auto index = static_cast<size_t> (p);
            if (covered[index] || index >= stepVelocities.size() || index >= stepTimings.size())
                continue;

            const float velocity = stepVelocities[index];
            if (! (velocity >= 0.01f) || ! std::isfinite (stepTimings[index]))
                continue;

            const double tick = std::clamp ((static_cast<double> (stepTimings[index]) + p) * ticksPerStep, 0.0, totalTicks - 1.0);
            const double duration = index < stepDurations.size() ? stepDurations[index] : 0.5;
            pending.addNote (tick, std::min (tick + std::max (1.0, duration * ticksPerStep), totalTicks), velocity);
        }
    }

    pending.addTo (*sequence);
    sequence->addEvent (juce::MidiMessage::controllerEvent (exportChannel, 123, 0), totalTicks);
    sequence->updateMatchedPairs();
    Pulsekin::logFormatted ("MIDI EXPORT: Added CC#123 (All Notes Off) at tick %d to establish pattern length\n",
                 static_cast<int> (totalTicks));
    return sequence;
}
