/*
 * Feeds the grid's rubber-band selection by listing the step indices whose bounds meet the dragged
 * area. It hands back the grid's own selection set, so the lasso edits that set directly.
 */
#pragma once

#include "components/GrooveEditor.h"

// Answers the grid's rubber band: the active steps whose lasso geometry meets the area.
class StepLassoSelector : public juce::LassoSource<int>
{
public:
    explicit StepLassoSelector (GrooveEditor& g) : grid (g) {}

    void findLassoItemsInArea (juce::Array<int>& results, const juce::Rectangle<int>& area) override
    {
        results.clearQuick();
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            return;
        // Steps past either the total or the active count are never offered, so a shortened
        // groove's hidden steps cannot be lassoed.
        const int limit = juce::jmin (grid.getTotalSteps(), grid.getActiveSteps());
        for (int step = 0; step < limit; ++step)
        {
            const auto bounds = grid.getStepBounds (step);
            if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f && bounds.intersects (area.toFloat()))
                results.add (step);
        }
    }

    juce::SelectedItemSet<int>& getLassoSelection() override { return grid.lassoSelection; }

private:
    GrooveEditor& grid;
};
