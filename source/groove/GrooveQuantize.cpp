/*
 * Moves MIDI notes toward a groove. moveNoteTowardGroove works out one note-on's new tick and
 * velocity from its nearest grid line and the groove step under that line. applyGrooveToMidiFile
 * runs it over every note-on of every track of a tick-timed file, shifting each matched note-off
 * by the same amount so the note keeps its length. It keeps new positions inside the file's span
 * and re-orders each track before adding it to the result.
 */
#include "groove/GrooveQuantize.h"

#include "groove/StandardMidiEvents.h"

#include <algorithm>
#include <cmath>

namespace Pulsekin
{
MovedNote moveNoteTowardGroove (double tick, int velocity, double ticksPerStep, const GrooveTemplate& groove,
                                const GrooveAmounts& amounts, int loopSteps, const GrooveTemplate::LiveFeel* live)
{
    // The groove repeats over the smaller of loopSteps and its total steps, or over all its steps
    // when loopSteps is 0 or less; at least 1, so the modulo below never divides by zero.
    const int total = juce::jmax (1, loopSteps > 0 ? juce::jmin (loopSteps, groove.getTotalSteps()) : groove.getTotalSteps());
    const auto line = std::llround (tick / ticksPerStep);
    const double grid = (double) line * ticksPerStep;
    // The double modulo keeps the step within 0..total-1 for negative lines too: line -1 with
    // total 64 gives ((-1 % 64) + 64) % 64 = 63.
    const int step = (int) (((line % total) + total) % total);

    const double quantised = tick + (grid - tick) * amounts.quantize;
    const float timing = live != nullptr ? groove.feltStepTimingLocked (step, *live) : groove.getStepTiming (step);
    const double grooved = grid + timing * ticksPerStep;
    // Two blends: toward the grid by quantize, then from there toward the grid line plus the
    // step's offset (a fraction of a step) by timing. With tick 110, 120 ticks per step, offset
    // 0.1 and both amounts 1: quantised 120, grooved 132, moved 132.
    const double moved = quantised + (grooved - quantised) * amounts.timing;

    const float stepVelocity = live != nullptr ? groove.feltStepVelocityLocked (step, *live) : groove.getStepVelocity (step);
    const double target = stepVelocity * 127.0;
    // Step velocity 0-1 is scaled to 0-127; the blend is rounded and clamped so a note-on never
    // reaches velocity 0.
    const int newVelocity = juce::jlimit (1, 127, (int) std::lround (velocity + (target - velocity) * amounts.velocity));
    return { moved, newVelocity };
}

std::unique_ptr<juce::MidiFile> applyGrooveToMidiFile (const juce::MidiFile& source, const GrooveTemplate& groove,
                                                       const GrooveAmounts& amounts)
{
    const int ppq = source.getTimeFormat();
    // Negative time formats are SMPTE timing, with no beat grid, so such files give nullptr.
    if (ppq <= 0)
        return nullptr;

    const int stepsPerBar = juce::jmax (1, groove.getNumSteps());
    // A 4/4 bar of four quarters is divided by the steps per bar: 480 PPQ with 16 steps gives 120
    // ticks.
    const double ticksPerStep = ppq * 4.0 / stepsPerBar;

    double fileEnd = 0.0;
    for (int t = 0; t < source.getNumTracks(); ++t)
        fileEnd = juce::jmax (fileEnd, source.getTrack (t)->getEndTime());

    auto result = std::make_unique<juce::MidiFile>();
    result->setTicksPerQuarterNote (ppq);
    for (int t = 0; t < source.getNumTracks(); ++t)
    {
        juce::MidiMessageSequence track (*source.getTrack (t));
        track.updateMatchedPairs();

        // Note-ons and their own note-offs move together; everything else stays where it is.
        std::vector<std::pair<int, juce::MidiMessage>> changed;
        for (int i = 0; i < track.getNumEvents(); ++i)
        {
            auto* event = track.getEventPointer (i);
            if (! event->message.isNoteOn())
                continue;

            const double on = event->message.getTimeStamp();
            const double length = event->noteOffObject != nullptr ? event->noteOffObject->message.getTimeStamp() - on : 0.0;
            const auto moved = moveNoteTowardGroove (on, event->message.getVelocity(), ticksPerStep, groove, amounts);
            // The start is clamped to 0..fileEnd-length, so the note ends by fileEnd, then rounded
            // to a whole tick; jmax keeps the bound non-negative when a note is longer than the
            // file.
            const double newOn = std::round (juce::jlimit (0.0, juce::jmax (0.0, fileEnd - length), moved.tick));

            auto noteOn = event->message;
            noteOn.setVelocity ((float) moved.velocity / 127.0f);
            noteOn.setTimeStamp (newOn);
            changed.emplace_back (i, noteOn);
            if (event->noteOffObject != nullptr)
            {
                auto noteOff = event->noteOffObject->message;
                noteOff.setTimeStamp (newOn + length);
                changed.emplace_back (track.getIndexOf (event->noteOffObject), noteOff);
            }
        }
        for (const auto& [index, message] : changed)
            if (index >= 0)
                track.getEventPointer (index)->message = message;

        // Moved notes can leave the track out of time order, so it is rebuilt through
        // inTimeOrderWithNoteOffsFirst before being added.
        result->addTrack (inTimeOrderWithNoteOffsFirst (track, false));
    }
    return result;
}
} // namespace Pulsekin
