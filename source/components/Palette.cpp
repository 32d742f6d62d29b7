/*
 * Builds the palette's fonts. Every font goes through makeFont, which uses FontOptions under JUCE
 * 8 and the older constructor otherwise. namedFont uses the default sans-serif when hasTypeface
 * does not find the name.
 */
#include "components/Palette.h"

namespace Palette
{
namespace
{
juce::Font makeFont (const juce::String& typefaceName, float height, bool bold)
{
    const int style = bold ? juce::Font::bold : juce::Font::plain;
   #if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (typefaceName, height, style));
   #else
    return juce::Font (typefaceName, height, style);
   #endif
}
} // namespace

juce::Font font (float height, bool bold)
{
    return makeFont (juce::Font::getDefaultSansSerifFontName(), height, bold);
}

bool hasTypeface (const juce::String& typefaceName)
{
    // The static list is filled on the first call only, so typefaces installed later are not seen;
    // the lookup ignores case.
    static const juce::StringArray available = juce::Font::findAllTypefaceNames();
    return available.contains (typefaceName, true);
}

juce::Font namedFont (const juce::String& typefaceName, float height, bool bold)
{
    return hasTypeface (typefaceName) ? makeFont (typefaceName, height, bold) : font (height, bold);
}
} // namespace Palette
