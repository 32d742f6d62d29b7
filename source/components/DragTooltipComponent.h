#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small box in the grid's upper left corner: the step under the mouse or being dragged
// (position, velocity, timing in ms, samples and ticks), or the grouped block under the mouse.
// Clicks pass through it to the grid. Bars, steps and the timing's length follow the grid's own
// steps per bar (16 on the sixteenth grid, 12 on the eighth-triplet grid...).
// A block shows its step range and subdivisions only: it has no single timing to report.
class DragTooltipComponent : public juce::Component
{
public:
    DragTooltipComponent();

    void setStepInfo (int step, float velocity, float timing, double sampleRate, double bpm, int stepsPerBar = 16);
    void setBlockInfo (int startStep, int endStep, int subdivisions, int stepsPerBar = 16);

    void paint (juce::Graphics& g) override;

    // The lines as painted, top to bottom (empty before a setter ran).
    juce::StringArray getLines() const;
    bool isBlockMode() const noexcept { return velocity < 0.0f; }

private:
    int stepIndex = -1;
    int bar = 1;
    int stepInBar = 1;
    float velocity = 0.0f;
    float timing = 0.0f;
    int velocity127 = 0;
    float timingMs = 0.0f;
    int timingSamples = 0;
    double ppqTicks = 0.0;
    bool hasData = false;
    juce::String statusText { "Ready" };
    juce::Colour borderColour { 0xffffffff };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragTooltipComponent)
};
