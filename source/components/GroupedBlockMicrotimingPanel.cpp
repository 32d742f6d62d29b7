/*
 * Edits one grouped block's microtiming through rotary sliders and an envelope combo box, and
 * previews where the block's notes fall. showBlock copies a block into members and controls
 * without notifications, caps the divisions range and reports the values once, while clearBlock
 * hides the controls. Every user change goes through controlChanged, which reads all controls
 * back, re-caps divisions when the envelope changes, and calls reportParameters. resized splits
 * the panel into a preview on the left and a control column up to 260 px wide on the right,
 * showing controls only while a block is active. paint draws the notes that previewNoteBounds lays
 * out from subdivisionPositions, subdivisions and gate.
 */
#include "components/GroupedBlockMicrotimingPanel.h"

#include "components/Palette.h"

#include <algorithm>

GroupedBlockMicrotimingPanel::GroupedBlockMicrotimingPanel() : accentColour (Palette::electricCyan)
{
    struct Setup { juce::Slider& slider; double min, max, step, value; };
    // Each slider gets its range, default, colours and the shared change handler.
    // addChildComponent leaves them hidden until resized shows them for an active block.
    for (const auto& s : { Setup { gateSlider, 20.0, 100.0, 0.1, 100.0 }, Setup { fadeSlider, -100.0, 100.0, 0.1, 0.0 },
                           Setup { divisionsSlider, 1.0, 32.0, 1.0, 8.0 }, Setup { tensionSlider, -1.0, 1.0, 0.01, 0.0 },
                           Setup { rotationSlider, 0.0, 1.0, 0.01, 0.0 } })
    {
        s.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        s.slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        s.slider.setRange (s.min, s.max, s.step);
        s.slider.setValue (s.value, juce::dontSendNotification);
        s.slider.setColour (juce::Slider::thumbColourId, Palette::electricCyan);
        s.slider.setColour (juce::Slider::rotarySliderFillColourId, Palette::atAlpha (Palette::electricCyan, 0.7));
        s.slider.setColour (juce::Slider::rotarySliderOutlineColourId, Palette::atAlpha (Palette::electricCyan, 0.3));
        s.slider.onValueChange = [this] { controlChanged(); };
        addChildComponent (s.slider);
    }
    gateSlider.setName ("Gate");
    fadeSlider.setName ("Fade");
    divisionsSlider.setName ("Divisions");
    tensionSlider.setName ("Tension");
    rotationSlider.setName ("Rotation");

    // Item ids start at 1, so the selected id is envelopeType + 1 throughout.
    envelopeSelector.addItemList ({ "LIN", "EXP", "LOG", "S-C", "POW" }, 1);
    envelopeSelector.setTextWhenNothingSelected ("LIN");
    envelopeSelector.setSelectedId (1, juce::dontSendNotification);
    envelopeSelector.setJustificationType (juce::Justification::centred);
    envelopeSelector.setColour (juce::ComboBox::textColourId, Palette::atAlpha (Palette::textBright, 0.95));
    envelopeSelector.setColour (juce::ComboBox::outlineColourId, Palette::atAlpha (Palette::textDim, 0.15));
    envelopeSelector.setColour (juce::ComboBox::arrowColourId, Palette::atAlpha (Palette::textDim, 0.6));
    envelopeSelector.onChange = [this] { controlChanged(); };
    addChildComponent (envelopeSelector);

    setSize (400, 220);
}

int GroupedBlockMicrotimingPanel::computeMaxDivisions() const noexcept
{
    // The cap is 256/stepsPerBar per step times the step count, clamped to 4–256. For example, 16
    // steps per bar and 3 steps gives 48. The inner jmax keeps the per-step factor at least 1 for
    // bars longer than 256 steps.
    int c = juce::jlimit (4, 256, juce::jmax (1, 256 / stepsPerBar) * blockStepCount);
    if (stepsPerBar >= 64 && c > 64)
        c = 64;
    // Envelope type 4 (the fifth item) lowers the cap to 128.
    if (envelopeType == 4)
        c = juce::jmin (c, 128);
    return c;
}

void GroupedBlockMicrotimingPanel::showBlock (const GroupedBlock& block)
{
    activeBlockId = block.id;
    subdivisions = block.subdivisions;
    tension = block.tension;
    rotation = block.rotation;
    gate = block.gate;
    fade = block.fade;
    // Out-of-range envelope types are clamped to 0–4.
    envelopeType = juce::jlimit (0, 4, block.envelopeType);
    hasPositions = true;
    // When a block lists its step indices, their count is used; otherwise the inclusive start–end
    // range is.
    blockStepCount = block.stepIndices.empty() ? block.endStep - block.startStep + 1 : (int) block.stepIndices.size();
    maxDivisions = computeMaxDivisions();

    // The range is set before the value so the slider's clamping uses this block's cap rather than
    // the previous one's.
    divisionsSlider.setRange (1.0, maxDivisions, 1.0);
    divisionsSlider.setValue (subdivisions, juce::dontSendNotification);
    tensionSlider.setValue (tension, juce::dontSendNotification);
    rotationSlider.setValue (rotation, juce::dontSendNotification);
    gateSlider.setValue (gate, juce::dontSendNotification);
    fadeSlider.setValue (fade, juce::dontSendNotification);
    envelopeSelector.setSelectedId (envelopeType + 1, juce::dontSendNotification);

    // The listener hears of the change before resized makes the controls visible and the values
    // are reported.
    if (onActiveBlockChanged)
        onActiveBlockChanged (true);
    resized();
    reportParameters();
    repaint();
}

void GroupedBlockMicrotimingPanel::showBlockInColour (juce::Colour colour, const GroupedBlock& block)
{
    // The colour is stored before showBlock so its repaint already uses it.
    accentColour = colour;
    showBlock (block);
}

void GroupedBlockMicrotimingPanel::clearBlock()
{
    // Slider values are left as they were. resized hides the controls because activeBlockId is now
    // negative.
    activeBlockId = -1;
    hasPositions = false;
    if (onActiveBlockChanged)
        onActiveBlockChanged (false);
    resized();
    repaint();
}

void GroupedBlockMicrotimingPanel::updateMicrotimingData (const std::vector<float>& positions)
{
    // Positions are read as fractions of the block, 0 to 1, by previewNoteBounds.
    subdivisionPositions = positions;
    hasPositions = true;
    repaint();
}

void GroupedBlockMicrotimingPanel::controlChanged()
{
    subdivisions = (int) divisionsSlider.getValue();
    tension = (float) tensionSlider.getValue();
    rotation = (float) rotationSlider.getValue();
    gate = (float) gateSlider.getValue();
    fade = (float) fadeSlider.getValue();

    // An empty selection gives id 0, which jmax turns into type 0.
    const int newEnvelope = juce::jmax (0, envelopeSelector.getSelectedId() - 1);
    if (newEnvelope != envelopeType)
    {
        envelopeType = newEnvelope;
        // The cap depends on envelopeType, so it is recomputed only when the envelope changes. For
        // example, switching to type 4 with a cap of 256 and 200 subdivisions lowers both to 128.
        // The slider is updated without notification, so this handler is not re-entered.
        const int newMax = computeMaxDivisions();
        if (newMax != maxDivisions)
        {
            maxDivisions = newMax;
            divisionsSlider.setRange (1.0, maxDivisions, 1.0);
            if (subdivisions > maxDivisions)
                subdivisions = maxDivisions;
            divisionsSlider.setValue (subdivisions, juce::dontSendNotification);
        }
    }
    reportParameters();
    repaint();
}

void GroupedBlockMicrotimingPanel::reportParameters()
{
    // Nothing is reported without a block. The extended callback, when set, replaces the
    // four-argument one, so only one of them fires.
    if (activeBlockId < 0)
        return;
    if (onBlockParametersChangedExtended)
        onBlockParametersChangedExtended (activeBlockId, subdivisions, tension, rotation, gate, fade, envelopeType);
    else if (onBlockParametersChanged)
        onBlockParametersChanged (activeBlockId, subdivisions, tension, rotation);
}

//==============================================================================
void GroupedBlockMicrotimingPanel::resized()
{
    // For example, a width of 400 gives w4 = 396, a 260 px control column at x 138, and a 126 px
    // preview leaving a 10 px gap. At widths of 264 or less, the preview is empty.
    const int w4 = juce::jmax (getWidth() - 4, 0);
    const int h4 = juce::jmax (getHeight() - 4, 0);
    const int cw = juce::jmin (w4, 260);
    const int lw = w4 - cw;
    controlsArea = { lw + 2, 2, cw, h4 };
    previewArea = { 2, 2, lw - juce::jmin (lw, 10), h4 };

    const bool showing = activeBlockId >= 0;
    for (auto* control : std::initializer_list<juce::Component*> { &fadeSlider, &envelopeSelector, &gateSlider, &divisionsSlider,
                                                                  &tensionSlider, &rotationSlider })
        control->setVisible (showing);
    if (! showing)
        return;

    // cx is the control column's centre. The knobs sit in two rows 58 px apart, in columns at cx -
    // 99, cx - 17 and cx + 65.
    const int cx = controlsArea.getX() + juce::jmax (controlsArea.getWidth() - 6, 0) / 2;
    const int cy = controlsArea.getY();
    fadeSlider.setBounds (cx - 99, cy + 14, 40, 40);
    // Wider than the knobs' column (centred on it) so the curve's name fits beside the arrow.
    envelopeSelector.setBounds (cx - 29, cy + 26, 64, 17);
    gateSlider.setBounds (cx + 65, cy + 14, 40, 40);
    divisionsSlider.setBounds (cx - 99, cy + 72, 40, 40);
    tensionSlider.setBounds (cx - 17, cy + 72, 40, 40);
    rotationSlider.setBounds (cx + 65, cy + 72, 40, 40);
}

std::vector<juce::Rectangle<float>> GroupedBlockMicrotimingPanel::previewNoteBounds() const
{
    std::vector<juce::Rectangle<float>> notes;
    const auto inner = previewArea.toFloat().reduced (8.0f);
    // No notes are laid out for a zero subdivision count or a preview too narrow to hold any.
    if (subdivisions < 1 || inner.getWidth() <= 0.0f)
        return notes;

    std::vector<float> positions;
    // The first `subdivisions` reported positions are used when there are enough; otherwise notes
    // are spaced evenly at i/n.
    if ((int) subdivisionPositions.size() >= subdivisions)
        positions.assign (subdivisionPositions.begin(), subdivisionPositions.begin() + subdivisions);
    else
        for (int i = 0; i < subdivisions; ++i)
            positions.push_back ((float) i / (float) subdivisions);
    std::sort (positions.begin(), positions.end());

    // Each note spans from its position to the next one's, scaled by gate percent, less a 2 px gap
    // on each side, and is at least 2 px wide. For example, 4 even notes in 200 px at gate 100 are
    // each 50 - 4 = 46 px. A single note has no gap and spans the whole width times gate.
    const float gap = subdivisions >= 2 ? 2.0f : 0.0f;
    const float w = inner.getWidth();
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const float p = positions[i];
        const bool last = i + 1 == positions.size();
        // The last note's span runs past the end to the first note: positions 0.1, 0.6, 0.9 give
        // it 1 - 0.9 + 0.1 = 0.2.
        const float span = last ? 1.0f - p + positions.front() : positions[i + 1] - p;
        if (last && p > positions.front() && p + span * gate / 100.0f > 1.0f)
        {
            // A last note that would run past the end wraps round to the start.
            const float endWidth = (1.0f - p) * w * gate / 100.0f - 2.0f * gap;
            // Either piece of a split note is dropped when it would be 2 px wide or less.
            if (endWidth > 2.0f)
                notes.push_back ({ inner.getX() + w * p + gap, inner.getY(), endWidth, inner.getHeight() });
            const float startWidth = positions.front() * w * gate / 100.0f - 2.0f * gap;
            if (startWidth > 2.0f)
                notes.push_back ({ inner.getX() + gap, inner.getY(), startWidth, inner.getHeight() });
            continue;
        }
        notes.push_back ({ inner.getX() + w * p + gap, inner.getY(), juce::jmax (2.0f, span * w * gate / 100.0f - 2.0f * gap),
                           inner.getHeight() });
    }
    return notes;
}

void GroupedBlockMicrotimingPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Palette::atAlpha (Palette::background, 0.02));
    g.fillRoundedRectangle (bounds, 4.0f);

    if (activeBlockId < 0)
    {
        g.setColour (Palette::atAlpha (Palette::textDim, 0.3));
        g.setFont (Palette::font (10.0f));
        g.drawText ("Select a grouped block to edit microtiming", getLocalBounds(), juce::Justification::centred);
        return;
    }

    g.setColour (accentColour.withAlpha (0.15f));
    g.drawRoundedRectangle (bounds, 4.0f, 1.0f);
    g.setColour (accentColour.withAlpha (0.05f));
    g.fillRoundedRectangle (bounds.reduced (1.0f), 3.0f);

    g.setColour (Palette::surface);
    g.fillRoundedRectangle (previewArea.toFloat(), 3.0f);
    {
        // The clip keeps notes drawn with their minimum width or gap offset inside the preview.
        const juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (previewArea);
        const auto inner = previewArea.toFloat().reduced (8.0f);
        for (const auto& note : previewNoteBounds())
        {
            // Note opacity rises with x, from 0.7 at the preview's left edge to 1.0 at its right.
            const float p = inner.getWidth() > 0.0f ? (note.getX() - inner.getX()) / inner.getWidth() : 0.0f;
            g.setColour (accentColour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.7f + 0.3f * p)));
            g.fillRoundedRectangle (note, 2.0f);
            g.setColour (accentColour.withAlpha (0.9f));
            g.drawRoundedRectangle (note, 2.0f, 0.5f);
        }
    }

    g.setColour (Palette::surface);
    g.fillRoundedRectangle (controlsArea.toFloat(), 3.0f);
    g.setFont (Palette::font (9.0f));
    const std::pair<juce::Component*, juce::String> captions[] = { { &fadeSlider, "FADE" }, { &envelopeSelector, "ENVELOPE" },
                                                                   { &gateSlider, "GATE" }, { &divisionsSlider, "DIVISIONS" },
                                                                   { &tensionSlider, "TENSION" }, { &rotationSlider, "ROTATION" } };
    for (const auto& [control, text] : captions)
    {
        // Captions follow their control's visibility, so they appear only while a block is active.
        if (! control->isVisible())
            continue;
        // Each caption sits in a 10 px strip just above its control, 20 px wider on both sides.
        const juce::Rectangle<int> strip (control->getX() - 20, control->getY() - 11, control->getWidth() + 40, 10);
        g.setColour (Palette::atAlpha (Palette::textBright, 0.9));
        if (control == &divisionsSlider)
        {
            // The divisions caption is split: the name is right-aligned just left of centre, and
            // the live count is drawn in cyan just right of it.
            g.drawText (text + " ", strip.withTrimmedRight (strip.getWidth() / 2 - 10), juce::Justification::centredRight);
            g.setColour (Palette::electricCyan);
            g.drawText (juce::String (subdivisions), strip.withTrimmedLeft (strip.getWidth() / 2 + 10), juce::Justification::centredLeft);
        }
        else
        {
            g.drawText (text, strip, juce::Justification::centred);
        }
    }
}
