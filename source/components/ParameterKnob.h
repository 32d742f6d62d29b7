#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A rotary knob with its title above and value below. Dragged vertically (200 pixels span the
// range; Shift, Ctrl and both give 10 %, 1 % and 0.5 % of that). A drag is one gesture: it starts,
// reports every value it passes through, and commits its final value once when it ends (so a host
// records the whole move and an undo-worthy change happens once). Double-click or Ctrl-click
// restores the default, as a gesture of its own. Values pushed from outside are ignored while it
// is dragged.
class ParameterKnob : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    ParameterKnob();

    std::function<void (float)> onValueChange;      // committed: a drag's end, a reset, setValue (notify)
    std::function<void (float)> onDragValueChange;  // each value a drag passes through
    std::function<void()> onGestureStart, onGestureEnd;

    void setRange (float newMin, float newMax, float newInterval);
    void setValue (float newValue, bool notify);
    float getValue() const noexcept { return value; }
    // What the knob shows: the value being dragged to, or the value.
    float getShownValue() const noexcept { return isDragging ? pendingValue : value; }
    void setDefaultValue (float v) noexcept { defaultValue = v; }
    void setResetEnabled (bool enabled) noexcept { resetEnabled = enabled; }
    void setLabel (const juce::String& text);
    void setSuffix (const juce::String& text);
    // The value text shows value x factor: a -1...1 value reads as -100...100 with factor 100.
    void setDisplayScale (float factor);
    bool isBeingDragged() const noexcept { return isDragging; }

    // The value text under the knob, e.g. "63.9%" at step 0.1.
    juce::String getValueText() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    float snap (float v) const noexcept;

    float value = 0.0f;
    float pendingValue = 0.0f;
    float minValue = 0.0f, maxValue = 100.0f;
    float interval = 0.1f;
    float defaultValue = 0.0f;
    bool resetEnabled = true;
    bool isDragging = false;
    juce::Point<int> dragStartPosition;
    float dragStartValue = 0.0f;
    float lastDraggedValue = 0.0f;
    float dragSensitivity = 200.0f;
    int dragStartY = 0;
    bool updatingFromOutside = false;
    juce::String label, suffix;
    float displayScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterKnob)
};
