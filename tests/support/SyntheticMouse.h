/*
 * Builds a MouseEvent from the main mouse source with default pressure, orientation and tilt, and
 * sets both the event and origin component to the target.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A mouse event on a component at a local position, for driving widgets without a display.
inline juce::MouseEvent syntheticMouseEvent (juce::Component& component, juce::Point<float> position,
                                             juce::ModifierKeys modifiers = {}, int clicks = 1,
                                             juce::Point<float> downPosition = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now,
                             clicks, position != downPosition);
}
