// The window's costs: opening it, one full paint of the main panel at its native size, and one
// 33 ms timer tick while the transport plays (which must not repaint the whole window).

#include "editor/TactwrightEditor.h"
#include "processor/TactwrightAudioProcessor.h"

#include "support/RepaintRecorder.h"

#include <benchmark/benchmark.h>

namespace
{
void openEditorWindow (benchmark::State& state)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        benchmark::DoNotOptimize (editor.get());
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}

void paintMainPanel (benchmark::State& state)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::unique_ptr<TactwrightEditor> editor (dynamic_cast<TactwrightEditor*> (processor.createEditorIfNeeded()));
    auto* panel = editor->getMainPanel();
    juce::Image image (juce::Image::ARGB, 1200, 700, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        panel->paintEntireComponent (g, true);
    }
}

// A tick pulls the engine's values into the knobs; unchanged values repaint nothing.
void timerTickWhilePlaying (benchmark::State& state)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::unique_ptr<TactwrightEditor> editor (dynamic_cast<TactwrightEditor*> (processor.createEditorIfNeeded()));
    auto* panel = editor->getMainPanel();
    RepaintRecorder recorder (*panel);
    for (auto _ : state)
        panel->updateParameterControls();
    state.counters["repaintedPixelsPerTick"] = (double) recorder.repaintedPixels() / (double) state.iterations();
}

// A tick after the engine's swing changed: the swing knob and the grid repaint, nothing else.
void timerTickAfterSwingChange (benchmark::State& state)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::unique_ptr<TactwrightEditor> editor (dynamic_cast<TactwrightEditor*> (processor.createEditorIfNeeded()));
    auto* panel = editor->getMainPanel();
    RepaintRecorder recorder (*panel);
    juce::int64 pixels = 0;
    float swing = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        swing = swing > 0.5f ? 0.0f : swing + 0.1f;
        processor.getLiveGrooveEditor()->setSwingAmount (swing);
        recorder.clear();
        state.ResumeTiming();
        panel->updateParameterControls();
        pixels += recorder.repaintedPixels();
    }
    state.counters["repaintedPixelsPerTick"] = (double) pixels / (double) state.iterations();
    state.counters["windowPixels"] = 1200.0 * 700.0;
}
} // namespace

BENCHMARK (openEditorWindow)->Unit (benchmark::kMillisecond);
BENCHMARK (paintMainPanel)->Unit (benchmark::kMillisecond);
BENCHMARK (timerTickWhilePlaying)->Unit (benchmark::kMicrosecond);
BENCHMARK (timerTickAfterSwingChange)->Unit (benchmark::kMicrosecond);
