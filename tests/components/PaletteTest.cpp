/*
 * Pins the shared palette: each named colour is compared with an exact ARGB value, the alpha
 * helpers are checked for their fraction-to-byte conversion and clamping, and namedFont is checked
 * to draw visible text both for a common typeface name and for one that cannot exist.
 */
#include "components/Palette.h"

#include <gtest/gtest.h>

TEST (Palette, ThirteenOpaqueColours)
{
    // Every expected value has an alpha byte of ff, so a colour that became translucent would fail
    // here.
    const std::pair<juce::Colour, juce::uint32> colours[] = {
        { Palette::background, 0xff0a0a0f },     { Palette::backgroundRaised, 0xff121218 },
        { Palette::panel, 0xff151520 },          { Palette::surface, 0xff1a1a25 },
        { Palette::surfaceRaised, 0xff252530 },  { Palette::outline, 0xff303040 },
        { Palette::textDim, 0xffc0c0c8 },        { Palette::textBright, 0xfff0f0f5 },
        { Palette::electricCyan, 0xff00e5ff },   { Palette::electricGreen, 0xff00ff88 },
        { Palette::electricBlue, 0xff0099ff },   { Palette::electricOrange, 0xffff6600 },
        { Palette::accentBlue, 0xff00d4ff },
    };
    for (const auto& [colour, argb] : colours)
        EXPECT_EQ (colour.getARGB(), argb) << juce::String::toHexString (static_cast<juce::int64> (argb));
}

TEST (Palette, AlphaAsAFractionOrAByte)
{
    // A fraction f becomes roughly f times 255: 0.6 gives 153, 0.15 gives 38 and 0.08 gives 20;
    // 1.0 and 0.0 are the ends of the range.
    const std::pair<double, juce::uint8> fractions[] = { { 0.6, 153 }, { 0.15, 38 }, { 0.08, 20 }, { 1.0, 255 }, { 0.0, 0 } };
    for (const auto& [fraction, alpha] : fractions)
        EXPECT_EQ (Palette::atAlpha (Palette::electricCyan, fraction).getAlpha(), alpha) << fraction;

    EXPECT_EQ (Palette::atAlpha (Palette::electricCyan, 0.6).getARGB(), 0x9900e5ffu);
    EXPECT_EQ (Palette::atAlphaByte (Palette::electricCyan, 153).getARGB(), 0x9900e5ffu);
    // A byte above 255 is clamped to 255 and does not wrap around.
    EXPECT_EQ (Palette::atAlphaByte (Palette::textDim, 300).getAlpha(), 255);
}

// Text set in a typeface the system lacks must still be drawn, in the default sans-serif.
TEST (Palette, EveryNamedTypefaceDrawsTextEvenWhereTheSystemLacksIt)
{
    for (const juce::String name : { "Helvetica", "No Such Typeface Anywhere" })
    {
        const auto font = Palette::namedFont (name, 18.0f);
        // The name of the fallback font is only checked where the system lacks the typeface; the
        // drawing check below runs for both names.
        if (! Palette::hasTypeface (name))
            EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName()) << name;

        juce::Image image (juce::Image::ARGB, 140, 30, true);
        {
            // The Graphics object is scoped so it is destroyed, and its drawing finished, before
            // the pixels are counted.
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.setFont (font);
            g.drawText ("pulseKIN", 0, 0, 140, 30, juce::Justification::centred);
        }
        int inked = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                inked += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
        EXPECT_GT (inked, 40) << name << " drew no glyphs";
    }
}
