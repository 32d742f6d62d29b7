#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A compact 0-100 % bar that names what it sets inside it ("Timing 80%"): the whole control fits
// where a knob would not. Dragged across, typed into on double-click... as JUCE's bar sliders are;
// Ctrl-click returns it to 100 %.
class AmountBar : public juce::Slider
{
public:
    explicit AmountBar (const juce::String& caption);

    // The caption and value it shows; call again after something replaced the text function
    // (a parameter attachment installs its own).
    void showCaptionWithValue();

private:
    juce::String caption;
};
