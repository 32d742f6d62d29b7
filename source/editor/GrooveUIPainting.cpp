// What the main panel draws behind and over its children.

#include "editor/GrooveUI.h"

#include "components/Palette.h"

namespace
{
// Each channel c becomes (int) (255 - (255 - c) / 1.15).
juce::Colour brightenedLogoColour (juce::Colour c)
{
    // Moves each channel about 13% of the way toward 255; alpha is kept. For example, 0 gives 255
    // - 221.7 = 33.3, stored as 33. 100 gives 255 - 134.8 = 120. 255 stays 255.
    const auto lift = [] (juce::uint8 channel) { return static_cast<juce::uint8> (static_cast<int> (255.0 - (255.0 - channel) / 1.15)); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

// A dark outline first: one pixel wider on each side and two pixels taller from the same top, so
// it shows as a shadow below. Then a faint outline on the exact bounds.
void drawGridFrame (juce::Graphics& g, juce::Rectangle<int> grid)
{
    const auto bounds = grid.toFloat();
    g.setColour (Palette::atAlphaByte (juce::Colours::black, 51));
    g.drawRoundedRectangle (bounds.getX() - 1.0f, bounds.getY(), bounds.getWidth() + 2.0f, bounds.getHeight() + 2.0f, 3.0f, 1.0f);
    g.setColour (Palette::atAlphaByte (Palette::textDim, 31));
    g.drawRoundedRectangle (bounds, 3.0f, 0.5f);
}
} // namespace

// Drawn in order: background, logo, specks, knob plate, grid frame, bottom shade and footer. Each
// later layer covers the earlier ones, and the children are drawn on top of all of it.
void GrooveUI::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    // A vertical gradient that is opaque at the top and alpha 250 at the bottom, with stops at 30%
    // and 70%.
    juce::ColourGradient background (Palette::background, w / 2.0f, 0.0f, Palette::atAlphaByte (Palette::background, 250), w / 2.0f, h, false);
    background.addColour (0.3, Palette::background);
    background.addColour (0.7, Palette::atAlphaByte (Palette::background, 252));
    g.setGradientFill (background);
    g.fillAll();

    // Logo plate and its glow.
    const juce::Rectangle<float> logo (20.0f, 53.0f, 125.0f, 25.0f);
    g.setGradientFill (juce::ColourGradient (Palette::atAlphaByte (Palette::surface, 31), 0.0f, 53.0f,
                                             Palette::atAlphaByte (Palette::surface, 51), 0.0f, 78.0f, false));
    g.fillRoundedRectangle (logo, 3.0f);
    g.setColour (Palette::atAlphaByte (Palette::electricCyan, 20));
    // Two glow outlines, each 1.5 px further out than the one before, around the plate at 20,53
    // sized 125x25. The second starts at 17,50 sized 131x31.
    g.drawRoundedRectangle (18.5f, 51.5f, 128.0f, 28.0f, 4.0f, 1.5f);
    g.setColour (Palette::atAlphaByte (Palette::electricCyan, 13));
    g.drawRoundedRectangle (17.0f, 50.0f, 131.0f, 31.0f, 5.0f, 2.0f);
    g.setColour (Palette::atAlphaByte (Palette::textDim, 38));
    g.drawRoundedRectangle (logo, 3.0f, 0.5f);

    const auto logoColour = brightenedLogoColour (Palette::electricCyan);
    g.setGradientFill (juce::ColourGradient (logoColour, 0.0f, 53.0f, Palette::atAlphaByte (logoColour, 242), 0.0f, 78.0f, false));
    g.setFont (Palette::namedFont ("Helvetica", 18.0f));
    g.drawText ("pulseKIN", logo, juce::Justification::centred, true);

    // The same faint specks on every paint and every panel.
    juce::Random specks (1);
    for (int i = 0; i < 100; ++i)
    {
        const float x = specks.nextFloat() * w;
        const float y = specks.nextFloat() * h;
        // Alpha falls in [0, 0.02). An exact zero takes the explicit fully transparent colour.
        const float alpha = specks.nextFloat() * 0.02f;
        g.setColour (alpha <= 0.0f ? Palette::textBright.withAlpha (static_cast<juce::uint8> (0)) : Palette::atAlpha (Palette::textBright, alpha));
        g.fillRect (x, y, 1.0f, 1.0f);
    }

    if (swingKnob != nullptr && velocityDepthKnob != nullptr && magnetismKnob != nullptr)
    {
        // One plate behind all three knobs: the union of their bounds, grown by 15 px on every
        // side.
        const auto plate = swingKnob->getBounds().getUnion (velocityDepthKnob->getBounds()).getUnion (magnetismKnob->getBounds())
                               .expanded (15).toFloat();
        g.setColour (Palette::atAlphaByte (Palette::surface, 20));
        g.fillRoundedRectangle (plate, 3.0f);
        g.setColour (Palette::atAlphaByte (Palette::textDim, 15));
        g.drawRoundedRectangle (plate, 3.0f, 0.5f);
    }

    // Drawn only while the editor is visible. paintOverChildren draws the same frame again over
    // it.
    if (grooveEditor != nullptr && grooveEditor->isVisible())
        drawGridFrame (g, grooveEditor->getBounds());

    // Shades the bottom 50 px from transparent down to black at alpha 38.
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, h - 50.0f,
                                             Palette::atAlphaByte (juce::Colours::black, 38), 0.0f, h, false));
    g.fillRect (0.0f, h - 50.0f, w, 50.0f);

    // Gives "Pulsekin v1.0.1".
    const auto footer = "Pulsekin " + juce::String::formatted ("v%d.%d.%d", 1, 0, 1);
    const auto footerFont = Palette::font (8.5f);
    // Measured by laying the glyphs out: Font's own width query is deprecated in JUCE 8.
    juce::GlyphArrangement footerGlyphs;
    footerGlyphs.addLineOfText (footerFont, footer, 0.0f, 0.0f);
    // The width is rounded up to whole pixels so the text fits its box.
    const int textWidth = juce::roundToInt (std::ceil (footerGlyphs.getBoundingBox (0, -1, true).getWidth()));
    g.setColour (Palette::atAlphaByte (Palette::textDim, 102));
    g.setFont (footerFont);
    // The box is textWidth + 10 wide and starts 25 px before the text width from the right edge.
    // With right justification, the text ends 15 px from the right edge, 18 px above the bottom.
    g.drawText (footer, getWidth() - textWidth - 25, getHeight() - 18, textWidth + 10, 12,
                juce::Justification::centredRight, false);
}

// Checks for a non-zero size rather than visibility, so the frame is drawn over the children
// whenever the editor has an area.
void GrooveUI::paintOverChildren (juce::Graphics& g)
{
    if (grooveEditor != nullptr && grooveEditor->getWidth() > 0 && grooveEditor->getHeight() > 0)
        drawGridFrame (g, grooveEditor->getBounds());
}
