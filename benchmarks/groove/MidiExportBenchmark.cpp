#include "processor/TactwrightAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// The whole export path of a 4-bar groove: sequence, file layout, atomic write.
void exportFourBarGrooveToFile (benchmark::State& state)
{
    TactwrightAudioProcessor processor;
    const juce::TemporaryFile target (".mid");
    for (auto _ : state)
        benchmark::DoNotOptimize (processor.exportMidiToFile (target.getFile()));
}
} // namespace

BENCHMARK (exportFourBarGrooveToFile)->Unit (benchmark::kMicrosecond);
