// Pulsekin's audio groove import against aubio's onset detector (Debian's aubio-tools), on the same
// drum loops rendered from recorded drum samples with every hit at a known time, in one run:
// steps found, missed and extra, mean and worst timing error (fractions of a step) and time per
// file, side by side.
//
// aubio only reports onsets, so its onsets are laid on the loop's true grid (which Pulsekin has to
// find for itself): each step takes the first onset within half a step of its line.

#include "library/AudioGrooveExtraction.h"
#include "support/AudioFixtures.h"
#include "support/DrumLoops.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>

namespace
{
struct Row
{
    ExtractionScore score;
    double milliseconds = 0.0;
    bool ran = false;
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
    std::vector<bool> filled;
    std::vector<double> timings;
    for (int s = 0; s < 64; ++s)
    {
        filled.push_back (groove.getStepVelocity (s) > 0.0f);
        timings.push_back (groove.getStepTiming (s));
    }
    row.score = scoreExtraction (loop, filled, timings);
    return row;
}

Row runAubio (const DrumLoop& loop, const juce::File& file)
{
    Row row;
    juce::ChildProcess aubio;
    const auto start = std::chrono::steady_clock::now();
    if (! aubio.start (juce::StringArray { "aubioonset", "-i", file.getFullPathName() }))
        return row;
    const auto output = aubio.readAllProcessOutput();
    aubio.waitForProcessToFinish (60000);
    row.milliseconds = millisecondsSince (start);
    row.ran = aubio.getExitCode() == 0;

    const double stepSeconds = 15.0 / loop.bpm;
    std::vector<bool> filled (64, false);
    std::vector<double> timings (64, 0.0);
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        if (line.trim().isEmpty())
            continue;
        const double position = line.getDoubleValue() / stepSeconds;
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
    std::printf ("  %-9s found %2d  missed %2d  extra %2d  ghosts %2d/%-2d  mean %.3f  worst %.3f  %7.1f ms\n", tool, s.found,
                 s.missed, s.extra, s.ghostsFound, s.ghostsPlayed, s.meanError, s.worstError, row.milliseconds);
}

struct Totals
{
    int found = 0, missed = 0, extra = 0, files = 0;
    double errorSum = 0.0, worst = 0.0, milliseconds = 0.0;

    void add (const Row& row)
    {
        found += row.score.found;
        missed += row.score.missed;
        extra += row.score.extra;
        errorSum += row.score.meanError * row.score.found;
        worst = std::max (worst, row.score.worstError);
        milliseconds += row.milliseconds;
        ++files;
    }

    void print (const char* tool) const
    {
        std::printf ("  %-9s found %3d  missed %2d  extra %2d  mean %.3f  worst %.3f  %7.1f ms per file\n", tool, found, missed,
                     extra, found > 0 ? errorSum / found : 0.0, worst, files > 0 ? milliseconds / files : 0.0);
    }
};
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    if (! drumKitAvailable())
    {
        std::printf ("The drum samples are missing (%s): install Debian's hydrogen-drumkits.\n", drumKitFolder().toRawUTF8());
        return 1;
    }

    const auto folder = juce::File::createTempFile ("pulsekin-onset-comparison");
    folder.createDirectory();
    Totals pulsekin, aubio;
    int index = 0;
    for (const auto& loop : referenceDrumLoops())
    {
        const auto file = writeAudioFile (folder.getChildFile ("loop" + juce::String (++index) + ".wav"), renderDrumLoop (loop), loop.sampleRate);
        std::printf ("%s (%.0f BPM, %.1f kHz)\n", loop.name.toRawUTF8(), loop.bpm, loop.sampleRate / 1000.0);
        const auto ours = runPulsekin (loop, file);
        const auto theirs = runAubio (loop, file);
        print ("Pulsekin", ours);
        print ("aubio", theirs);
        pulsekin.add (ours);
        if (theirs.ran)
            aubio.add (theirs);
    }
    std::printf ("\nAll loops\n");
    pulsekin.print ("Pulsekin");
    aubio.print ("aubio");
    folder.deleteRecursively();
    return 0;
}
