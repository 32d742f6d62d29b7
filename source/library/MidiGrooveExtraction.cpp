/*
 * Converts a parsed MIDI file into a fixed 16-step, 4-bar groove. Note-ons from all tracks are
 * collected with their tick stamps and velocities and sorted by time. Each one is then snapped to
 * the nearest sixteenth and writes its velocity and signed offset into that step. The grid is
 * cleared under the groove's lock before any step is written, and the unmodulated timings are
 * saved last.
 */
#include "library/MidiGrooveExtraction.h"

#include "diagnostics/DiagnosticLog.h"
#include "groove/MidiFileReading.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int gridSteps = 64;

struct GridNote
{
    double tick;
    int velocity;
};
} // namespace

bool extractTimingFromMidi (const juce::MidiFile& midiFile, GrooveTemplate& groove, double sampleRate, double bpm)
{
    // getTimeFormat is positive for ticks per quarter note and negative for SMPTE timing, so such
    // files are refused before the groove is touched.
    const int ppqn = midiFile.getTimeFormat();
    if (ppqn <= 0)
    {
        Pulsekin::logLine ("ERROR: MIDI file is not timed in ticks per quarter note");
        return false;
    }

    std::vector<GridNote> notes;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* holder : *midiFile.getTrack (t))
            if (Pulsekin::isSoundingNoteOn (holder->message))
                notes.push_back ({ holder->message.getTimeStamp(), holder->message.getVelocity() });

    if (notes.empty())
    {
        Pulsekin::logLine ("ERROR: No notes found!");
        return false;
    }

    // Stable, so among notes sharing a time stamp the one later in the file wins its step.
    std::stable_sort (notes.begin(), notes.end(), [] (const GridNote& a, const GridNote& b) { return a.tick < b.tick; });

    Pulsekin::logFormatted ("Extracting groove from %d notes (PPQN %d, reported at %.1f Hz, %.1f BPM)\n",
                 static_cast<int> (notes.size()), ppqn, sampleRate, bpm);

    // Ticks per whole note times one sixteenth, i.e. ppqn / 4: at PPQN 96 one step is 24 ticks.
    const double ticksPerSixteenth = ppqn * 4.0 * 0.0625;

    // Held until the function returns, so every setter below runs under the groove's own lock.
    const GrooveLock::ScopedLockType l (groove.getLock());
    groove.setNumSteps (16);
    groove.setNumBars (4);
    groove.setActiveStepCount (std::min (groove.getTotalSteps(), gridSteps));
    for (int step = 0; step < gridSteps; ++step)
        groove.setStep (step, 0.0f, 0.0f);

    for (const auto& note : notes)
    {
        // Example at 24 ticks per step: tick 30 gives 1.25 and rounds to step 1; tick 36 gives 1.5
        // and rounds to step 2.
        const double nearest = std::round (note.tick / ticksPerSixteenth); // halves away from zero
        // Notes from step 64 on, past the fourth bar, are dropped.
        if (nearest < 0.0 || nearest >= gridSteps)
            continue;
        const int step = static_cast<int> (nearest);
        // Signed offset from the grid line in steps: tick 30 on step 1 gives (30 - 24) / 24 =
        // +0.25, tick 36 on step 2 gives -0.5.
        const double fraction = (note.tick - step * ticksPerSixteenth) / ticksPerSixteenth;
        // Velocity 100 becomes about 0.787; a later note landing on the same step overwrites both
        // its velocity and its timing.
        groove.setStepVelocity (step, juce::jlimit (0.0f, 1.0f, static_cast<float> (note.velocity) / 127.0f));
        groove.setStepTiming (step, static_cast<float> (juce::jlimit (-0.5, 0.5, fraction)));
    }

    groove.saveUnmodulatedTimings();
    return true;
}
