// Audio thread: incoming MIDI moved toward the live groove.

#include "engine/LiveGrooveEditor.h"

#include <algorithm>

namespace
{
// The live groove's grid as playback lays it over the timeline: its division's steps per bar,
// repeating over the steps that play.
class LiveGrooveMover final : public NoteOnMover
{
public:
    LiveGrooveMover (const GrooveTemplate& lockedGroove, const Pulsekin::GrooveAmounts& grooveAmounts,
                     const GrooveFeel* liveFeel) noexcept
        : groove (lockedGroove), amounts (grooveAmounts),
          live (liveFeel != nullptr ? lockedGroove.liveFeelLocked (*liveFeel) : GrooveTemplate::LiveFeel {})
    {
        const int stepsPerBar = std::max (1, Pulsekin::stepsPerBarFor (groove.getTimingDivision()));
        sixteenthsPerStep = 16.0 / stepsPerBar;
        const int active = groove.getActiveStepCount();
        const int total = stepsPerBar * std::max (1, groove.getNumBars());
        loopSteps = std::min (total, active > 0 ? active : total);
    }

    MovedNoteOn move (double positionSixteenths, int velocity) const noexcept override
    {
        const auto moved = Pulsekin::moveNoteTowardGroove (positionSixteenths, velocity, sixteenthsPerStep, groove, amounts, loopSteps, &live);
        return { moved.tick, moved.velocity };
    }

private:
    const GrooveTemplate& groove;
    Pulsekin::GrooveAmounts amounts;
    GrooveTemplate::LiveFeel live;
    double sixteenthsPerStep = 1.0;
    int loopSteps = 0;
};
} // namespace

void LiveGrooveEditor::grooveIncomingMidi (juce::MidiBuffer& midi, const IncomingMidiGroover::Block& block,
                                           IncomingMidiGroover& groover, const Pulsekin::GrooveAmounts& amounts,
                                           const GrooveFeel* liveFeel) noexcept
{
    quietSpan.known = false; // Generate starts afresh when it comes back

    // Only incoming note-ons are moved: a block without events needs nothing of the groove.
    if (midi.isEmpty())
        return groover.process (midi, block, nullptr);

    const bool grooved = withActiveGrooveLocked ([&] (const GrooveTemplate& groove)
    {
        if (groove.getTotalSteps() < 1)
            return false;
        const LiveGrooveMover mover (groove, amounts, liveFeel);
        groover.process (midi, block, &mover);
        return true;
    });
    // No whole groove this block: the events still keep their delay, unmoved.
    if (! grooved)
        groover.process (midi, block, nullptr);
}
