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
};
