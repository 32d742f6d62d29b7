// pulsekin-groove's batch speed, in files per second: apply over 1,000 one-bar clips and extract
// over 100 four-bar audio loops (the subcommands themselves, without process start-up).

#include "Commands.h"
#include "support/AudioFixtures.h"
#include "support/MidiFixtures.h"

#include <benchmark/benchmark.h>


namespace
{
// Deleting and recreating the folder means each benchmark starts from an empty folder, with no
// files left by an earlier run.
juce::File scratchFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("pulsekin-cli-bench").getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

void applyToOneThousandClips (benchmark::State& state)
{
    const auto folder = scratchFolder ("clips");
    GrooveCli::ApplyOptions options;
    options.groove = "Swing67";
    options.timing = 70.0;
    options.outDir = folder.getChildFile ("out").getFullPathName().toStdString();
    FixtureTrack bar;
    for (int step = 0; step < 16; ++step)
        bar.push_back ({ step * 120 + (step % 3) * 7, 90 - step, 36 + step % 4, 10, 60 });
    // All 1,000 input files are written before the timed loop, so their creation is not measured.
    for (int i = 0; i < 1000; ++i)
        options.inputs.push_back (writeMidiFile (folder.getChildFile ("clip" + juce::String (i) + ".mid"), 480, { bar })
                                      .getFullPathName().toStdString());

    for (auto _ : state)
        benchmark::DoNotOptimize (GrooveCli::runApply (options));
    // kIsRate divides by elapsed time, so 1,000 files per iteration times the iteration count
    // gives files per second.
    state.counters["filesPerSecond"] = benchmark::Counter (1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}

void extractFromOneHundredLoops (benchmark::State& state)
{
    const auto folder = scratchFolder ("loops");
    // At 120 BPM a bar lasts 2 s, so the 4 * 88200 samples at 44.1 kHz hold exactly the four bars
    // (8 s).
    const auto audio = renderHits (sixteenthHits (120.0, 44100.0, 4), 4 * 88200, 1, 44100.0);
    for (int i = 0; i < 100; ++i)
        writeAudioFile (folder.getChildFile ("loop" + juce::String (i) + ".wav"), audio, 44100.0);
    GrooveCli::ExtractOptions options;
    // The folder itself is the only input, not the 100 file paths.
    options.inputs = { folder.getFullPathName().toStdString() };
    options.dryRun = true;

    for (auto _ : state)
        benchmark::DoNotOptimize (GrooveCli::runExtract (options));
    state.counters["filesPerSecond"] = benchmark::Counter (100.0 * state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

// Wall-clock time counts the file I/O. The fixed two iterations keep a 1,000-file pass from
// repeating many times.
BENCHMARK (applyToOneThousandClips)->Unit (benchmark::kMillisecond)->Iterations (2)->UseRealTime();
BENCHMARK (extractFromOneHundredLoops)->Unit (benchmark::kMillisecond)->Iterations (2)->UseRealTime();
