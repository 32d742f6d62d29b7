#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A compact 0-100 % bar that names what it sets inside it ("Timing 80%"): the whole control fits
// where a knob would not. Dragged across to set, double-clicked to type a value (a number, with or
// without the caption and "%"; anything else leaves it as it was; clamped to 0-100), Ctrl-clicked
// to return to 100 %. Its tooltip shows wherever the mouse is over it.
class AmountBar : public juce::Slider
{
public:
    explicit AmountBar (const juce::String& caption);

    // The caption and value it shows; call again after something replaced the text function
    // (a parameter attachment installs its own).
    void showCaptionWithValue();

    void setTooltip (const juce::String& newTooltip) override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    void mouseDoubleClick (const juce::MouseEvent&) override {} // the text box takes it: typing

private:
    // JUCE's bar is covered by its text box, which it makes editable on a single click and gives
    // the tooltip of the moment it was made: a click would open the editor, a Ctrl-click too.
    void fitTextBox();

    juce::String caption;
};
