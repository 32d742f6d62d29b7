/*
 * Exercises ParameterKnob through synthetic mouse events and direct setValue calls. A knob reports
 * a drag through onValueChange only once, at mouse-up, and only if the value moved; the modifiers
 * held during movement scale the drag's sensitivity. Double-clicking or Ctrl-clicking restores the
 * default, and the value text shows as many decimals as the step size has.
 */
#include "components/ParameterKnob.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
// A knob spanning -1 to 1 in steps of 0.01 that starts at 0; reported collects every value sent
// through onValueChange.
struct SwingKnob
{
    ParameterKnob knob;
    std::vector<float> reported;

    // The value is set without notification before the callback is attached, so reported starts
    // empty.
    SwingKnob()
    {
        knob.setRange (-1.0f, 1.0f, 0.01f);
        knob.setValue (0.0f, false);
        knob.onValueChange = [this] (float v) { reported.push_back (v); };
    }

    void press (juce::ModifierKeys mods = {}, int clicks = 1)
    {
        // Every event uses (40, 60) as the mouse-down point, so a drag is measured from there.
        knob.mouseDown (syntheticMouseEvent (knob, { 40.0f, 60.0f }, mods, clicks, { 40.0f, 60.0f }));
    }
    void moveUp (float pixels, juce::ModifierKeys mods = {})
    {
        // Moving up lowers y, and an upward drag raises the value.
        knob.mouseDrag (syntheticMouseEvent (knob, { 40.0f, 60.0f - pixels }, mods, 1, { 40.0f, 60.0f }));
    }
    void release (float pixels, juce::ModifierKeys mods = {})
    {
        knob.mouseUp (syntheticMouseEvent (knob, { 40.0f, 60.0f - pixels }, mods, 1, { 40.0f, 60.0f }));
    }
};
} // namespace

TEST (ParameterKnob, DragsReportOnceAtReleaseWithThePrecisionOfTheModifiers)
{
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    struct Case { float pixels; int modifiers; float reported; };
    // Without modifiers, 100 px covers one unit (50 px gives 0.5). Shift cuts that tenfold (50 px
    // gives 0.05), Ctrl a hundredfold (100 px gives 0.01) and both together two-hundredfold (200
    // px gives 0.01). Drags of 600 px and -300 px end at the range limits, 1 and -1.
    for (const auto& c : { Case { 50.0f, 0, 0.5f }, Case { 50.0f, shift, 0.05f }, Case { 100.0f, ctrl, 0.01f },
                           Case { 200.0f, shift | ctrl, 0.01f }, Case { 600.0f, 0, 1.0f }, Case { -300.0f, 0, -1.0f } })
    {
        SwingKnob swing;
        swing.press(); // Ctrl at mouse-down would reset: the modifiers come with the movement
        swing.moveUp (c.pixels / 2.0f, juce::ModifierKeys (c.modifiers));
        swing.moveUp (c.pixels, juce::ModifierKeys (c.modifiers));
        EXPECT_TRUE (swing.reported.empty()) << "nothing is reported during the drag";
        // During the drag the shown value already follows the mouse, while getValue and the
        // callback wait for the release.
        EXPECT_NEAR (swing.knob.getShownValue(), c.reported, 1.0e-5) << c.pixels << " px, modifiers " << c.modifiers;
        swing.release (c.pixels, juce::ModifierKeys (c.modifiers));
        ASSERT_EQ (swing.reported.size(), 1u) << c.pixels << " px, modifiers " << c.modifiers;
        EXPECT_NEAR (swing.reported[0], c.reported, 1.0e-5);
        EXPECT_NEAR (swing.knob.getValue(), c.reported, 1.0e-5);
    }

    SwingKnob unmoved;
    unmoved.press();
    // The drag goes out 40 px and comes back, so at release the value equals the starting value
    // and no report is made.
    unmoved.moveUp (40.0f);
    unmoved.moveUp (0.0f);
    unmoved.release (0.0f);
    EXPECT_TRUE (unmoved.reported.empty());
    EXPECT_FLOAT_EQ (unmoved.knob.getValue(), 0.0f);

    SwingKnob noPress; // a mouse-up without a mouse-down
    // A mouse-up with no drag in progress is ignored.
    noPress.release (30.0f);
    EXPECT_TRUE (noPress.reported.empty());
}

TEST (ParameterKnob, OutsideValuesWaitForTheDragAndSmallChangesAreDropped)
{
    SwingKnob swing;
    swing.press();
    swing.moveUp (10.0f);
    // A value set from outside while the drag is in progress is neither reported nor kept; at
    // release the drag's own value wins.
    swing.knob.setValue (0.3f, true);
    EXPECT_TRUE (swing.reported.empty());
    swing.release (10.0f);
    // A 10 px drag without modifiers gives 0.1.
    ASSERT_EQ (swing.reported.size(), 1u); // the drag's own 0.1
    EXPECT_NEAR (swing.reported[0], 0.1f, 1.0e-5);

    swing.knob.setValue (0.3f, true);
    swing.knob.setValue (0.3005f, true); // snaps to 0.30: no change
    // Setting a value without notification changes it without reporting, so only 0.1 and 0.3 were
    // reported.
    swing.knob.setValue (-0.4f, false);
    ASSERT_EQ (swing.reported.size(), 2u);
    EXPECT_NEAR (swing.reported[1], 0.3f, 1.0e-5);
    EXPECT_NEAR (swing.knob.getValue(), -0.4f, 1.0e-5);
}

TEST (ParameterKnob, DoubleClickOrCtrlClickRestoresTheDefault)
{
    for (const bool viaCtrl : { false, true })
    {
        ParameterKnob depth;
        depth.setRange (0.0f, 200.0f, 0.1f);
        depth.setDefaultValue (100.0f);
        depth.setValue (150.0f, false);
        std::vector<float> reported;
        depth.onValueChange = [&] (float v) { reported.push_back (v); };

        // The double-click case uses a click count of 2 and no modifiers; the Ctrl case uses a
        // single click with Ctrl.
        depth.mouseDown (syntheticMouseEvent (depth, { 40.0f, 60.0f }, viaCtrl ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys(),
                                              viaCtrl ? 1 : 2, { 40.0f, 60.0f }));
        // Restoring the default does not start a drag, and the default is reported at once on
        // mouse-down.
        EXPECT_FALSE (depth.isBeingDragged());
        EXPECT_EQ (reported, std::vector<float> { 100.0f });
        EXPECT_FLOAT_EQ (depth.getValue(), 100.0f);
    }
}

TEST (ParameterKnob, ValueTextFollowsTheStep)
{
    // 63.9 snaps to 64 at step 1 before it is shown.
    struct Case { float interval; const char* text; };
    for (const auto& c : { Case { 1.0f, "64%" }, Case { 0.1f, "63.9%" }, Case { 0.01f, "63.90%" } })
    {
        ParameterKnob knob;
        // With a step of 1 the text has no decimals, with 0.1 one and with 0.01 two, and the value
        // is snapped to the step first, so 63.9 shows as 64 at step 1.
        knob.setRange (0.0f, 100.0f, c.interval);
        knob.setSuffix ("%");
        knob.setValue (63.9f, false);
        EXPECT_EQ (knob.getValueText(), c.text) << c.interval;
    }

    // With the minimum equal to the maximum there is no span to map the value onto; painting must
    // still complete and leave the value at 5.
    ParameterKnob flat; // an empty range still paints
    flat.setRange (5.0f, 5.0f, 0.1f);
    flat.setSize (80, 120);
    juce::Image image (juce::Image::ARGB, 80, 120, true);
    juce::Graphics g (image);
    flat.paintEntireComponent (g, false);
    EXPECT_FLOAT_EQ (flat.getValue(), 5.0f);
}
