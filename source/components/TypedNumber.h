#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Pulsekin
{
// What a user typed into a value field, when the whole of it is a number once the field's own
// caption in front and unit behind are taken off ("Timing 40%", "40 %", "40"). Anything else
// ("lots", "4o") is no number. Read as JUCE reads numbers, so a host's locale never decides what
// the decimal point is.
std::optional<double> typedNumber (const juce::String& text, const juce::String& caption, const juce::String& unit);
} // namespace Pulsekin
