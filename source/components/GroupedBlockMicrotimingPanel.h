#pragma once

#include "groove/GroupedBlock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The grouped block selected on the grid: a preview of its subdivided notes on the left and, on the
// right, fade, envelope, gate, divisions, tension and rotation. Every change is reported through the
// callbacks (the main panel forwards them to the processor); values pushed from a block are not.
class GroupedBlockMicrotimingPanel : public juce::Component
{
public:
    GroupedBlockMicrotimingPanel();

    std::function<void (int id, int subdivisions, float tension, float rotation)> onBlockParametersChanged;
    std::function<void (int id, int subdivisions, float tension, float rotation, float gate, float fade, int envelopeType)>
        onBlockParametersChangedExtended;
    std::function<void (bool hasBlock)> onActiveBlockChanged;

    void showBlock (const GroupedBlock& block);
    void showBlockInColour (juce::Colour colour, const GroupedBlock& block);
    void clearBlock();
    // The shown block's note positions (0-1) as the engine computed them.
    void updateMicrotimingData (const std::vector<float>& positions);
    int getActiveBlockId() const noexcept { return activeBlockId; }

    // The largest note count for the shown block: 16 per step (4-256), 128 with POW.
    int getMaxDivisions() const noexcept { return maxDivisions; }
    int getSubdivisions() const noexcept { return subdivisions; }
    int getEnvelopeType() const noexcept { return envelopeType; }
    const std::vector<float>& getSubdivisionPositions() const noexcept { return subdivisionPositions; }
    juce::Slider& getDivisionsSlider() noexcept { return divisionsSlider; }
    juce::Slider& getTensionSlider() noexcept { return tensionSlider; }
    juce::Slider& getRotationSlider() noexcept { return rotationSlider; }
    juce::Slider& getGateSlider() noexcept { return gateSlider; }
    juce::Slider& getFadeSlider() noexcept { return fadeSlider; }
    juce::ComboBox& getEnvelopeSelector() noexcept { return envelopeSelector; }
    juce::Rectangle<int> getPreviewArea() const noexcept { return previewArea; }

    // Where the preview draws each note: x and width inside the inset preview area (for the test of
    // gate and spacing; the painting uses the same rule).
    std::vector<juce::Rectangle<float>> previewNoteBounds() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    int computeMaxDivisions() const noexcept;
    void reportParameters();
    void controlChanged();

    int subdivisions = 1;
    float tension = 0.0f;
    float rotation = 0.0f;
    float gate = 100.0f;
    float fade = 0.0f;
    int envelopeType = 0;
    std::vector<float> subdivisionPositions { 0.0f };
    bool hasPositions = false;
    int activeBlockId = -1;
    juce::Colour accentColour;
    int maxDivisions = 256;
    int blockStepCount = 1;
    static constexpr int stepsPerBar = 16;

    juce::Slider gateSlider, fadeSlider, divisionsSlider, tensionSlider, rotationSlider;
    juce::ComboBox envelopeSelector { "EnvelopeSelector" };
    juce::Rectangle<int> previewArea, controlsArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupedBlockMicrotimingPanel)
};
