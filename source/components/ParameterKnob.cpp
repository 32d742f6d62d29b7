/*
 * Implements the knob's value handling and drawing. snap keeps every stored value on the interval
 * grid and inside the range. setValue takes values from outside; the mouse handlers run a drag by
 * moving pendingValue away from dragStartValue until mouseUp commits it to value. paint and
 * getValueText draw getShownValue, so a drag is visible before it is committed.
 * updatingFromOutside is set only while setValue's own onValueChange call runs.
 */
#include "components/ParameterKnob.h"

#include "components/Palette.h"
#include "diagnostics/DiagnosticLog.h"

#include <cmath>

ParameterKnob::ParameterKnob()
{
    setSize (80, 120);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

// Rounds to the nearest multiple of interval counted from zero, not from minValue, then clamps;
// jmin and jmax let a reversed range work. E.g. interval 0.5, range 0 to 10: 3.26 becomes 3.5, and
// 12 clamps to 10. An interval of zero or less skips the rounding.
float ParameterKnob::snap (float v) const noexcept
{
    if (interval > 0.0f)
        v = std::round (v / interval) * interval; // half away from zero
    return juce::jlimit (juce::jmin (minValue, maxValue), juce::jmax (minValue, maxValue), v);
}

void ParameterKnob::setRange (float newMin, float newMax, float newInterval)
{
    minValue = newMin;
    maxValue = newMax;
    interval = newInterval;
    // Re-snapping keeps the current value inside the new range and on the new grid; pendingValue
    // follows so the knob shows the same value.
    value = snap (value);
    pendingValue = value;
    repaint();
}

void ParameterKnob::setValue (float newValue, bool notify)
{
    // The pushed value is dropped and logged, not kept for later, so the drag alone decides the
    // result.
    if (isDragging)
    {
        Pulsekin::logLine ("KNOB: Ignoring external setValue during drag");
        return;
    }

    const float snapped = snap (newValue);
    // Differences of 0.001 or less count as no change: no repaint and no callback. Written as "not
    // greater" so a NaN difference also returns.
    if (! (std::abs (snapped - value) > 0.001f))
        return;

    value = pendingValue = snapped;
    // While this flag is set, a reset in mouseDown is skipped and mouseUp commits without
    // reporting, so a callback that runs them cannot report back into itself.
    updatingFromOutside = true;
    repaint();
    if (notify && onValueChange)
        onValueChange (value);
    updatingFromOutside = false;
}

void ParameterKnob::setLabel (const juce::String& text)
{
    label = text;
    repaint();
}

void ParameterKnob::setSuffix (const juce::String& text)
{
    suffix = text;
    repaint();
}

void ParameterKnob::setDisplayScale (float factor)
{
    displayScale = factor;
    repaint();
}

juce::String ParameterKnob::getValueText() const
{
    // Decimals follow the step as displayed. With interval 0.01 and scale 100 the shown step is 1,
    // so -0.5 reads "-50". A shown step from 0.1 up to 0.999 gives one decimal; smaller steps give
    // two.
    const float shown = getShownValue() * displayScale;
    const float shownInterval = interval * displayScale;
    juce::String number;
    if (shownInterval >= 0.999f)
        number = juce::String (juce::roundToInt (shown));
    else if (shownInterval >= 0.1f)
        number = juce::String (shown, 1);
    else
        number = juce::String (shown, 2);
    return number + suffix;
}

void ParameterKnob::mouseDown (const juce::MouseEvent& e)
{
    // The reset returns before isDragging is set, so the drag events that follow are ignored. It
    // reports the default even when the value already equals it.
    if (e.getNumberOfClicks() >= 2 || e.mods.isCtrlDown())
    {
        if (resetEnabled && ! updatingFromOutside)
        {
            value = pendingValue = defaultValue;
            repaint();
            if (onGestureStart)
                onGestureStart();
            if (onValueChange)
                onValueChange (defaultValue);
            if (onGestureEnd)
                onGestureEnd();
        }
        return;
    }

    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    isDragging = true;
    dragStartPosition = e.getPosition();
    // Every drag field starts from the committed value. lastDraggedValue lets mouseDrag report
    // only real changes.
    dragStartValue = pendingValue = lastDraggedValue = value;
    // The distance is measured in screen coordinates, so it does not depend on where the pointer
    // is relative to the component.
    dragStartY = e.getScreenY();
    if (onGestureStart)
        onGestureStart();
}

void ParameterKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! isDragging)
        return;

    // Upward motion is positive. The value is recomputed from the drag start on each event, so
    // only the total distance counts. Range 0 to 100 with 50 px up gives 100 * 50 / 200 = 25; with
    // Shift the same motion gives 2.5, with Ctrl 0.25.
    const auto dy = static_cast<float> (dragStartY - e.getScreenY());
    const bool shift = e.mods.isShiftDown();
    const bool ctrl = e.mods.isCtrlDown();
    const float precision = shift && ctrl ? 0.005f : ctrl ? 0.01f : shift ? 0.1f : 1.0f;
    pendingValue = snap (dragStartValue + std::abs (maxValue - minValue) * dy * precision / dragSensitivity);
    // Motion smaller than one interval produces no repaint and no report.
    if (std::abs (pendingValue - lastDraggedValue) > 0.0f)
    {
        lastDraggedValue = pendingValue;
        repaint();
        if (onDragValueChange)
            onDragValueChange (pendingValue);
    }
}

void ParameterKnob::mouseUp (const juce::MouseEvent&)
{
    if (! isDragging)
        return;

    isDragging = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    // A drag that ends within 0.001 of its start commits nothing; the gesture still ends.
    if (std::abs (pendingValue - dragStartValue) > 0.001f)
    {
        value = pendingValue;
        // value is committed even when the report is skipped because setValue's callback is
        // running.
        if (onValueChange && ! updatingFromOutside)
        {
            Pulsekin::logFormatted ("KNOB: Final value committed: %.2f (was %.2f)\n", static_cast<double> (value),
                                    static_cast<double> (dragStartValue));
            onValueChange (value);
        }
    }
    else
    {
        // Back where it started: whatever the drag passed through goes back too.
        pendingValue = value;
        // If the drag reported a value along the way, the start value is reported too, so
        // listeners of the drag values return to it.
        if (std::abs (lastDraggedValue - value) > 0.0f && onDragValueChange)
            onDragValueChange (value);
    }
    repaint();
    if (onGestureEnd)
        onGestureEnd();
}

void ParameterKnob::mouseExit (const juce::MouseEvent&)
{
    // During a drag the resize cursor stays, even outside the knob.
    if (! isDragging)
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void ParameterKnob::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // The title row is at most 15 px high. The knob area is inset 10 px on each side and starts 5
    // px below the title.
    const int t = juce::jmin (h, 15);

    g.setColour (Palette::atAlpha (Palette::textDim, 0.8));
    g.setFont (Palette::font (10.0f));
    g.drawText (label, 0, 0, w, t, juce::Justification::centred, true);

    const juce::Rectangle<float> area (10.0f, static_cast<float> (t + 5), static_cast<float> (juce::jmax (w - 20, 0)),
                                       static_cast<float> (juce::jmax (h - t - 10, 0)));
    // The disc is 70 % of the shorter side of that area, centred in it.
    const float s = 0.7f * juce::jmin (area.getWidth(), area.getHeight());
    const auto centre = area.getCentre();
    const float bx = centre.x - s / 2.0f;
    const float by = centre.y - s / 2.0f;

    g.setColour (Palette::atAlpha (juce::Colours::black, 0.15));
    g.fillEllipse (bx - 2.0f, by, s + 4.0f, s + 4.0f);
    g.setGradientFill (juce::ColourGradient (Palette::surfaceRaised, centre.x, by, Palette::atAlpha (Palette::surface, 0.9), centre.x, by + s, false));
    g.fillEllipse (bx, by, s, s);
    g.setColour (Palette::atAlpha (Palette::surface, 0.95));
    g.fillEllipse (bx + 0.15f * s, by + 0.15f * s, 0.7f * s, 0.7f * s);
    g.setColour (Palette::atAlpha (juce::Colours::white, 0.08));
    g.fillEllipse (bx + 0.35f * s, by + 0.25f * s, 0.3f * s, 0.3f * s);
    if (isDragging)
    {
        g.setColour (Palette::atAlpha (Palette::electricCyan, 0.4));
        g.drawEllipse (bx, by, s, s, 1.0f);
    }

    const float range = maxValue - minValue;
    // A zero range draws the pointer at the start. Otherwise the shown value maps to 0 to 1,
    // clamped.
    const float n = range > 0.0f || range < 0.0f ? juce::jlimit (0.0f, 1.0f, (getShownValue() - minValue) / range) : 0.0f;
    // The pointer sweeps 4.712 rad (270 degrees) from 2.356 rad (135 degrees), with y growing
    // downward. 0 sits lower left, 0.5 straight up, and 1 lower right.
    const float angle = n * 4.7123895f + 3.926991f - 1.5707964f;
    const juce::Point<float> pointer (centre.x + 0.35f * s * std::cos (angle), centre.y + 0.35f * s * std::sin (angle));
    if (isDragging)
    {
        g.setColour (Palette::atAlpha (Palette::electricCyan, 0.2));
        g.fillEllipse (pointer.x - 5.0f, pointer.y - 5.0f, 10.0f, 10.0f);
    }
    g.setColour (Palette::atAlpha (Palette::electricCyan, isDragging ? 1.0 : 0.9));
    g.fillEllipse (pointer.x - 3.0f, pointer.y - 3.0f, 6.0f, 6.0f);
    g.setColour (Palette::atAlpha (juce::Colours::white, 0.5));
    g.fillEllipse (pointer.x - 1.0f, pointer.y - 1.0f, 2.0f, 2.0f);

    // The value row is at most 15 px high and never taller than what is left under the title.
    const int textHeight = juce::jmin (h - t, 15);
    g.setColour (Palette::atAlpha (Palette::textBright, isDragging ? 1.0 : 0.85));
    g.setFont (Palette::font (10.0f));
    g.drawText (getValueText(), 0, h - textHeight, w, textHeight, juce::Justification::centred, true);
}
