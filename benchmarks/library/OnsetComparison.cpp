// Pulsekin's audio groove import against aubio's onset detector (Debian's aubio-tools, its hfc
// method), on the same drum loops rendered from recorded drum samples with every hit at a known
// time, in one run: steps found, missed and extra, mean and worst timing error (fractions of a
// step), steps more than a quarter step off, feels recovered and time per file, side by side.
//
//   pulsekin_onset_comparison                 the project's own reference loops, loop by loop
//   pulsekin_onset_comparison --broad N SEED  N loops drawn from SEED over every installed kit,
//                                             totals per kit and overall (and the loops that fail)
//   pulsekin_onset_comparison --latency       each kit's voices played alone: how late they are timed,
//                                             and the onsets their tails add
//
// aubio only reports onsets, so its onsets are laid on the loop's true grid (which Pulsekin has to
// find for itself): each step takes the first onset within half a step of its line.

#include "library/AudioGrooveExtraction.h"
#include "support/AudioFixtures.h"
#include "support/DrumKits.h"
#include "support/DrumLoops.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <cstdio>

namespace
{
struct Row
{
    ExtractionScore score;
    double milliseconds = 0.0;
    bool ran = false;
    std::vector<bool> filled = std::vector<bool> (64, false);
    std::vector<double> timings = std::vector<double> (64, 0.0);
};

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

Row runPulsekin (const DrumLoop& loop, const juce::File& file)
{
    Row row;
    GrooveTemplate groove;
    const auto start = std::chrono::steady_clock::now();
    row.ran = Pulsekin::extractGrooveFromAudio (file.getFullPathName(), groove, loop.sampleRate, loop.bpm);
    row.milliseconds = millisecondsSince (start);
    for (int s = 0; s < 64; ++s)
    {
        row.filled[static_cast<size_t> (s)] = groove.getStepVelocity (s) > 0.0f;
        row.timings[static_cast<size_t> (s)] = groove.getStepTiming (s);
    }
    row.score = scoreExtraction (loop, row.filled, row.timings);
    return row;
}

// Every step played or found, played timing beside what each tool found.
void printSteps (const DrumLoop& loop, const Row& ours, const Row& theirs)
{
    const auto expected = expectedSteps (loop);
    for (size_t s = 0; s < 64; ++s)
        if (expected[s].sounds || ours.filled[s] || theirs.filled[s])
            std::printf ("    step %2d  played %s %+.3f  found %s %+.3f  aubio %s %+.3f%s\n", (int) s,
                         expected[s].sounds ? (expected[s].ghost ? "ghost" : "yes  ") : "no   ", expected[s].timing,
                         ours.filled[s] ? "yes" : "no ", ours.timings[s], theirs.filled[s] ? "yes" : "no ", theirs.timings[s],
                         expected[s].hat ? "  hat" : "");
}

Row runAubio (const DrumLoop& loop, const juce::File& file)
{
    Row row;
    juce::ChildProcess aubio;
    const auto start = std::chrono::steady_clock::now();
    if (! aubio.start (juce::StringArray { "aubioonset", "-O", "hfc", "-i", file.getFullPathName() }))
        return row;
    const auto output = aubio.readAllProcessOutput();
    aubio.waitForProcessToFinish (60000);
    row.milliseconds = millisecondsSince (start);
    row.ran = aubio.getExitCode() == 0;

    const double stepSeconds = 15.0 / loop.bpm;
    auto& filled = row.filled;
    auto& timings = row.timings;
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        if (line.trim().isEmpty())
            continue;
        // aubio is handed the loop's own grid; Pulsekin has to find it.
        const double position = line.getDoubleValue() / stepSeconds - loop.gridOffset;
        const auto step = static_cast<int> (std::lround (position));
        if (step < 0 || step >= 64 || filled[static_cast<size_t> (step)])
            continue;
        filled[static_cast<size_t> (step)] = true;
        timings[static_cast<size_t> (step)] = position - step;
    }
    row.score = scoreExtraction (loop, filled, timings);
    return row;
}

void print (const char* tool, const Row& row)
{
    if (! row.ran)
    {
        std::printf ("  %-9s did not run\n", tool);
        return;
    }
    const auto& s = row.score;
    std::printf ("  %-9s found %2d  missed %2d  extra %2d  far %2d  ghosts %2d/%-2d  mean %.3f  worst %.3f  swing %.3f of %.3f  %7.1f ms\n",
                 tool, s.found, s.missed, s.extra, s.far, s.ghostsFound, s.ghostsPlayed, s.meanError, s.worstError, s.swingFound,
                 s.swingPlayed, row.milliseconds);
}

struct Totals
{
    int found = 0, missed = 0, extra = 0, far = 0, files = 0, feels = 0, feelsRecovered = 0;
    double errorSum = 0.0, worst = 0.0, milliseconds = 0.0;

    void add (const Row& row)
    {
        found += row.score.found;
        missed += row.score.missed;
        extra += row.score.extra;
        far += row.score.far;
        errorSum += row.score.meanError * row.score.found;
        worst = std::max (worst, row.score.worstError);
        milliseconds += row.milliseconds;
        if (row.score.swungHats > 0 && std::abs (row.score.swingPlayed) > 0.005)
        {
            ++feels;
            feelsRecovered += row.score.feelRecovered() ? 1 : 0;
        }
        ++files;
    }

    void print (const char* tool) const
    {
        std::printf ("  %-9s found %4d  missed %3d  extra %3d  far %3d  mean %.3f  worst %.3f  feel %3d of %3d  %7.1f ms per file\n",
                     tool, found, missed, extra, far, found > 0 ? errorSum / found : 0.0, worst, feelsRecovered, feels,
                     files > 0 ? milliseconds / files : 0.0);
    }
};

bool failsTargets (const Row& row)
{
    const auto& s = row.score;
    return s.extra > 0 || s.far > 0 || s.worstError > 0.10 || s.missed > 0 || ! s.feelRecovered();
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    if (! drumKitAvailable())
    {
        std::printf ("The drum samples are missing (%s): install Debian's hydrogen-drumkits.\n", drumKitFolder().toRawUTF8());
        return 1;
    }

    if (argc >= 2 && juce::String (argv[1]) == "--latency")
    {
        std::printf ("Each voice alone, four hits: ms after each hit reaches a tenth of its peak, and onsets its tails add\n");
        std::printf ("%-26s %14s %14s %14s %14s\n", "kit", "kick", "snare", "hat", "open hat");
        int extra = 0;
        for (const auto& kit : installedDrumKits())
        {
            std::printf ("%-26s", kit.name.toRawUTF8());
            for (const auto voice : { DrumVoice::kick, DrumVoice::snare, DrumVoice::closedHat, DrumVoice::openHat })
            {
                const auto hits = detectIsolatedHits (kit, voice);
                std::printf (" %+8.2f  +%-3d", hits.latencyMs, hits.extraOnsets);
                extra += hits.extraOnsets;
            }
            std::printf ("\n");
        }
        std::printf ("onsets added by tails: %d\n", extra);
        return 0;
    }

    const bool broad = argc >= 2 && juce::String (argv[1]) == "--broad";
    const int count = broad && argc >= 3 ? juce::String (argv[2]).getIntValue() : 0;
    const auto seed = broad && argc >= 4 ? static_cast<std::uint32_t> (juce::String (argv[3]).getLargeIntValue()) : 2026u;
    const auto loops = broad ? randomDrumLoops (count, seed) : referenceDrumLoops();

    const auto folder = juce::File::createTempFile ("pulsekin-onset-comparison");
    folder.createDirectory();
    std::map<juce::String, std::pair<Totals, Totals>> perKit;
    Totals pulsekin, aubio;
    // PULSEKIN_ONLY_LOOPS=text: only the loops whose name holds it, their files kept for listening.
    const auto* only = std::getenv ("PULSEKIN_ONLY_LOOPS");
    int index = 0;
    for (const auto& loop : loops)
    {
        ++index;
        if (only != nullptr && ! loop.name.contains (only))
            continue;
        const auto file = writeAudioFile (folder.getChildFile ("loop" + juce::String (index) + ".wav"), renderDrumLoop (loop), loop.sampleRate);
        const auto ours = runPulsekin (loop, file);
        const auto theirs = runAubio (loop, file);
        if (only == nullptr)
            file.deleteFile();
        else
            std::printf ("%s\n", file.getFullPathName().toRawUTF8());
        const auto* show = std::getenv ("PULSEKIN_SHOW_STEPS");
        if (! broad || failsTargets (ours) || (show != nullptr && juce::String (show) == "all"))
        {
            std::printf ("%s (%.0f BPM, %.1f kHz)\n", loop.name.toRawUTF8(), loop.bpm, loop.sampleRate / 1000.0);
            print ("Pulsekin", ours);
            print ("aubio", theirs);
            // PULSEKIN_SHOW_STEPS=1: step by step for the loops that miss a target; =all: for every loop.
            if (show != nullptr)
                printSteps (loop, ours, theirs);
        }
        pulsekin.add (ours);
        perKit[loop.kit.name].first.add (ours);
        if (theirs.ran)
        {
            aubio.add (theirs);
            perKit[loop.kit.name].second.add (theirs);
        }
    }
    if (broad)
        for (const auto& [kit, totals] : perKit)
        {
            std::printf ("\n%s (%d loops)\n", kit.toRawUTF8(), totals.first.files);
            totals.first.print ("Pulsekin");
            totals.second.print ("aubio");
        }
    std::printf ("\nAll %d loops\n", pulsekin.files);
    pulsekin.print ("Pulsekin");
    aubio.print ("aubio");
    if (only == nullptr)
        folder.deleteRecursively();
    return 0;
}
