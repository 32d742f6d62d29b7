/*
 * Keeps knobs, an ungroup button and two labels in step with one grouped block, and turns user
 * knob moves into callbacks carrying the block's id. Values pushed in by loadBlock, setDivisions
 * and clearActiveBlock are set under isUpdatingFromBlock, so the knob handlers return without
 * echoing them back. Handlers report only while activeBlockId is positive. The divisions knob
 * holds a 0–1 position that maps exponentially onto 1 to getMaxDivisions(), a cap derived from the
 * block's length in milliseconds (step count and tempo from setBlockContext or loadBlock) over a 5
 * ms spacing. refreshLabels rebuilds both labels from the same figures.
 */
#include "components/GroupedBlockControlPanel.h"

#include "components/Palette.h"

#include <cmath>

namespace
{
// The hint is the panel's tooltip while no block is active, and blockTooltip replaces it while one
// is.
const char* const hintTooltip = "Shift + click consecutive steps and press 'g' to form a group; this panel will allow you to edit the group's microtiming";
const char* const blockTooltip = "Grouped Block Controls - Use the knobs to control subdivisions, timing curve, and rotation of the selected grouped block.";
} // namespace

GroupedBlockControlPanel::GroupedBlockControlPanel()
{
    // The divisions knob stores a 0–1 position, not a count. Its suffix carries the count, and
    // position 0 means one division.
    divisionsKnob.setLabel ("Divisions");
    divisionsKnob.setRange (0.0f, 1.0f, 0.01f);
    divisionsKnob.setValue (0.0f, false);
    divisionsKnob.setSuffix (" (1)");
    divisionsKnob.setTooltip ("Divisions - number of timing subdivisions within the grouped block. Higher values divide the group into more total steps (max 256 for extreme glitch effects).");

    tensionKnob.setLabel ("Tension");
    tensionKnob.setRange (-1.0f, 1.0f, 0.01f);
    tensionKnob.setValue (0.0f, false);
    tensionKnob.setDefaultValue (0.0f);
    tensionKnob.setSuffix ("%");
    tensionKnob.setTooltip ("Tension - controls the timing curve of the block. Negative values rush (compress to start), positive values drag (compress to end). 0 = linear timing.");

    rotationKnob.setLabel ("Rotation");
    rotationKnob.setRange (0.0f, 360.0f, 1.0f);
    rotationKnob.setValue (0.0f, false);
    rotationKnob.setDefaultValue (0.0f);
    rotationKnob.setSuffix (" deg");
    rotationKnob.setTooltip ("Rotation - rotates the timing pattern within the block. Range: 0-360 degrees (0 = no rotation, 360 = full cycle rotation).");

    ungroupButton.setColour (juce::TextButton::buttonColourId, Palette::atAlpha (juce::Colour (0xff8b0000), 0.8));
    ungroupButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    divCountLabel.setFont (Palette::font (14.0f, true));
    divCountLabel.setColour (juce::Label::textColourId, juce::Colour (0xff00ffff));
    timingInfoLabel.setFont (Palette::font (11.0f));
    timingInfoLabel.setJustificationType (juce::Justification::centred);

    for (auto* child : std::initializer_list<juce::Component*> { &divisionsKnob, &tensionKnob, &rotationKnob, &ungroupButton,
                                                                &divCountLabel, &timingInfoLabel })
        addAndMakeVisible (*child);
    setTooltip (hintTooltip);

    // Ignored while values are being pushed in or with no active block. Otherwise it converts the
    // position to a count, updates the suffix, stored count and labels, and only then reports the
    // count.
    divisionsKnob.onValueChange = [this] (float position)
    {
        if (isUpdatingFromBlock || activeBlockId <= 0)
            return;
        const int n = divisionsForPosition (position);
        divisionsKnob.setSuffix (" (" + juce::String (n) + ")");
        divisions = n;
        refreshLabels();
        if (onDivisionsChanged)
            onDivisionsChanged (activeBlockId, n);
    };
    tensionKnob.onValueChange = [this] (float value)
    {
        if (! isUpdatingFromBlock && activeBlockId > 0 && onTensionChanged)
            onTensionChanged (activeBlockId, value);
    };
    rotationKnob.onValueChange = [this] (float degrees)
    {
        // The knob works in degrees but reports a fraction of a turn: 90 becomes 0.25.
        if (! isUpdatingFromBlock && activeBlockId > 0 && onRotationChanged)
            onRotationChanged (activeBlockId, degrees / 360.0f);
    };
    ungroupButton.onClick = [this]
    {
        // The block is reported before the panel clears itself, so the callback still sees a valid
        // id. Afterwards activeBlockId is -1.
        if (activeBlockId > 0 && onUngroup)
        {
            onUngroup (activeBlockId);
            clearActiveBlock();
        }
    };
    refreshLabels();
}

// Only the id and tooltip change here; loadBlock is what moves the knobs to a block's values.
void GroupedBlockControlPanel::setActiveBlock (int id)
{
    activeBlockId = id;
    setTooltip (blockTooltip);
    repaint();
}

void GroupedBlockControlPanel::clearActiveBlock()
{
    activeBlockId = -1;
    setTooltip (hintTooltip);
    // The knob resets happen under the flag, so none of them reaches a callback.
    const juce::ScopedValueSetter<bool> pushing (isUpdatingFromBlock, true);
    divisionsKnob.setValue (0.0f, false);
    divisionsKnob.setSuffix (" (1)");
    tensionKnob.setValue (0.0f, false);
    rotationKnob.setValue (0.0f, false);
    repaint();
}

void GroupedBlockControlPanel::setBlockContext (int stepCount, double newBpm)
{
    blockStepCount = stepCount;
    bpm = newBpm;
    refreshLabels();
}

// For example, 4 steps at 120 bpm last 500 ms, giving 100 divisions. The result is clamped to
// 1–256, so a block shorter than 5 ms still allows one.
int GroupedBlockControlPanel::getMaxDivisions() const noexcept
{
    // The block's length over the 5 ms minimum note spacing.
    const double x = blockMilliseconds() / 5.0;
    int result = (int) juce::jlimit (0.0, 1.0e6, x);
    if (stepsPerBar >= 64 && result >= 65)
        result = 64;
    return juce::jlimit (1, 256, result);
}

int GroupedBlockControlPanel::divisionsForPosition (float p) const noexcept
{
    const int m = getMaxDivisions();
    if (p <= 0.0f)
        return 1;
    if (p >= 1.0f)
        return m;
    // Positions map as n = round(2^(log2(m) × p)), e.g. m = 100 and p = 0.5 gives 10. Both ends
    // are pinned so the knob's extremes always reach exactly 1 and m.
    return juce::jlimit (1, m, juce::roundToInt (std::pow (2.0, std::log2 ((double) m) * p)));
}

float GroupedBlockControlPanel::positionForDivisions (int n) const noexcept
{
    const int m = getMaxDivisions();
    if (n <= 1)
        return 0.0f;
    if (n >= m)
        return 1.0f;
    // This inverts the curve: 10 of a maximum of 100 gives position 0.5. Because of rounding,
    // neighbouring counts can share a position.
    return juce::jlimit (0.0f, 1.0f, (float) (std::log2 ((double) n) / std::log2 ((double) m)));
}

// The labels take the new count first. The knob is then moved under the flag, so its handler does
// not send onDivisionsChanged back. The count is not clamped to getMaxDivisions().
void GroupedBlockControlPanel::setDivisions (int n)
{
    divisions = n;
    refreshLabels();
    const juce::ScopedValueSetter<bool> pushing (isUpdatingFromBlock, true);
    divisionsKnob.setValue (positionForDivisions (n), false);
    divisionsKnob.setSuffix (" (" + juce::String (n) + ")");
}

void GroupedBlockControlPanel::loadBlock (const GroupedBlock& block)
{
    const juce::ScopedValueSetter<bool> pushing (isUpdatingFromBlock, true);
    // The step range is inclusive (steps 4 to 7 give 4). The count is set before
    // positionForDivisions so the position is computed against this block's maximum. The tempo is
    // left unchanged.
    blockStepCount = block.endStep - block.startStep + 1;
    divisions = block.subdivisions;
    divisionsKnob.setValue (positionForDivisions (block.subdivisions), false);
    divisionsKnob.setSuffix (" (" + juce::String (block.subdivisions) + ")");
    tensionKnob.setValue (block.tension, false);
    // The block stores rotation as a fraction of a turn, while the knob shows degrees.
    rotationKnob.setValue (block.rotation * 360.0f, false);
    refreshLabels();
}

juce::String GroupedBlockControlPanel::getDivisionCountText() const
{
    // Gives "1 div" and "8 divs"; a count of 0 would also read "0 div".
    return juce::String (divisions) + " div" + (divisions > 1 ? "s" : "");
}

double GroupedBlockControlPanel::blockMilliseconds() const noexcept
{
    const double usableBpm = bpm > 0.0 && std::isfinite (bpm) ? bpm : 120.0;
    // A step is 4/stepsPerBar beats, and a tempo that is not positive and finite falls back to
    // 120. For example, 8 steps at 100 bpm is 0.25 × 8 × 600 = 1200 ms.
    return (4.0 / stepsPerBar) * blockStepCount * 60000.0 / usableBpm;
}

juce::String GroupedBlockControlPanel::getTimingText() const
{
    // The count is floored at 1 to avoid dividing by zero. For example, 500 ms over 8 divisions
    // gives "62.5ms/note", and results under 10 ms and under 5 ms get warning suffixes.
    const double t = blockMilliseconds() / juce::jmax (1, divisions);
    auto text = juce::String (t, 1) + "ms/note";
    if (t < 5.0)
        text << juce::String (juce::CharPointer_UTF8 (" \xe2\x9a\xa0 TOO FAST"));
    else if (t < 10.0)
        text << juce::String (juce::CharPointer_UTF8 (" \xe2\x9a\xa1 GLITCH"));
    return text;
}

void GroupedBlockControlPanel::refreshLabels()
{
    divCountLabel.setText (getDivisionCountText(), juce::dontSendNotification);
    timingInfoLabel.setText (getTimingText(), juce::dontSendNotification);
    const double t = blockMilliseconds() / juce::jmax (1, divisions);
    // The colour uses the same 5 ms and 10 ms thresholds as getTimingText's suffixes, so the
    // label's colour and warning text agree.
    const auto colour = t < 5.0 ? Palette::atAlpha (juce::Colour (0xffff0000), 0.9)
                                : t < 10.0 ? Palette::atAlpha (juce::Colour (0xffffa500), 0.9)
                                           : Palette::atAlpha (juce::Colour (0xff90ee90), 0.7);
    timingInfoLabel.setColour (juce::Label::textColourId, colour);
}
