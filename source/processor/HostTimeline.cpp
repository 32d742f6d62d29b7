#include "processor/HostTimeline.h"

#include "groove/ExactComparison.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr double ticksPerQuarter = 1920.0;

bool usableTempo (double bpm) noexcept
{
    return std::isfinite (bpm) && bpm > 0.0;
}

bool sameTempo (double a, double b) noexcept
{
    return std::abs (a - b) <= 1.0e-9 * std::max (1.0, std::abs (b));
}

double samplesPerQuarter (double bpm, double sampleRate) noexcept
{
    return sampleRate * 60.0 / bpm;
}
} // namespace

void HostTimeline::reset() noexcept
{
    const auto kept = reporting;
    *this = HostTimeline {};
    reporting = kept;
}

double HostTimeline::continuityToleranceQuarters (double bpm, double sampleRate) noexcept
{
    const double quartersPerSecond = bpm / 60.0;
    const double tick = 1.0 / ticksPerQuarter;
    const double millisecond = quartersPerSecond / 1000.0;
    const double sample = sampleRate > 0.0 ? quartersPerSecond / sampleRate : 0.0;
    return 2.0 * std::max ({ tick, millisecond, sample });
}

const HostTimeline::TempoFigures& HostTimeline::figuresFor (double bpm, double sampleRate) noexcept
{
    if (! Pulsekin::exactlyEqual (bpm, figures.bpm) || ! Pulsekin::exactlyEqual (sampleRate, figures.sampleRate))
    {
        const double perQuarter = samplesPerQuarter (bpm, sampleRate);
        figures = { bpm, sampleRate, perQuarter, perQuarter > 0.0 ? 1.0 / perQuarter : 0.0,
                    continuityToleranceQuarters (bpm, sampleRate) };
    }
    return figures;
}

double HostTimeline::positionFromFrame (const PlayHeadReport& report, double bpm, double sampleRate) const noexcept
{
    const double perQuarter = samplesPerQuarter (bpm, sampleRate);
    if (! (perQuarter > 0.0))
        return 0.0;
    const double fromStart = (double) report.frame / perQuarter; // right when the tempo never changed
    const double fromAnchor = haveFrames && sameTempo (anchorBpm, bpm)
                                  ? anchorPpq + (double) (report.frame - anchorFrame) / perQuarter
                                  : fromStart;
    if (! report.hasBar || ! (report.quartersPerBar > 0.0) || report.frame < 0)
        return fromAnchor; // before the song's start (a pre-roll) the bar says nothing

    // The bar the host names bounds the guess (a jump across a tempo change, measured at one tempo).
    const double barStart = (double) report.barCount * report.quartersPerBar;
    const double slack = continuityToleranceQuarters (bpm, sampleRate);
    const auto inBar = [&] (double ppq) { return ppq >= barStart - slack && ppq < barStart + report.quartersPerBar + slack; };
    if (inBar (fromAnchor))
        return fromAnchor;
    if (inBar (fromStart))
        return fromStart;
    return barStart;
}

// A host that gives no beat cannot say where in the last block the tempo changed. Tempo changes sit
// on beats in practice, so the change is placed on the last beat line inside that block; without
// one, the block played at the old tempo to its end.
double HostTimeline::continuationAfterTempoChange (double newBpm) const noexcept
{
    const double beat = lastQuartersPerBeat > 0.0 ? lastQuartersPerBeat : 1.0;
    const double line = std::ceil (expectedPpq / beat - 1.0) * beat;
    if (line > lastBlockPpq + 1.0e-9 && line < expectedPpq)
        return line + (expectedPpq - line) * newBpm / lastBlockBpm;
    return expectedPpq;
}

TimelineBlock HostTimeline::next (const PlayHeadReport& report, int numSamples, double sampleRate) noexcept
{
    TimelineBlock block;
    bool positionGiven = false;
    double reportedPpq = 0.0;
    const bool frameGiven = report.present && report.hasFrame && ! (report.hasPosition && std::isfinite (report.ppqPosition));

    if (report.present)
    {
        block.bpm = report.hasTempo && usableTempo (report.bpm) ? report.bpm : defaultTempo;
        block.playing = report.isPlaying;
        positionGiven = report.hasPosition && std::isfinite (report.ppqPosition);
        reportedPpq = positionGiven ? report.ppqPosition : 0.0;
        heldBpm = block.bpm;
        heldPlaying = block.playing;
        if (report.quartersPerBeat > 0.0)
            lastQuartersPerBeat = report.quartersPerBeat;
    }
    else if (reporting == Reporting::onChangeOnly)
    {
        block.bpm = heldBpm;
        block.playing = heldPlaying;
    }

    if (! block.playing && frameGiven)
    {
        block.preRolling = haveStoppedFrame && report.frame == stoppedFrame + stoppedSamples;
        haveStoppedFrame = true;
        stoppedFrame = report.frame;
        stoppedSamples = numSamples;
    }
    else if (block.playing)
    {
        haveStoppedFrame = false;
    }

    if (! block.playing && ! block.preRolling)
    {
        wasPlaying = false;
        lastBlockReported = report.present;
        haveReportedPpq = positionGiven;
        lastReportedPpq = reportedPpq;
        // Stopped: the host's position, or 0 without one (an LV2 host's silence keeps the last).
        const bool keepsLast = ! report.present && reporting == Reporting::onChangeOnly;
        double ppq = positionGiven ? reportedPpq : (keepsLast ? expectedPpq : 0.0);
        if (frameGiven)
        {
            ppq = positionFromFrame (report, block.bpm, sampleRate);
            expectedPpq = ppq;
        }
        block.positionSixteenths = block.notesFromSixteenths = ppq * 4.0;
        return block;
    }

    double ppq = reportedPpq;
    double notesFrom = ppq;
    const bool tempoChanged = wasPlaying && ! sameTempo (block.bpm, lastBlockBpm);

    if (frameGiven)
    {
        // A wrapper may hand the last message over again in every block: the same frame, standing still.
        const bool repeated = wasPlaying && haveFrames && lastBlockReported && report.frame == lastReportedFrame;
        const bool framesContinue = wasPlaying && haveFrames && (repeated || std::abs (report.frame - expectedFrame) <= 1);
        block.continuesLastBlock = framesContinue;
        if (framesContinue)
        {
            ppq = tempoChanged ? continuationAfterTempoChange (block.bpm) : expectedPpq;
            notesFrom = expectedPpq;
        }
        else
        {
            ppq = notesFrom = positionFromFrame (report, block.bpm, sampleRate);
        }
        if (! repeated)
            expectedFrame = report.frame;
        lastReportedFrame = report.frame;
        haveFrames = true;
    }
    else if (wasPlaying)
    {
        // A position that repeats the last one stands still. With change-only reporting, a report
        // after blocks without one is news, even when it repeats the old position (a loop back to
        // where the host started); a wrapper that hands the last message over again in every
        // block repeats it in consecutive blocks.
        const bool repeated = haveReportedPpq && std::abs (reportedPpq - lastReportedPpq) <= 0.0
                              && (reporting == Reporting::everyBlock || lastBlockReported);
        const bool standingStill = ! positionGiven || repeated;
        const auto& tempo = figuresFor (block.bpm, sampleRate);
        const double tolerance = tempo.tolerance;
        const bool withinRounding = positionGiven && std::abs (reportedPpq - expectedPpq) <= tolerance;
        // The tempo changed somewhere inside the last block: the host's position lies between our
        // continuations at the old and at the new tempo, and the host knows where.
        const double atNewTempo = lastBlockPpq + lastBlockSamples / tempo.samplesPerQuarter;
        const bool tempoChangedInside = tempoChanged && positionGiven && ! standingStill
                                        && reportedPpq >= std::min (expectedPpq, atNewTempo) - tolerance
                                        && reportedPpq <= std::max (expectedPpq, atNewTempo) + tolerance;
        block.continuesLastBlock = standingStill || withinRounding || tempoChangedInside;
        if (tempoChangedInside)
            notesFrom = expectedPpq;
        else if (block.continuesLastBlock)
            ppq = notesFrom = expectedPpq;
    }

    if (positionGiven)
    {
        haveReportedPpq = true;
        lastReportedPpq = reportedPpq;
    }

    wasPlaying = true;
    lastBlockReported = report.present;
    lastBlockPpq = ppq;
    lastBlockSamples = numSamples;
    lastBlockBpm = block.bpm;
    expectedPpq = ppq + numSamples * figuresFor (block.bpm, sampleRate).quartersPerSample;
    if (haveFrames)
    {
        anchorFrame = expectedFrame;
        anchorPpq = ppq;
        anchorBpm = block.bpm;
        expectedFrame += numSamples;
    }
    block.positionSixteenths = ppq * 4.0;
    block.notesFromSixteenths = notesFrom * 4.0;
    return block;
}
