/*
 * Builds a 0-100 percentage bar slider whose text shows the caption, the rounded value and a
 * percent sign, and which accepts typed text with or without the caption. fitTextBox sets up the
 * slider's label children and is run again after tooltip, look-and-feel and enablement changes, so
 * a recreated or altered text box gets the same setup.
 */
#include "components/AmountBar.h"

#include "components/Palette.h"
#include "components/TypedNumber.h"

AmountBar::AmountBar (const juce::String& text) : juce::Slider (juce::Slider::LinearBar, juce::Slider::TextBoxLeft), caption (text)
{
    setName (text);
    setRange (0.0, 100.0, 0.1);
    // A Ctrl double-click resets the bar to 100%.
    setDoubleClickReturnValue (true, 100.0, juce::ModifierKeys::ctrlModifier);
    setColour (juce::Slider::trackColourId, Palette::atAlpha (Palette::electricCyan, 0.35));
    setColour (juce::Slider::textBoxTextColourId, Palette::textBright);
    setColour (juce::Slider::textBoxOutlineColourId, Palette::outline);
    showCaptionWithValue();
    fitTextBox();
}

void AmountBar::showCaptionWithValue()
{
    textFromValueFunction = [this] (double value) { return caption + " " + juce::String (juce::roundToInt (value)) + "%"; };
    // Typed text may keep the caption ("Timing 40%") or be just the number.
    valueFromTextFunction = [this] (const juce::String& text)
    {
        const auto typed = Pulsekin::typedNumber (text, caption, "%");
        // Text that holds no number keeps the current value. Numbers outside 0-100 are clamped, so
        // typing 150 gives 100.
        return typed.has_value() ? juce::jlimit (0.0, 100.0, *typed) : getValue();
    };
    updateText();
}

void AmountBar::fitTextBox()
{
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
        {
            box->setTooltip (getTooltip());
            // An editable box is switched to open its editor on double-click only, without
            // discarding edits when focus is lost.
            if (box->isEditable())
                box->setEditable (false, true, false);
            // The click that opened the editor must not take the keyboard back from it: hosts that
            // embed the window (Ardour) deliver that click's focus change after the editor opened.
            box->setMouseClickGrabsKeyboardFocus (false);
            juce::Component::SafePointer<juce::Label> safeBox (box);
            // Focus is taken asynchronously, after the pending click has been handled. The
            // SafePointer skips this if the label was deleted in the meantime.
            box->onEditorShow = [safeBox]
            {
                juce::MessageManager::callAsync ([safeBox]
                {
                    if (auto* editor = safeBox != nullptr ? safeBox->getCurrentTextEditor() : nullptr)
                        editor->grabKeyboardFocus();
                });
            };
        }
}

void AmountBar::setTooltip (const juce::String& newTooltip)
{
    juce::Slider::setTooltip (newTooltip);
    // This also copies the new tooltip onto the text box.
    fitTextBox();
}

void AmountBar::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    fitTextBox();
}

void AmountBar::enablementChanged()
{
    juce::Slider::enablementChanged();
    fitTextBox();
}
