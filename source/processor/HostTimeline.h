#pragma once

#include <cstdint>

// What a play head said for one processing block. Hosts differ in what they fill in, so every
// field may be missing.
struct PlayHeadReport
{
    bool present = false; // the play head answered for this block
    bool hasTempo = false;
    double bpm = 0.0;
    bool hasPosition = false;
    double ppqPosition = 0.0; // quarter notes
    bool isPlaying = false;
    bool hasFrame = false;
    std::int64_t frame = 0; // the host's sample position
    bool hasBar = false;
    std::int64_t barCount = 0;       // bars before the current one
    double quartersPerBar = 4.0;     // from the time signature, when the host gives one
    double quartersPerBeat = 1.0;    // the time signature's beat unit, in quarter notes
};

// The timeline one block is played on.
struct TimelineBlock
{
    double bpm = 120.0;
    double positionSixteenths = 0.0; // where the block's first sample is
    // Where this block's notes begin: the end of the last block when the host's position, after a
    // tempo change inside that block, differs a little from our continuation (no step is then
    // played twice or skipped); otherwise the position itself.
    double notesFromSixteenths = 0.0;
    bool playing = false;
    bool continuesLastBlock = false; // false after a start, a seek, a loop or any other jump
    // Stopped by the host's word, but its sample position runs on block by block: the pre-roll
    // before a start, in which a host that compensates latency already feeds the track.
    bool preRolling = false;
};

// Turns play-head reports into the timeline playback uses. Audio thread only; no allocation.
//
// Hosts hand over positions rounded to their own units (Ardour: ticks of 1/1920 beat; others whole
// samples or milliseconds), so a block rarely starts exactly where the last one ended. A report
// within the continuity tolerance of our own continuation is the same timeline, and the exact
// continuation is kept: blocks then tile the timeline with no gap and no overlap, so every step
// occurrence falls in exactly one block and carried note-offs stay valid. A larger difference is a
// jump (seek, loop), unless the tempo changed: a report between the continuations at the old and
// the new tempo is the tempo changing inside the last block, and is taken as it is.
//
// A host that plays without moving its position (LV2 hosts between their position messages) or
// without giving one is advanced by the block. An LV2 host that gives its sample position and bar
// but no beat (Ardour) is followed by its sample position: a position that continues the last is
// our continuation, a jump is measured from the last place we knew at the current tempo. Such a
// host's pre-roll (stopped, but the sample position running on) is followed as playing, and told
// apart as `preRolling`.
class HostTimeline
{
public:
    enum class Reporting
    {
        everyBlock,  // VST3, Standalone: a missing report means no transport
        onChangeOnly // LV2: a block without a report goes on as the last report said
    };

    void setReporting (Reporting newReporting) noexcept { reporting = newReporting; }
    void reset() noexcept;

    TimelineBlock next (const PlayHeadReport& report, int numSamples, double sampleRate) noexcept;

    // The largest difference, in quarter notes, still taken for the host's own rounding: two of
    // the coarsest unit hosts round to (a 1/1920-beat tick, a millisecond, a sample), since the
    // start of our continuation and the report compared with it may each be off by up to one unit
    // when the host truncates.
    static double continuityToleranceQuarters (double bpm, double sampleRate) noexcept;

    static constexpr double defaultTempo = 120.0;

private:
    // The tempo's figures, worked out once while tempo and rate stay (every block needs them).
    struct TempoFigures
    {
        double bpm = -1.0, sampleRate = -1.0;
        double samplesPerQuarter = 0.0, quartersPerSample = 0.0, tolerance = 0.0;
    };
    const TempoFigures& figuresFor (double bpm, double sampleRate) noexcept;

    // A position in quarter notes for a report that has a sample position but no beat.
    double positionFromFrame (const PlayHeadReport& report, double bpm, double sampleRate) const noexcept;
    double continuationAfterTempoChange (double newBpm) const noexcept;

    Reporting reporting = Reporting::everyBlock;
    bool wasPlaying = false;
    double expectedPpq = 0.0;   // where the next block starts if nothing jumps
    double lastBlockPpq = 0.0;  // where the last block started
    int lastBlockSamples = 0;
    double lastBlockBpm = defaultTempo;
    double lastQuartersPerBeat = 1.0;
    bool haveReportedPpq = false;
    double lastReportedPpq = 0.0;
    double heldBpm = defaultTempo;
    bool heldPlaying = false;
    bool lastBlockReported = false;

    // Sample positions: where the next block starts if nothing jumps, and the last place whose
    // quarter-note position we knew.
    bool haveFrames = false;
    std::int64_t expectedFrame = 0;
    std::int64_t lastReportedFrame = 0;
    bool haveStoppedFrame = false;
    std::int64_t stoppedFrame = 0;
    int stoppedSamples = 0;
    std::int64_t anchorFrame = 0;
    double anchorPpq = 0.0;
    double anchorBpm = defaultTempo;
    TempoFigures figures;
};
