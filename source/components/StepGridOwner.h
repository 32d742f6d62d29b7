#pragma once

#include <vector>

class GroupedBlockMicrotimingPanel;

// What the step grid asks of the panel that holds it.
class StepGridOwner
{
public:
    virtual ~StepGridOwner() = default;
    virtual void updateSelectionState (const std::vector<int>& selectedSteps) = 0;
    virtual void createGroupedBlockFromSelection() = 0;
    virtual GroupedBlockMicrotimingPanel* getMicrotimingPanel() const noexcept = 0;
};
