/*
 * Turns typed field text into a number. It trims the text and strips a leading caption and a
 * trailing unit, ignoring case, then requires JUCE's reader to consume every remaining character.
 */
#include "components/TypedNumber.h"

#include <cmath>

namespace Pulsekin
{
std::optional<double> typedNumber (const juce::String& text, const juce::String& caption, const juce::String& unit)
{
    auto number = text.trim();
    if (caption.isNotEmpty() && number.startsWithIgnoreCase (caption))
        number = number.substring (caption.length()).trimStart();
    if (unit.isNotEmpty() && number.endsWithIgnoreCase (unit))
        number = number.dropLastCharacters (unit.length()).trimEnd();
    if (number.isEmpty())
        return std::nullopt;

    auto cursor = number.getCharPointer();
    const auto start = cursor;
    const double value = juce::CharacterFunctions::readDoubleValue (cursor);
    // No digits read, leftover text as in "4o", or an infinite or NaN result each count as no
    // number.
    if (cursor == start || ! cursor.isEmpty() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}
} // namespace Pulsekin
