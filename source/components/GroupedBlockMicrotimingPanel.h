#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The parameters of the grouped block selected on the grid. For now it holds its place and the
// active-block state the main panel's layout depends on; its controls come behind this interface.
class GroupedBlockMicrotimingPanel : public juce::Component
{
public:
    int getActiveBlockId() const noexcept { return activeBlockId; }
    void setActiveBlockId (int id) noexcept { activeBlockId = id; }
    void clearActiveBlock() noexcept { activeBlockId = 0; }

private:
    int activeBlockId = 0;
};
