/*
 * Tests how the groove editor lays out its grid and turns steps into hit rectangles. It also
 * checks which step or block lies under a point, how the editor follows the playhead and how it
 * chooses the division. A GridFixture supplies an editor over a processor, 1140 by 325 pixels
 * unless told otherwise. refreshDisplayCache must run after engine edits before hit bounds reflect
 * them. Repaints are recorded with a RepaintRecorder wrapped around the editor.
 */
#include "support/GridFixture.h"
#include "support/RepaintRecorder.h"

#include <gtest/gtest.h>

TEST (StepGridDisplay, LayoutFollowsTheGridSize)
{
    struct Case { int width, height; juce::Rectangle<int> grid; };
    // The grid starts under a 28-pixel ruler. At a height of 325, taking away 28 leaves 297, and a
    // 32-pixel nudge strip leaves 265; 265 plus a tenth rounds down to 291. A height of 400 gives
    // 340 and then 374.
    const Case cases[] = {
        { 1140, 325, { 0, 28, 1140, 291 } }, // 265 between ruler and nudge strip, plus 10 % of it
        { 800, 400, { 0, 28, 800, 374 } },
        { 600, 59, { 0, 28, 600, 0 } },      // below 60 pixels nothing is left for the steps
    };
    for (const auto& c : cases)
    {
        GridFixture f (c.width, c.height);
        EXPECT_EQ (f.grid->getGridArea(), c.grid) << c.width << " x " << c.height;
        // The division chooser and the info label stay 135 pixels from the right edge at every
        // size.
        EXPECT_EQ (f.grid->getTimingParadigmSelector().getBounds(), juce::Rectangle<int> (c.width - 135, 34, 120, 22));
        EXPECT_EQ (f.grid->getTimingInfoLabel().getBounds(), juce::Rectangle<int> (c.width - 135, 60, 150, 18));
    }
}

TEST (StepGridDisplay, StepsInactiveStepsAndTimingInTheCache)
{
    GridFixture f;
    f.engine().setActiveStepCount (40);
    f.setStep (3, 1.0f, 0.45f);  // late: shifted by at most 0.4 of a step
    f.setStep (4, 0.6f, 0.005f); // too small for a dot; shifted by its own amount
    f.setStep (5, 0.0f, 0.0f);   // silent: a 6-pixel stub
    f.grid->refreshDisplayCache();

    // 64 steps share the 1140-pixel width, and each bar is drawn 3 pixels narrower than its slot.
    const float stepWidth = 1140.0f / 64.0f;
    const auto step = [&f] (int s) { return f.grid->getStepHitBounds (s); };
    EXPECT_FLOAT_EQ (step (0).getX(), 0.0f);
    EXPECT_FLOAT_EQ (step (0).getWidth(), stepWidth - 3.0f);
    // The default velocity of 0.8 times 0.65 of the grid height, with the bar's bottom 15 pixels
    // above the grid's bottom.
    EXPECT_FLOAT_EQ (step (0).getHeight(), 0.8f * 0.65f * 291.0f);
    EXPECT_FLOAT_EQ (step (0).getBottom(), 28.0f + 291.0f - 15.0f);
    EXPECT_FLOAT_EQ (step (5).getHeight(), 6.0f);
    EXPECT_FLOAT_EQ (step (50).getHeight(), 4.0f); // inactive

    // Hit tests: the first free active step under the point; inactive steps and empty space miss.
    EXPECT_EQ (f.grid->getStepAtPosition (step (10).getCentre().toInt()), 10);
    EXPECT_EQ (f.grid->getStepAtPosition (step (50).getCentre().toInt()), -1);
    EXPECT_EQ (f.grid->getStepAtPosition ({ 20, 40 }), -1);
    EXPECT_EQ (f.grid->getStepAtPosition ({ 20, 5 }), -1); // the ruler, outside the grid area
}

TEST (StepGridDisplay, BlocksTakeTheirStepsOutOfHitTestingAndAreHitThemselves)
{
    GridFixture f;
    // Makes a block of steps 8 to 11; a positive id means it was created.
    const int id = f.engine().createGroupedBlock ({ 8, 9, 10, 11 });
    ASSERT_GT (id, 0);
    f.grid->refreshDisplayCache();
    // Steps inside a block get empty hit bounds, so only the block answers a point there.
    EXPECT_TRUE (f.grid->getStepHitBounds (9).isEmpty());

    const float stepWidth = 1140.0f / 64.0f;
    // The middle of step 9, 30 pixels above the grid's bottom, lies inside the block's drawing.
    const juce::Point<int> insideBlock ((int) (9.5f * stepWidth), 28 + 291 - 30);
    EXPECT_EQ (f.grid->getStepAtPosition (insideBlock), -1);
    EXPECT_EQ (f.grid->getGroupedBlockIdAtPosition (insideBlock), id);
    EXPECT_EQ (f.grid->getGroupedBlockIdAtPosition ({ (int) (20.5f * stepWidth), 28 + 291 - 30 }), -1);
}

TEST (StepGridDisplay, DivisionChooserOpensOnThePlayingDivisionAndChangesIt)
{
    struct Opening { int division; const char* shown; };
    // Each division opens the chooser on its own entry; division 9 shows 1/16 Notes, as 3 does.
    for (const auto& c : { Opening { 12, "1/16 Quintuplets" }, Opening { 7, "1/8 Triplets" }, Opening { 9, "1/16 Notes" },
                           Opening { 3, "1/16 Notes" } })
    {
        TactwrightAudioProcessor processor;
        processor.setTimingParadigm (c.division);
        GrooveEditor grid (processor);
        EXPECT_EQ (grid.getTimingParadigmSelector().getText(), c.shown) << c.division;
    }

    GridFixture f;
    f.engine().createGroupedBlock ({ 4, 5, 6 });
    f.click (20);
    ASSERT_FALSE (f.grid->getSelectedSteps().empty());
    // Changing the division rebuilds the grid at 8 steps a bar over 4 bars, 32 in all. It also
    // drops the blocks and the selection made for the old grid.
    f.grid->getTimingParadigmSelector().setSelectedId (2, juce::sendNotificationSync); // "1/8 Notes"
    EXPECT_EQ (f.processor.getTimingParadigm(), 2);
    EXPECT_EQ (f.grid->getTimingInfoLabel().getText(), "Steps per bar: 8 (Total: 32)");
    EXPECT_EQ (f.grid->getTotalSteps(), 32);
    EXPECT_TRUE (f.processor.getGroupedBlocks().empty());
    EXPECT_TRUE (f.grid->getSelectedSteps().empty());

    // The reset sets the processor to division 3, the one shown as 1/16 Notes.
    f.grid->resetTimingParadigmToSixteenths();
    EXPECT_EQ (f.processor.getTimingParadigm(), 3);
    EXPECT_EQ (f.grid->getTimingParadigmSelector().getText(), "1/16 Notes");
}

TEST (StepGridDisplay, PlayheadMovesByStepsAndRepaintsOnlyTheRulerBarsItLeftAndEntered)
{
    GridFixture f;
    f.engine().setActiveStepCount (16);
    RepaintRecorder recorder (*f.grid);

    f.grid->updatePlaybackPosition (20.0, true); // 16-step loop: sixteenth 20 is step 4
    EXPECT_EQ (f.grid->getCurrentStep(), 4);
    recorder.clear();
    f.grid->updatePlaybackPosition (20.9, true);
    // Moving within step 4 changes nothing shown, so nothing repaints.
    EXPECT_EQ (recorder.repaintedPixels(), 0);

    f.grid->updatePlaybackPosition (22.0, true); // step 6, still in the second ruler bar
    EXPECT_EQ (f.grid->getCurrentStep(), 6);
    // Steps 4 to 7 share ruler bar 1 here, so the move from step 4 to step 6 repaints only inside
    // that bar.
    EXPECT_TRUE (f.grid->getRulerBarArea (1).contains (recorder.repaintedAreas().getBounds()));

    recorder.clear();
    f.grid->updatePlaybackPosition (24.0, true); // step 8: left bar 2, entered bar 3
    const auto& areas = recorder.repaintedAreas();
    EXPECT_TRUE (areas.intersects (f.grid->getRulerBarArea (1)));
    EXPECT_TRUE (areas.intersects (f.grid->getRulerBarArea (2)));
    // Only the ruler repaints; the grid area below its top pixel is untouched.
    EXPECT_FALSE (areas.intersects (f.grid->getGridArea().withTrimmedTop (1)));

    recorder.clear();
    f.grid->updatePlaybackPosition (-1.0, true); // before the start wraps into the loop
    // A position of -1 wraps to the last of the 16 steps.
    EXPECT_EQ (f.grid->getCurrentStep(), 15);
    f.grid->updatePlaybackPosition (0.0, false);
    // Stopping clears the current step to -1.
    EXPECT_EQ (f.grid->getCurrentStep(), -1);
    recorder.clear();
    f.grid->updatePlaybackPosition (0.0, false); // stopped and already clear: nothing to repaint
    EXPECT_EQ (recorder.repaintedPixels(), 0);
}

TEST (StepGridDisplay, PaintsAnyGrooveSizeAndAnyHeightWithoutFault)
{
    struct Case { int stepsPerBar, bars, height; };
    // The cases reach both ends: a single step, 256 steps, and heights below the 60 pixels the
    // grid needs, including zero.
    for (const auto& c : { Case { 1, 1, 325 }, Case { 64, 4, 325 }, Case { 16, 4, 40 }, Case { 16, 4, 0 } })
    {
        GridFixture f (1140, c.height);
        auto* groove = f.engine().getStagingGroove();
        groove->setNumSteps (c.stepsPerBar);
        groove->setNumBars (c.bars);
        f.engine().commitEdit();
        f.grid->resized();

        // jmax keeps the image at least one pixel high for the zero-height case.
        juce::Image image (juce::Image::ARGB, 1140, juce::jmax (1, c.height), true);
        juce::Graphics g (image);
        f.grid->paintEntireComponent (g, true);
        const int total = f.grid->getTotalSteps();
        EXPECT_EQ (total, c.stepsPerBar * c.bars);
        for (int s = 0; s < total; ++s)
        {
            const auto hit = f.grid->getStepHitBounds (s);
            // With no room left for steps, the centre of every step must miss.
            if (c.height < 60)
                EXPECT_EQ (f.grid->getStepAtPosition (hit.getCentre().toInt()), -1);
        }
    }
}
