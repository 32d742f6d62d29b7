// The preset browser must feel instant: opening it over the whole library, and one keystroke of
// search over the 92 velocity patterns (both well under one 60 Hz frame, 16.7 ms).

#include "components/PresetBrowserOverlay.h"
#include "components/PresetBrowserProviders.h"
#include "processor/TactwrightAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void openBrowserOverLibrary (benchmark::State& state)
{
    TactwrightAudioProcessor processor;
    juce::Component parent;
    parent.setBounds (0, 0, 1200, 700);
    for (auto _ : state)
    {
        // Each iteration builds a fresh overlay over the whole template library.
        auto* overlay = PresetBrowserOverlay::show (&parent, std::make_unique<TemplatePresetProvider> (&processor, "Groove A", "Load"), {});
        benchmark::DoNotOptimize (overlay);
        // Closing happens with the timer paused, so only opening is measured.
        state.PauseTiming();
        PresetBrowserOverlay::closeIn (parent);
        state.ResumeTiming();
    }
    state.counters["entries"] = processor.getAvailableTemplates().size();
}

void searchKeystrokeOverVelocityPatterns (benchmark::State& state)
{
    TactwrightAudioProcessor processor;
    juce::Component parent;
    parent.setBounds (0, 0, 1200, 700);
    // The overlay is shown once, outside the loop, so each iteration times only the search.
    auto* overlay = PresetBrowserOverlay::show (&parent, std::make_unique<VelocityPatternProvider> (&processor), {});
    // Typing grows the text from one to four letters and then deleting shrinks it, and i++ % 6
    // repeats the cycle, so both kinds of keystroke are measured.
    const juce::String texts[] = { "k", "ki", "kic", "kick", "kic", "ki" };
    int i = 0;
    for (auto _ : state)
    {
        overlay->applySearchText (texts[i++ % 6]);
    }
    state.counters["patterns"] = overlay->getCategoryCount (0);
    // The overlay is closed only after the loop and the counter read, because the loop and the
    // counter both use its pointer.
    PresetBrowserOverlay::closeIn (parent);
}
} // namespace

BENCHMARK (openBrowserOverLibrary)->Unit (benchmark::kMillisecond);
BENCHMARK (searchKeystrokeOverVelocityPatterns)->Unit (benchmark::kMillisecond);
