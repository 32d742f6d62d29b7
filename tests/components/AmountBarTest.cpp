// The bar as a mouse meets it: its text box covers it and passes the mouse on to it, as JUCE's
// bar sliders do; the events are given to both here, in the order a click delivers them.

#include "components/AmountBar.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
// Returns the bar's first Label child, which is its text box. It throws, so a test fails loudly if
// the bar has none.
juce::Label& textBoxOf (AmountBar& bar)
{
    for (auto* child : bar.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            return *box;
    throw std::runtime_error ("no text box");
}

void click (AmountBar& bar, juce::ModifierKeys modifiers, int clicks = 1)
{
    juce::Component& box = textBoxOf (bar); // its handlers, as the mouse reaches them
    const juce::Point<float> at { 40.0f, 10.0f };
    // The left-button flag is added to whatever modifiers the caller asks for. The down position
    // equals the current one, so no drag distance builds up.
    const auto e = syntheticMouseEvent (box, at, modifiers.withFlags (juce::ModifierKeys::leftButtonModifier), clicks, at);
    box.mouseDown (e);
    bar.mouseDown (e);
    box.mouseUp (e);
    bar.mouseUp (e);
    // The double-click handlers run only after both up events, as a second click arrives.
    if (clicks == 2)
    {
        box.mouseDoubleClick (e);
        bar.mouseDoubleClick (e);
    }
}

struct Fixture
{
    AmountBar bar { "Timing" };
    Fixture()
    {
        bar.setBounds (0, 0, 160, 22);
        // 40 sits away from both ends, so a jump to 100 or a clamp to 0 shows as a change.
        bar.setValue (40.0, juce::dontSendNotification);
        bar.setTooltip ("How far each note moves.");
    }
};
} // namespace

TEST (AmountBar, CtrlClickGivesAHundredAndOnlyADoubleClickOpensTheTextBox)
{
    Fixture f;
    auto& box = textBoxOf (f.bar);
    EXPECT_EQ (box.getTooltip(), "How far each note moves.") << "the tooltip shows where the mouse is";

    click (f.bar, {});
    EXPECT_FALSE (box.isBeingEdited()) << "a click sets by dragging, it opens no text box";
    EXPECT_DOUBLE_EQ (f.bar.getValue(), 40.0);

    // commandModifier is Ctrl on Windows and Linux and Cmd on macOS, so this one click covers each
    // platform's shortcut.
    click (f.bar, juce::ModifierKeys::commandModifier);
    EXPECT_DOUBLE_EQ (f.bar.getValue(), 100.0);
    EXPECT_FALSE (box.isBeingEdited());

    // Turning the bar off and on again must not bring back a text box that opens on a single
    // click.
    f.bar.setEnabled (false);
    f.bar.setEnabled (true);
    click (f.bar, {});
    EXPECT_FALSE (box.isBeingEdited()) << "still so after being disabled and enabled again";

    click (f.bar, {}, 2);
    EXPECT_TRUE (box.isBeingEdited());
    EXPECT_DOUBLE_EQ (f.bar.getValue(), 100.0) << "a double-click types, it does not reset";
}

TEST (AmountBar, TypedTextIsANumberOrNothing)
{
    struct Case
    {
        const char* typed;
        double expected; // from 40
    };
    // Words and a percent sign around the number are ignored, and numbers outside the range clamp
    // to 0..100. Text that is not wholly a number keeps the current 40; this includes "4o", "nan"
    // and empty text.
    for (const auto& c : { Case { "Timing 65%", 65.0 }, Case { "65", 65.0 }, Case { " 65 % ", 65.0 }, Case { "timing 12.5", 12.5 },
                           Case { "-40", 0.0 }, Case { "150", 100.0 }, Case { "1e1", 10.0 }, Case { "lots", 40.0 },
                           Case { "4o", 40.0 }, Case { "", 40.0 }, Case { "Timing", 40.0 }, Case { "nan", 40.0 } })
    {
        Fixture f;
        EXPECT_DOUBLE_EQ (f.bar.getValueFromText (c.typed), c.expected) << "'" << c.typed << "'";
    }
}
