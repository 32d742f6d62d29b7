#include "components/AmountBar.h"

#include "components/Palette.h"

AmountBar::AmountBar (const juce::String& text) : juce::Slider (juce::Slider::LinearBar, juce::Slider::TextBoxLeft), caption (text)
{
    setName (text);
    setRange (0.0, 100.0, 0.1);
    setDoubleClickReturnValue (true, 100.0, juce::ModifierKeys::ctrlModifier);
    setColour (juce::Slider::trackColourId, Palette::atAlpha (Palette::electricCyan, 0.35));
    setColour (juce::Slider::textBoxTextColourId, Palette::textBright);
    setColour (juce::Slider::textBoxOutlineColourId, Palette::outline);
    showCaptionWithValue();
}

void AmountBar::showCaptionWithValue()
{
    textFromValueFunction = [this] (double value) { return caption + " " + juce::String (juce::roundToInt (value)) + "%"; };
    // Typed text may keep the caption ("Timing 40%") or be just the number.
    valueFromTextFunction = [] (const juce::String& text)
    {
        const auto digits = text.retainCharacters ("0123456789.");
        return digits.isEmpty() ? 100.0 : juce::jlimit (0.0, 100.0, digits.getDoubleValue());
    };
    updateText();
}
