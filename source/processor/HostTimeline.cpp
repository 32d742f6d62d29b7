#include "processor/HostTimeline.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double ticksPerQuarter = 1920.0;

bool usableTempo (double bpm) noexcept
{
    return std::isfinite (bpm) && bpm > 0.0;
}
} // namespace

void HostTimeline::reset() noexcept
{
    wasPlaying = false;
    expectedPpq = 0.0;
    haveReportedPpq = false;
    lastReportedPpq = 0.0;
    heldBpm = defaultTempo;
    heldPlaying = false;
    lastBlockReported = false;
}

double HostTimeline::continuityToleranceQuarters (double bpm, double sampleRate) noexcept
{
    const double quartersPerSecond = bpm / 60.0;
    const double tick = 1.0 / ticksPerQuarter;
    const double millisecond = quartersPerSecond / 1000.0;
    const double sample = sampleRate > 0.0 ? quartersPerSecond / sampleRate : 0.0;
    return 2.0 * std::max ({ tick, millisecond, sample });
}

TimelineBlock HostTimeline::next (const PlayHeadReport& report, int numSamples, double sampleRate) noexcept
{
    TimelineBlock block;
    bool positionGiven = false;
    double reportedPpq = 0.0;

    if (report.present)
    {
        block.bpm = report.hasTempo && usableTempo (report.bpm) ? report.bpm : defaultTempo;
        block.playing = report.isPlaying;
        positionGiven = report.hasPosition && std::isfinite (report.ppqPosition);
        reportedPpq = positionGiven ? report.ppqPosition : 0.0;
        heldBpm = block.bpm;
        heldPlaying = block.playing;
    }
    else if (reporting == Reporting::onChangeOnly)
    {
        block.bpm = heldBpm;
        block.playing = heldPlaying;
    }

    if (! block.playing)
    {
        wasPlaying = false;
        lastBlockReported = report.present;
        haveReportedPpq = positionGiven;
        lastReportedPpq = reportedPpq;
        // Stopped: the host's position, or 0 without one (an LV2 host's silence keeps the last).
        const bool keepsLast = ! report.present && reporting == Reporting::onChangeOnly;
        block.positionSixteenths = (positionGiven ? reportedPpq : (keepsLast ? expectedPpq : 0.0)) * 4.0;
        return block;
    }

    double ppq = reportedPpq;
    if (wasPlaying)
    {
        // A position that repeats the last one stands still. With change-only reporting, a report
        // after blocks without one is news, even when it repeats the old position (a loop back to
        // where the host started); a wrapper that hands the last message over again in every
        // block repeats it in consecutive blocks.
        const bool repeated = haveReportedPpq && reportedPpq == lastReportedPpq
                              && (reporting == Reporting::everyBlock || lastBlockReported);
        const bool standingStill = ! positionGiven || repeated;
        const bool withinRounding = positionGiven
                                    && std::abs (reportedPpq - expectedPpq) <= continuityToleranceQuarters (block.bpm, sampleRate);
        block.continuesLastBlock = standingStill || withinRounding;
        if (block.continuesLastBlock)
            ppq = expectedPpq;
    }

    if (positionGiven)
    {
        haveReportedPpq = true;
        lastReportedPpq = reportedPpq;
    }

    wasPlaying = true;
    lastBlockReported = report.present;
    const double samplesPerQuarter = sampleRate * 60.0 / block.bpm;
    expectedPpq = samplesPerQuarter > 0.0 ? ppq + numSamples / samplesPerQuarter : ppq;
    block.positionSixteenths = ppq * 4.0;
    return block;
}
