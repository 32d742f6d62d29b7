/*
 * Holds the figures of one step or one grouped block, worked out when a setter runs, and turns
 * them into the text lines that paint draws and getLines returns. A velocity of -1 marks block
 * mode. In block mode velocity127, timingMs and timingSamples hold the step count, the end step
 * and the subdivisions. setStepInfo also shows the component; setBlockInfo leaves its visibility
 * as it is.
 */
#include "components/DragTooltipComponent.h"

#include "components/Palette.h"

#include <algorithm>
#include <cmath>

DragTooltipComponent::DragTooltipComponent()
{
    setSize (220, 58);
    setVisible (false);
    setAlwaysOnTop (true);
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

void DragTooltipComponent::setStepInfo (int step, float newVelocity, float newTiming, double sampleRate, double bpm, int stepsPerBar)
{
    // At least one step per bar, so the division and remainder below never divide by zero;
    // sixteenthsPerStep is 1 on a 16-step bar and about 1.33 on a 12-step bar.
    stepsPerBar = std::max (1, stepsPerBar);
    const double sixteenthsPerStep = 16.0 / stepsPerBar;
    stepIndex = step;
    // Bar and step are 1-based: step index 17 of a 16-step bar is bar 2, step 2.
    bar = step / stepsPerBar + 1;
    stepInBar = step % stepsPerBar + 1;
    velocity = newVelocity;
    timing = newTiming;
    // Truncated, not rounded: velocity 0.5 gives 63.
    velocity127 = (int) (newVelocity * 127.0f);
    ppqTicks = newTiming * 960.0 * sixteenthsPerStep;
    const double usableBpm = bpm > 0.0 && std::isfinite (bpm) ? bpm : 120.0;
    // Timing is a fraction of a step: at 48 kHz and 120 BPM a sixteenth is 6000 samples, so a
    // timing of 0.25 gives 1500 samples and 31.25 ms; a BPM that is zero, negative or not finite
    // counts as 120.
    timingSamples = (int) (sampleRate * 60.0 / usableBpm * 0.25 * sixteenthsPerStep * newTiming);
    timingMs = sampleRate > 0.0 ? (float) (timingSamples / sampleRate * 1000.0) : 0.0f;
    hasData = true;
    setVisible (true);
    repaint();
}

void DragTooltipComponent::setBlockInfo (int startStep, int endStep, int subdivisions, int stepsPerBar)
{
    stepsPerBar = std::max (1, stepsPerBar);
    stepIndex = startStep;
    bar = startStep / stepsPerBar + 1;
    stepInBar = startStep % stepsPerBar + 1;
    velocity = -1.0f;
    timing = 0.0f;
    // Steps 4 to 7 give a count of 4.
    velocity127 = endStep - startStep + 1;
    timingMs = (float) endStep;
    timingSamples = subdivisions;
    hasData = true;
    repaint();
}

juce::StringArray DragTooltipComponent::getLines() const
{
    juce::StringArray lines;
    if (! hasData)
        return lines;

    if (! isBlockMode())
    {
        lines.add (juce::String::formatted ("Step %d.%d", bar, stepInBar));
        lines.add (juce::String::formatted ("Velocity: %d/127 (%.0f%%)", velocity127, velocity * 100.0f));
        // The on-grid line follows the truncated sample count, so a timing too small to make one
        // whole sample still reads as on grid.
        if (timingSamples == 0)
            lines.add ("Timing: On grid (0 samples)");
        else
            lines.add ("Timing: " + juce::String (std::abs (timingMs), 2) + "ms " + (timing > 0.0f ? "late" : "early") + " ("
                       + (timingSamples >= 1 ? "+" : "") + juce::String (timingSamples) + " samples)");
        lines.add (juce::String::formatted ("PPQ: %+.3f ticks", ppqTicks));
        lines.add (juce::String::formatted ("Samples: %+d", timingSamples));
        return lines;
    }

    lines.add ("Grouped Block");
    lines.add (juce::String::formatted ("Steps %d-%d (%d steps)", stepIndex + 1, (int) timingMs + 1, velocity127));
    // Subdivisions appear only from 2 up.
    if (timingSamples >= 2)
        lines.add (juce::String::formatted ("Subdivisions: %d", timingSamples));
    return lines;
}

void DragTooltipComponent::paint (juce::Graphics& g)
{
    if (! hasData)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (Palette::atAlpha (Palette::background, 0.95));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
    g.setColour (Palette::atAlpha (borderColour, 0.5));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 3.0f, 1.0f);

    g.setColour (juce::Colours::white);
    const auto lines = getLines();
    if (! isBlockMode())
    {
        g.setFont (Palette::font (9.0f));
        // Step mode places at most five lines at fixed heights in the 9-point font; block mode
        // below draws at most three, in 10 point.
        const int ys[] = { 2, 11, 22, 33, 44 };
        for (int i = 0; i < lines.size() && i < 5; ++i)
            g.drawText (lines[i], 6, ys[i], getWidth() - 12, 11, juce::Justification::centredLeft);
        return;
    }

    g.setFont (Palette::font (10.0f));
    g.drawText (lines[0], 6, 2, getWidth() - 12, 11, juce::Justification::centredLeft);
    g.drawText (lines[1], 6, 15, getWidth() - 12, 11, juce::Justification::centredLeft);
    if (lines.size() > 2)
        g.drawText (lines[2], 6, 26, getWidth() - 12, 11, juce::Justification::centredLeft);
}
