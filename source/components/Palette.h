#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's one palette and its drawing rules. Standard widgets keep JUCE's default
// LookAndFeel_V4 dark scheme (no custom look-and-feel is installed); each panel sets its widgets'
// colour ids from these constants, and the custom components paint with them.
namespace Palette
{
inline const juce::Colour background { 0xff0a0a0f };
inline const juce::Colour backgroundRaised { 0xff121218 };
inline const juce::Colour panel { 0xff151520 };
inline const juce::Colour surface { 0xff1a1a25 };
inline const juce::Colour surfaceRaised { 0xff252530 };
inline const juce::Colour outline { 0xff303040 };
inline const juce::Colour textDim { 0xffc0c0c8 };
inline const juce::Colour textBright { 0xfff0f0f5 };
inline const juce::Colour electricCyan { 0xff00e5ff };
inline const juce::Colour electricGreen { 0xff00ff88 };
inline const juce::Colour electricBlue { 0xff0099ff };
inline const juce::Colour electricOrange { 0xffff6600 };
inline const juce::Colour accentBlue { 0xff00d4ff };

// A colour with its alpha replaced: a fraction of full opacity (0.6 gives 153) ...
inline juce::Colour atAlpha (juce::Colour colour, double fraction) noexcept
{
    return colour.withAlpha (static_cast<juce::uint8> (juce::roundToInt (juce::jlimit (0.0, 1.0, fraction) * 255.0)));
}

// ... or the 8-bit alpha itself (0 to 255).
inline juce::Colour atAlphaByte (juce::Colour colour, int alpha) noexcept
{
    return colour.withAlpha (static_cast<juce::uint8> (juce::jlimit (0, 255, alpha)));
}

// The default typeface, plain unless bold, at a height.
juce::Font font (float height, bool bold = false);

// A named typeface where this system has it; the default sans-serif otherwise, so a missing
// typeface (e.g. "Helvetica" on Linux) is never left to platform font matching, which may draw
// nothing or something unlike the design.
juce::Font namedFont (const juce::String& typefaceName, float height, bool bold = false);

// Whether the system has a typeface of that name (the list is read once).
bool hasTypeface (const juce::String& typefaceName);
} // namespace Palette
