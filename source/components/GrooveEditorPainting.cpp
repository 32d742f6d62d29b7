// The step grid's painting: background, bar bands, ruler and playhead, lock, nudge strip, steps,
// selection glow and grouped blocks, in that order. Everything is drawn from the display cache
// and a copy of the block list; no engine lock is held while drawing.

#include "components/GrooveEditor.h"

#include "components/GroupedBlockControlPanel.h"
#include "components/Palette.h"
#include "processor/TactwrightAudioProcessor.h"

#include <cmath>

// refreshDisplayCache runs before any layer is drawn, so drawSteps, drawSelection and
// drawGroupedBlocks all read the refreshed entries. Each later call draws over the earlier ones,
// so the order of calls sets the stacking.
void GrooveEditor::paint (juce::Graphics& g)
{
    // drawSteps, drawSelection and drawGroupedBlocks each take cacheMutex themselves while they
    // read displayCache.
    refreshDisplayCache();
    drawBackground (g);

    // These are two one-pixel hairlines, a slightly stronger one on the grid's bottom row and a
    // fainter one on its top row. They are skipped until the grid has an area.
    if (! gridArea.isEmpty())
    {
        g.setColour (Palette::atAlpha (Palette::electricCyan, 0.06));
        g.fillRect (gridArea.getX(), gridArea.getBottom() - 1, gridArea.getWidth(), 1);
        g.setColour (Palette::atAlpha (Palette::electricCyan, 0.04));
        g.fillRect (gridArea.getX(), gridArea.getY(), gridArea.getWidth(), 1);
    }

    drawBarBands (g);
    // The ruler is placed in the 25 px above gridArea's top, so it is drawn only once the grid has
    // bounds.
    if (! gridArea.isEmpty())
        drawRuler (g);
    drawLockButton (g);
    drawNudgeButtons (g);
    drawSteps (g);
    drawSelection (g);
    // Blocks go on top of the steps and the selection glow. They are drawn from the vector
    // copyBlocks() returns.
    drawGroupedBlocks (g, copyBlocks());
}

// The two full-size gradients are most of a paint's cost and change only with the size: they are
// drawn once into an image and copied from it afterwards.
void GrooveEditor::drawBackground (juce::Graphics& g)
{
    // A zero or negative size leaves nothing to cache or draw.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    // The image is re-rendered only when its size differs from the component's. The first paint
    // and every resize therefore rebuild it, and other paints just blit it.
    if (backgroundCache.getWidth() != getWidth() || backgroundCache.getHeight() != getHeight())
    {
        // The final true clears the new image to transparent before the gradients are rendered
        // into it.
        backgroundCache = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics cached (backgroundCache);
        renderBackground (cached);
    }
    g.drawImageAt (backgroundCache, 0, 0);
}

// Draws a vertical dark gradient first. Over it goes a radial accent glow centred 20 px below the
// top middle, fading out 20 px above the bottom edge. A faint rounded border is inset by one pixel
// last.
void GrooveEditor::renderBackground (juce::Graphics& g) const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0f0f15), 0.0f, 0.0f, juce::Colour (0xff080810), 0.0f, h, false));
    g.fillAll();
    g.setGradientFill (juce::ColourGradient (Palette::atAlpha (Palette::accentBlue, 0.4), w / 2.0f, 20.0f,
                                            juce::Colours::transparentBlack, w / 2.0f, h - 20.0f, true));
    g.fillAll();
    g.setColour (Palette::atAlpha (Palette::textDim, 0.12));
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 3.0f, 0.5f);
}

// Each bar gets a faint tint, cycling through the four colours by bar index. A bar is skipped when
// its first step lies outside [viewStartStep, viewStartStep + viewStepCount). Bands are placed by
// bar index over numBars equal slices, e.g. width 800 and 4 bars gives 200 px each, so bar 2
// starts at x + 400.
void GrooveEditor::drawBarBands (juce::Graphics& g) const
{
    const juce::Colour bands[] = { Palette::electricBlue, Palette::electricGreen, Palette::electricOrange, juce::Colour (0xff9966ff) };
    const float barWidth = (float) gridArea.getWidth() / (float) numBars;
    for (int i = 0; i < numBars; ++i)
    {
        const int first = i * stepsPerBar;
        if (first < viewStartStep || first >= viewStartStep + viewStepCount)
            continue;
        g.setColour (Palette::atAlpha (bands[i % 4], 0.05));
        g.fillRect ((float) gridArea.getX() + (float) i * barWidth, (float) gridArea.getY(), barWidth,
                    (float) (getHeight() - gridArea.getY()));
    }
}

void GrooveEditor::drawRuler (juce::Graphics& g) const
{
    // The ruler strip is 22 px tall, from 25 px to 3 px above the grid's top.
    const auto top = (float) (gridArea.getY() - 25);
    const auto bottom = (float) (gridArea.getY() - 3);
    const juce::Rectangle<float> strip ((float) gridArea.getX(), top, (float) gridArea.getWidth(), 22.0f);
    g.setColour (Palette::atAlpha (Palette::panel, 0.3));
    g.fillRect (strip);
    g.setColour (Palette::atAlpha (Palette::electricCyan, 0.15));
    g.drawRect (strip, 1.0f);

    auto* engine = processor.getLiveGrooveEditor();
    // With no live engine, the playhead fraction is taken over 64 steps.
    const int activeCount = engine != nullptr ? engine->getActiveStepCount() : 64;
    const bool showing = isPlaying && currentStep >= 0;
    // p is the playhead's fraction through the active steps. For example, step 20 of 64 gives p =
    // 0.3125. It stays 0 when not playing, when currentStep is negative, or when the active count
    // is zero.
    const double p = showing && activeCount > 0 ? (double) currentStep / activeCount : 0.0;
    const float barWidth = (float) gridArea.getWidth() / (float) numBars;
    const double barSpan = 1.0 / numBars;

    for (int i = 0; i < numBars; ++i)
    {
        const float x = (float) gridArea.getX() + (float) i * barWidth;
        const double start = i * barSpan;
        // A bar is current when p falls in its [start, start + barSpan) slice. With 4 bars and p =
        // 0.3125, bar index 1 (0.25 to 0.5) is current and gets a 4 px line flanked by two 1 px
        // lines.
        const bool current = showing && p >= start && p < start + barSpan;
        g.setColour (Palette::atAlpha (Palette::electricCyan, current ? 0.9 : 0.4));
        g.drawLine (x, top, x, bottom, current ? 4.0f : 2.0f);
        if (current)
        {
            g.setColour (Palette::atAlpha (Palette::electricCyan, 0.3));
            g.drawLine (x - 1.0f, top, x - 1.0f, bottom, 1.0f);
            g.drawLine (x + 1.0f, top, x + 1.0f, bottom, 1.0f);
        }

        g.setColour (Palette::atAlpha (Palette::textDim, current ? 1.0 : 0.6));
        g.setFont (Palette::font (10.0f));
        // Bar numbers are 1-based and drawn 3 px right of each bar line.
        g.drawText (juce::String (i + 1), (int) x + 3, gridArea.getY() - 24, 30, 22, juce::Justification::centredLeft);

        // Beat ticks flash as the playhead passes and fade over one beat.
        for (int j = 1; j <= 3; ++j)
        {
            // Tick j sits j quarters into the bar. v is 1 when the playhead reaches the tick and
            // falls linearly to 0 a quarter bar later. The upper bound keeps ticks of later bars
            // dark. For example, p = 0.3125 with start 0.25 and barSpan 0.25 puts tick 1 at full
            // brightness.
            const double tickStart = start + j * 0.25 * barSpan;
            double v = 0.0;
            if (isPlaying && p >= tickStart && p < start + barSpan)
                v = juce::jmax (0.0, 1.0 - (p - tickStart) / (barSpan * 0.25));
            const float tx = x + (float) j * barWidth * 0.25f;
            g.setColour (Palette::atAlpha (Palette::electricCyan, 0.2 + 0.3 * v));
            g.drawLine (tx, top, tx, bottom, 1.0f);
        }
    }

    // This closing line marks the grid's right edge, after the last bar.
    g.setColour (Palette::atAlpha (Palette::electricCyan, 0.4));
    const auto end = (float) (gridArea.getX() + gridArea.getWidth());
    g.drawLine (end, top, end, bottom, 2.0f);
}

void GrooveEditor::drawLockButton (juce::Graphics& g)
{
    // The bounds are recomputed on every paint, 169 px in from the right edge at y 33. They are
    // stored in the lockButtonBounds member.
    lockButtonBounds = { (float) (getWidth() - 169), 33.0f, 24.0f, 24.0f };
    const auto b = lockButtonBounds;
    g.setColour (grooveLocked ? Palette::atAlpha (Palette::electricCyan, 0.2) : Palette::atAlpha (Palette::panel, 0.5));
    g.fillEllipse (b);

    g.setColour (grooveLocked ? Palette::electricCyan : Palette::textDim);
    // The lock body is 12 × 7.2 for the 24 px button: inner = 12, and k = 4.8 pushes the body's
    // top down. The jmax calls keep sizes non-negative if the bounds ever shrink below 12 px.
    const float inner = juce::jmax (b.getHeight() - 12.0f, 0.0f);
    const float k = juce::jmin (inner, 4.8f);
    g.fillRoundedRectangle (b.getX() + 6.0f, b.getY() + 6.0f + k, juce::jmax (b.getWidth() - 12.0f, 0.0f), inner - k, 2.0f);

    const float s = juce::jmax (b.getWidth() - 16.8f, 0.0f);
    // When locked, the shackle is a closed rounded rectangle resting on the body. When unlocked,
    // it is an open arc.
    if (grooveLocked)
    {
        g.drawRoundedRectangle (b.getX() + 9.4f, b.getY() + 9.4f, juce::jmax (s - 2.0f, 0.0f), 6.4f, 3.0f, 2.0f);
    }
    else
    {
        juce::Path shackle;
        shackle.addCentredArc (b.getX() + 8.4f + s * 0.4f, b.getY() + 12.6f, s * 0.4f, 4.2f, 0.0f, -2.513272f, 0.0f, true);
        g.strokePath (shackle, juce::PathStrokeType (2.0f));
    }

    // The hover ring needs both tests. The isMouseOver test keeps it unlit when the pointer
    // position happens to fall inside b while the mouse is over another component.
    if (b.contains (getMouseXYRelative().toFloat()) && isMouseOver())
    {
        g.setColour (Palette::atAlpha (Palette::electricCyan, 0.1));
        g.fillEllipse (b.expanded (2.0f));
    }
}

// Four buttons step by the amounts in the table. A hovered button gets a cyan fill and outline,
// plus a small caption 14 px below its top showing the magnitude with an "s" suffix, e.g. "10s"
// for "<<".
void GrooveEditor::drawNudgeButtons (juce::Graphics& g) const
{
    const char* labels[] = { "<<", "<", ">", ">>" };
    const int amounts[] = { -10, -1, 1, 10 };
    const auto mouse = getMouseXYRelative();
    for (int i = 0; i < 4; ++i)
    {
        const auto button = getNudgeButtonBounds (i);
        const bool hovered = isMouseOver() && button.contains (mouse);
        const auto area = button.toFloat();
        g.setColour (hovered ? Palette::atAlpha (Palette::electricCyan, 0.08) : Palette::atAlpha (Palette::surface, 0.12));
        g.fillRoundedRectangle (area, 2.0f);
        if (hovered)
        {
            g.setColour (Palette::atAlpha (Palette::electricCyan, 0.3));
            g.drawRoundedRectangle (area, 2.0f, 0.5f);
        }
        g.setFont (Palette::font (10.0f));
        g.setColour (hovered ? Palette::electricCyan : Palette::textDim);
        g.drawText (labels[i], button, juce::Justification::centred);
        if (hovered)
        {
            g.setFont (Palette::font (8.0f));
            g.setColour (Palette::atAlpha (Palette::textDim, 0.4));
            g.drawText (juce::String (std::abs (amounts[i])) + "s", button.getX(), button.getY() + 14, 40, 8, juce::Justification::centred);
        }
    }
}

// Shared by drawSteps and drawSelection so the glow hugs the same bar. Height is 8 for an inactive
// step and 6 for an active one with velocity under 0.01. Otherwise it is 65% of the grid height
// times velocity, but at least 12: grid 200 at velocity 0.5 gives 65, and at 0.05 gives 12. The
// bar is 70% of the cell wide with 15% margins, shifted by offsetPx, and its bottom sits 10% of
// the grid height above the grid's bottom.
GrooveEditor::BarGeometry GrooveEditor::barGeometry (const StepDisplayEntry& entry) const noexcept
{
    const auto gridHeight = (float) gridArea.getHeight();
    const float height = ! entry.isActive ? 8.0f : entry.velocity < 0.01f ? 6.0f : juce::jmax (12.0f, gridHeight * 0.65f * entry.velocity);
    const float width = entry.bounds.getWidth() * 0.7f;
    const float x = entry.bounds.getX() + entry.offsetPx + entry.bounds.getWidth() * 0.15f;
    const float top = (float) gridArea.getY() + gridHeight - gridHeight * 0.1f - height;
    return { x, width, top, height };
}

void GrooveEditor::drawSteps (juce::Graphics& g) const
{
    // The mutex is recursive, so this lock also works when the caller already holds cacheMutex.
    const std::lock_guard<std::recursive_mutex> lock (cacheMutex);
    if (! cacheValid || gridArea.getHeight() <= 0)
        return;

    for (const auto& entry : displayCache)
    {
        // Entries with empty hit bounds, or that are not free steps, are not drawn.
        if (entry.hitBounds.getWidth() <= 0.0f || entry.hitBounds.getHeight() <= 0.0f || ! entry.isFreeStep)
            continue;

        const auto bar = barGeometry (entry);
        const juce::Rectangle<float> area (bar.x, bar.top, bar.width, bar.height);
        // A sounding bar is shaded from 95% of the entry's alpha at the top to 75% at the bottom.
        // Silent and inactive bars get a flat fill.
        const bool sounding = entry.isActive && entry.velocity > 0.01f;
        if (sounding)
            g.setGradientFill (juce::ColourGradient (entry.colour.withAlpha (entry.alpha * 0.95f), area.getCentreX(), area.getY(),
                                                    entry.colour.withAlpha (entry.alpha * 0.75f), area.getCentreX(), area.getBottom(), false));
        else
            g.setColour (entry.colour.withAlpha (entry.alpha));
        g.fillRoundedRectangle (area, 3.0f);

        // The thin outline is left off selected bars, which get drawSelection's glow instead.
        if (sounding && ! entry.isSelected)
        {
            g.setColour (entry.colour.withAlpha (entry.alpha * 0.4f));
            g.drawRoundedRectangle (area, 3.0f, 0.8f);
        }

        // Timing offsets beyond ±0.01 get a dot, blue for early and orange for late. Its diameter
        // is min(10, |timing| × 20 + 4): timing 0.2 gives rings of 12, 10 and 8 px. They are drawn
        // largest and faintest first, so the dense core ends on top.
        if (entry.isActive && std::abs (entry.timing) > 0.01f)
        {
            const auto colour = entry.timing < 0.0f ? Palette::electricBlue : Palette::electricOrange;
            const float d = juce::jmin (10.0f, std::abs (entry.timing) * 20.0f + 4.0f);
            const auto centre = area.getCentre();
            const std::pair<float, double> rings[] = { { d + 4.0f, 0.3 }, { d + 2.0f, 0.6 }, { d, 0.8 } };
            for (const auto& [diameter, alpha] : rings)
            {
                g.setColour (Palette::atAlpha (colour, alpha));
                g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
            }
        }

        // Inactive steps are crossed out corner to corner.
        if (! entry.isActive)
        {
            g.setColour (Palette::atAlpha (Palette::background, 0.5));
            g.drawLine (area.getX(), area.getY(), area.getRight(), area.getBottom(), 1.0f);
            g.drawLine (area.getX(), area.getBottom(), area.getRight(), area.getY(), 1.0f);
        }
    }
}

void GrooveEditor::drawSelection (juce::Graphics& g) const
{
    // With nothing selected, this returns before taking the lock.
    if (selectedSteps.empty())
        return;
    const std::lock_guard<std::recursive_mutex> lock (cacheMutex);
    if (! cacheValid)
        return;

    for (const int step : selectedSteps)
    {
        // Selected step numbers index displayCache directly, and numbers outside it are ignored.
        if (step < 0 || step >= (int) displayCache.size())
            continue;
        const auto& entry = displayCache[(size_t) step];
        if (! entry.isFreeStep || entry.hitBounds.getWidth() <= 0.0f || entry.hitBounds.getHeight() <= 0.0f)
            continue;
        const auto bar = barGeometry (entry);
        // The glow base extends 4 px above and below the bar. Three outlines expand it by 6, 4 and
        // 2 px, with alpha 0.4/n (about 0.13, 0.2, 0.4) and width n. The widest and faintest is
        // drawn first.
        const juce::Rectangle<float> base (bar.x, bar.top - 4.0f, bar.width, bar.height + 8.0f);
        for (int n = 3; n >= 1; --n)
        {
            g.setColour (Palette::atAlpha (Palette::electricCyan, 0.4 / n));
            g.drawRoundedRectangle (base.expanded (2.0f * (float) n), 2.0f, (float) n);
        }
    }
}

void GrooveEditor::drawGroupedBlocks (juce::Graphics& g, const std::vector<GroupedBlock>& blocks) const
{
    const std::lock_guard<std::recursive_mutex> lock (cacheMutex);
    if (blocks.empty() || displayCache.empty())
        return;

    // This lock is taken before the empty checks, unlike drawSelection's.
    const int total = getTotalSteps();
    const int active = getActiveSteps();
    const int panelBlock = groupedBlockPanel.getActiveBlockId();
    for (const auto& block : blocks)
    {
        const auto area = blockRectangle (block, total);
        // A block counts as selected when the control panel's active id (only ids above 0) matches
        // it, or when any step in its inclusive range is in selectedSteps. The loop stops at the
        // first hit.
        bool selected = panelBlock > 0 && panelBlock == block.id;
        for (int s = block.startStep; s <= block.endStep && ! selected; ++s)
            selected = selectedSteps.count (s) > 0;

        // Blocks that start at or beyond the active step count are drawn dim.
        const bool isActive = block.startStep < active;
        g.setColour (isActive ? Palette::atAlpha (Palette::electricCyan, 0.9) : Palette::atAlpha (Palette::backgroundRaised, 0.3));
        g.fillRoundedRectangle (area, 2.0f);
        g.setColour (isActive ? Palette::atAlpha (Palette::electricCyan, 0.3) : Palette::atAlpha (Palette::backgroundRaised, 0.2));
        g.drawRoundedRectangle (area, 2.0f, 0.5f);

        if (selected)
        {
            g.setColour (Palette::atAlpha (Palette::electricCyan, 0.8));
            g.drawRoundedRectangle (area.expanded (2.0f), 3.0f, 1.0f);
        }

        // Subdivision boundaries are marked with 3 px dots at i/subdivisions of the width. For
        // example, 4 subdivisions puts dots at 1/4, 2/4 and 3/4, vertically centred.
        if (block.subdivisions > 1)
        {
            g.setColour (Palette::atAlpha (Palette::electricCyan, 0.2));
            for (int i = 1; i < block.subdivisions; ++i)
                g.fillEllipse (area.getX() + (float) i * area.getWidth() / (float) block.subdivisions - 1.5f,
                               area.getY() + area.getHeight() / 2.0f - 1.5f, 3.0f, 3.0f);
        }
    }
}
