#pragma once

#include "groove/GroupedBlock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The parameters of the grouped block selected on the grid. For now it keeps the shown block and
// tells the main panel when one is shown or cleared; its preview and controls come behind this
// interface.
class GroupedBlockMicrotimingPanel : public juce::Component
{
public:
    std::function<void (bool hasBlock)> onActiveBlockChanged;
    std::function<void (int id, int subdivisions, float tension, float rotation)> onBlockParametersChanged;
    std::function<void (int id, int subdivisions, float tension, float rotation, float gate, float fade, int envelopeType)>
        onBlockParametersChangedExtended;

    void showBlockInColour (juce::Colour colour, const GroupedBlock& block)
    {
        accentColour = colour;
        showBlock (block);
    }

    // The shown block's note positions (0-1) as the engine computed them.
    void updateMicrotimingData (const std::vector<float>& positions)
    {
        subdivisionPositions = positions;
        repaint();
    }
    const std::vector<float>& getSubdivisionPositions() const noexcept { return subdivisionPositions; }

    void showBlock (const GroupedBlock& block)
    {
        shownBlock = block;
        activeBlockId = block.id;
        if (onActiveBlockChanged)
            onActiveBlockChanged (true);
        repaint();
    }

    void clearBlock()
    {
        activeBlockId = -1;
        if (onActiveBlockChanged)
            onActiveBlockChanged (false);
        repaint();
    }

    int getActiveBlockId() const noexcept { return activeBlockId; }
    const GroupedBlock& getShownBlock() const noexcept { return shownBlock; }

private:
    int activeBlockId = -1;
    GroupedBlock shownBlock;
    juce::Colour accentColour { 0xff00e5ff };
    std::vector<float> subdivisionPositions { 0.0f };
};
