// The step grid's costs: a full paint at 64 and 256 steps and with four grouped blocks of 128
// subdivisions, and what a playhead step repaints (which must be the ruler, not the grid).

#include "components/GrooveEditor.h"
#include "processor/TactwrightAudioProcessor.h"
#include "support/RepaintRecorder.h"

#include <benchmark/benchmark.h>

namespace
{
struct PaintedGrid
{
    explicit PaintedGrid (int division)
    {
        processor.prepareToPlay (48000.0, 512);
        // Division 3 skips setTimingParadigm, so the 64-step case runs on whatever paradigm the
        // processor starts with.
        if (division != 3)
            processor.setTimingParadigm (division);
        auto& engine = *processor.getLiveGrooveEditor();
        const int total = engine.getStepsPerBar() * engine.getNumBars();
        for (int s = 0; s < total; ++s)
            engine.editStepWithUndo (s, 0.3f + 0.1f * (float) (s % 7), s % 3 == 1 ? 0.2f : 0.0f);
        engine.commitEdit();
        // The editor is built only after commitEdit, so it opens on the finished groove.
        grid = std::make_unique<GrooveEditor> (processor);
        // These bounds match the image size, so the whole component lands in the image.
        grid->setBounds (0, 0, 1140, 325);
        grid->setVisible (true);
    }

    TactwrightAudioProcessor processor;
    std::unique_ptr<GrooveEditor> grid;
    juce::Image image { juce::Image::ARGB, 1140, 325, true };
};

void paintGrid (benchmark::State& state, PaintedGrid& painted)
{
    for (auto _ : state)
    {
        // Each iteration paints over the same image, so no image allocation is timed.
        juce::Graphics g (painted.image);
        painted.grid->paintEntireComponent (g, true);
    }
    state.counters["steps"] = painted.grid->getTotalSteps();
}

void gridPaint64Steps (benchmark::State& state)
{
    PaintedGrid painted (3);
    paintGrid (state, painted);
}

void gridPaint256Steps (benchmark::State& state)
{
    PaintedGrid painted (5); // 1/64 notes: 64 per bar
    paintGrid (state, painted);
}

void gridPaintFourBlocksOf128 (benchmark::State& state)
{
    PaintedGrid painted (3);
    auto& engine = *painted.processor.getLiveGrooveEditor();
    // There is one block per 16 steps, each grouping eight consecutive steps; for example, start
    // 16 groups steps 16 to 23.
    for (const int start : { 0, 16, 32, 48 })
    {
        const int id = engine.createGroupedBlock ({ start, start + 1, start + 2, start + 3, start + 4, start + 5, start + 6, start + 7 });
        engine.updateGroupedBlock (id, 128, 0.3f, 0.0f, -1.0f);
    }
    paintGrid (state, painted);
}

// One playhead step per iteration; reports the pixels it asked to repaint against the grid's.
void playheadStepRepaint (benchmark::State& state)
{
    PaintedGrid painted (3);
    RepaintRecorder recorder (*painted.grid);
    double position = 0.0;
    juce::int64 pixels = 0;
    for (auto _ : state)
    {
        // Clearing before each step counts only the repaint requests that this single position
        // change makes.
        recorder.clear();
        // Adding 1.0 each iteration makes every call report a new position, so no call is skipped
        // as unchanged.
        position += 1.0;
        painted.grid->updatePlaybackPosition (position, true);
        pixels += recorder.repaintedPixels();
    }
    state.counters["repaintedPixelsPerStep"] = (double) pixels / (double) state.iterations();
    // The grid's full area, 370,500 pixels, sits beside the per-step figure for comparison.
    state.counters["gridPixels"] = 1140.0 * 325.0;
}
} // namespace

BENCHMARK (gridPaint64Steps)->Unit (benchmark::kMillisecond);
BENCHMARK (gridPaint256Steps)->Unit (benchmark::kMillisecond);
BENCHMARK (gridPaintFourBlocksOf128)->Unit (benchmark::kMillisecond);
BENCHMARK (playheadStepRepaint)->Unit (benchmark::kMicrosecond);
