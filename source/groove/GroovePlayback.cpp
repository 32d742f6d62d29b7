// Audio thread: places every sounding step (and every grouped-block subdivision) of one processing
// block on the host timeline. Which notes start in a block is worked out from the host position
// alone, so seeks, loops and tempo changes just work; only note-offs that fall after their block
// are carried to the next (the engine flushes them on a jump). Nothing here allocates once the
// scratch storage is prepared.

#include "groove/AudioThreadLock.h"
#include "groove/GrooveTemplate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int drumNote = 36;
constexpr double stepGateFraction = 0.8999999761581421; // 90 % of a step, as a float constant widened

juce::uint8 velocityByte (float velocity) noexcept
{
    return static_cast<juce::uint8> (std::clamp (velocity * 127.0f, 1.0f, 127.0f));
}

// Writes the block's gathered notes in time order. The drum note never sounds over itself: each
// note ends where the next begins at the latest (its note-off first, on the same sample), and a
// note carried from an earlier block ends at this block's first note-on. Two notes on one sample
// are one note, the louder. Note-offs after the block are carried to the block where they are due.
void writeNotes (juce::MidiBuffer& midi, int numSamples, PlaybackScratch& scratch)
{
    auto& notes = scratch.notes;
    std::sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.onSample < b.onSample; });
    if (! notes.empty())
        scratch.noteOffs.endBy (notes.front().onSample);
    scratch.noteOffs.emitDue (midi, numSamples);

    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto note = notes[i];
        while (i + 1 < notes.size() && notes[i + 1].onSample == note.onSample)
        {
            ++i;
            note.velocity = std::max (note.velocity, notes[i].velocity);
            note.offSample = std::max (note.offSample, notes[i].offSample);
        }
        if (i + 1 < notes.size())
            note.offSample = std::min (note.offSample, static_cast<std::int64_t> (notes[i + 1].onSample));

        const juce::uint8 noteOn[] = { 0x90, drumNote, velocityByte (note.velocity) };
        midi.addEvent (noteOn, 3, note.onSample);
        scratch.noteOffs.addNoteOff (midi, note.offSample, numSamples);
    }
}
} // namespace

bool GrooveTemplate::generateBlockMidi (juce::MidiBuffer& midi,
                                        int numSamples,
                                        double tempo,
                                        double sampleRate,
                                        double position,
                                        int activeSteps,
                                        PlaybackScratch& scratch) const
{
    const AudioThreadScopedLock scopedLock (lock);
    return generateBlockMidiLocked (midi, numSamples, tempo, sampleRate, position, activeSteps, scratch);
}

bool GrooveTemplate::generateBlockMidiLocked (juce::MidiBuffer& midi, int numSamples, double tempo, double sampleRate,
                                              double position, int activeSteps, PlaybackScratch& scratch,
                                              std::optional<double> notesFromSixteenths, const GrooveFeel* liveFeel) const
{
    const auto total = static_cast<size_t> (std::max (0, totalSteps()));
    if (numSteps < 1 || numBars < 1 || stepVelocities.size() < total || stepTimings.size() < total)
        return false;

    midi.clear();
    scratch.notes.clear();
    scratch.noteOffs.beginBlock (position, sampleRate * 15.0 / tempo);
    scratch.quietUntilKnown = false;
    const LiveFeel live = liveFeel != nullptr ? liveFeelLocked (*liveFeel) : LiveFeel {};
    gatherBlockNotes (numSamples, tempo, sampleRate, position, activeSteps, scratch,
                      notesFromSixteenths.has_value() && std::isfinite (*notesFromSixteenths) ? *notesFromSixteenths : position, live);
    writeNotes (midi, numSamples, scratch);
    return true;
}

// The notes whose starts fall in this block, gathered into the scratch storage, unwritten.
void GrooveTemplate::gatherBlockNotes (int numSamples, double tempo, double sampleRate, double position, int activeSteps,
                                       PlaybackScratch& scratch, double notesFrom, const LiveFeel& live) const
{
    const auto addNote = [&scratch] (int onSample, double offSample, float velocity)
    {
        if (scratch.notes.size() < PlaybackScratch::maxNotesPerBlock) // never grows on the audio thread
            scratch.notes.push_back ({ onSample, static_cast<std::int64_t> (offSample), velocity });
    };

    if (activeSteps <= 0)
        activeSteps = activeStepCount > 0 ? activeStepCount : totalSteps();

    if (numSamples <= 0 || activeSteps < 1)
        return;

    if (! (tempo > 0.0) || ! std::isfinite (tempo) || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate)
        || ! std::isfinite (position))
        return;

    const int n = Pulsekin::stepsPerBarFor (timingDivision);
    const int stepsPlayed = std::min (n * numBars, activeSteps);
    if (n < 1 || stepsPlayed < 1)
        return;

    const double samplesPerQuarter = sampleRate * 60.0 / tempo;
    const double samplesPerStep = samplesPerQuarter * 4.0 / n;
    const double stepLength = 16.0 / n;
    const double loopLength = stepsPlayed * stepLength;
    const double blockEnd = position + numSamples / samplesPerQuarter * 4.0;
    const double repetitionBase = std::floor ((position - loopLength) / loopLength);
    const double lastSample = numSamples - 1;

    // Positions reach us as running sums and carry rounding error far below a sample. A note
    // within that slack of a block boundary belongs to the block after it, never to the one
    // before; shifting both ends alike keeps consecutive blocks tiling the timeline.
    constexpr double slackSamples = 1.0e-6;
    const double slack = slackSamples / (0.25 * samplesPerQuarter);
    const double windowStart = notesFrom - slack;
    const double windowEnd = blockEnd - slack;

    const auto firstTimeInBlock = [&] (double loopPosition, double& time)
    {
        for (int k = 0; k < 4; ++k)
        {
            const double candidate = (repetitionBase + k) * loopLength + loopPosition;
            if (candidate >= windowStart && candidate < windowEnd)
            {
                time = candidate;
                return true;
            }
        }
        return false;
    };

    // The tiny bias keeps a note that lies exactly on a sample from truncating to the one before
    // when the host position carries rounding error (367.9999999 must be sample 368).
    const auto sampleOffsetOf = [&] (double time)
    {
        return std::clamp (std::trunc ((time - position) * 0.25 * samplesPerQuarter + 1.0e-6), 0.0, lastSample);
    };

    for (const auto& block : groupedBlocks)
    {
        const int s = block.startStep;
        const int e = block.endStep;
        if (e < s)
            continue;

        const int span = e + 1 - s;
        const double blockLength = span * stepLength;

        // Blocks whose span falls outside this processing block in every candidate repetition
        // cannot sound here; skipping them keeps dense blocks cheap at small buffer sizes.
        bool sounds = false;
        for (int k = 0; k < 4 && ! sounds; ++k)
        {
            const double spanStart = (repetitionBase + k) * loopLength + s * stepLength;
            sounds = spanStart < blockEnd && spanStart + blockLength > position;
        }

        if (sounds)
            computeBlockSubdivisionEvents (block, blockLength, scratch.subdivisionEvents, scratch.sortedPositions,
                                           maxRealtimeSubdivisions, stepLength / samplesPerStep); // at least one sample
        else
            scratch.subdivisionEvents.clear();

        for (const auto& event : scratch.subdivisionEvents)
        {
            double time = 0.0;
            if (! firstTimeInBlock (blockLength * event.position + s * stepLength, time))
                continue;

            if (std::isnan (event.velocity))
                continue;

            const double on = sampleOffsetOf (time);
            const double off = on + std::trunc (event.duration / blockLength * samplesPerStep * span);
            addNote (static_cast<int> (on), off, event.velocity);
        }
    }

    const double noteLength = std::trunc (samplesPerStep * stepGateFraction);

    const auto coveredByBlock = [this] (int step)
    {
        for (const auto& block : groupedBlocks)
            if (step >= block.startStep && step <= block.endStep)
                return true;
        return false;
    };

    double nextStart = std::numeric_limits<double>::infinity();
    const auto playStep = [&] (int i, double repetition, bool earliestOnly)
    {
        const float velocity = feltStepVelocityLocked (i, live);
        const float timing = feltStepTimingLocked (i, live);
        if (! (velocity >= 0.01f) || ! std::isfinite (timing))
            return;

        double time = repetition * loopLength + (timing * stepLength + i * stepLength);
        if (! earliestOnly && time >= windowEnd)
            nextStart = std::min (nextStart, time);
        if (earliestOnly ? ! firstTimeInBlock (timing * stepLength + i * stepLength, time)
                         : (time < windowStart || time >= windowEnd))
            return;
        if (! groupedBlocks.empty() && coveredByBlock (i))
            return;

        const double on = sampleOffsetOf (time);
        addNote (static_cast<int> (on), on + noteLength, velocity);
    };

    if (blockEnd - position >= loopLength)
    {
        // A block as long as the loop (tiny loops, huge tempos): each step once, at its earliest
        // repetition in the block.
        for (int i = 0; i < stepsPlayed; ++i)
            playStep (i, 0.0, true);
        return;
    }

    // A block shorter than the loop holds each step at most once, and only the grid lines near it
    // can sound in it: a step is never more than one step from its line (every timing setter
    // clamps to that or less). So the candidates are the lines from one step before the block to
    // one after, counted along the timeline and wrapped into the loop: a few per block, however
    // long the groove.
    const double playedSteps = stepsPlayed;
    const double stepsPerSixteenth = 1.0 / stepLength;
    const double lastLine = std::ceil (blockEnd * stepsPerSixteenth) + 1.0;
    double line = std::floor (std::min (position, notesFrom) * stepsPerSixteenth) - 1.0;
    double repetition = std::floor (line / playedSteps);
    int i = std::clamp (static_cast<int> (line - repetition * playedSteps), 0, stepsPlayed - 1);
    for (; line <= lastLine; line += 1.0)
    {
        playStep (i, repetition, false);
        if (++i == stepsPlayed)
        {
            i = 0;
            repetition += 1.0;
        }
    }

    // A step on a line after the last one looked at starts no earlier than a step before its line.
    if (groupedBlocks.empty())
    {
        scratch.quietUntil = std::min (nextStart, lastLine * stepLength);
        scratch.quietUntilKnown = true;
    }
}
