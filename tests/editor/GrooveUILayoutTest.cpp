/*
 * These tests check GrooveUI at its native 1200 × 700 size. Children are found by component name
 * or by type, then compared against exact bounds, tooltip prefixes, button texts, combo box items
 * and knob value texts. NativePanel pairs a processor with a panel sized at construction, so every
 * test starts from the same layout. The last test covers a panel with no processor and a panel too
 * short for its grid.
 */
#include "editor/GrooveUI.h"
#include "processor/TactwrightAudioProcessor.h"
#include "support/ComponentLookup.h"

#include <gtest/gtest.h>

namespace
{
// Returns an empty string for a null component or one that is not a TooltipClient. A missing child
// therefore fails the prefix check below instead of crashing.
juce::String tooltipOf (juce::Component* component)
{
    auto* client = dynamic_cast<juce::TooltipClient*> (component);
    return client != nullptr ? client->getTooltip() : juce::String();
}

// The processor is declared before the panel, so it is constructed first and destroyed last, and
// it outlives the panel that points to it.
struct NativePanel
{
    TactwrightAudioProcessor processor;
    GrooveUI panel { &processor };
    NativePanel() { panel.setBounds (0, 0, 1200, 700); }
};
} // namespace

TEST (MainPanel, ChildrenSitWhereTheLayoutPutsThemAtNativeSize)
{
    NativePanel p;
    struct Case { const char* name; juce::Rectangle<int> bounds; };
    // The header row sits at y 4 and is 22 px high. Selectors are 110 px wide and start 116 px
    // apart, for example 20 and then 136.
    const Case cases[] = {
        { "GrooveTemplateSelector", { 20, 4, 110, 22 } }, { "VelocityPatternSelector", { 136, 4, 110, 22 } },
        { "Groove2Selector", { 252, 4, 110, 22 } },       { "CombinationSelector", { 368, 4, 110, 22 } },
        { "CombineButton", { 484, 4, 110, 22 } },         { "ClearGrooveButton", { 600, 4, 110, 22 } },
        { "InfectifyButton", { 716, 4, 110, 22 } },       { "ScaleSelector", { 832, 4, 45, 22 } },
        { "MIDI_Export", { 1080, 4, 100, 22 } },          { "ActiveStepsSlider", { 30, 190, 1140, 20 } },
    };
    for (const auto& c : cases)
    {
        auto* child = childNamed (p.panel, c.name);
        ASSERT_NE (child, nullptr) << c.name;
        EXPECT_EQ (child->getBounds(), c.bounds) << c.name;
    }

    // The Save button has no name, so it is found by its text; if several buttons read Save, the
    // last one is kept.
    juce::TextButton* save = nullptr;
    for (auto* button : childrenOfType<juce::TextButton> (p.panel))
        if (button->getButtonText() == "Save")
            save = button;
    ASSERT_NE (save, nullptr);
    EXPECT_EQ (save->getName(), "");
    EXPECT_EQ (save->getBounds(), juce::Rectangle<int> (974, 2, 100, 25));

    // The three knobs sit 170 px apart in child order. The value texts below show that they are
    // swing, velocity depth and magnetism, in that order.
    const auto knobs = childrenOfType<ParameterKnob> (p.panel);
    ASSERT_EQ (knobs.size(), 3u);
    EXPECT_EQ (knobs[0]->getBounds(), juce::Rectangle<int> (395, 85, 70, 70));
    EXPECT_EQ (knobs[1]->getBounds(), juce::Rectangle<int> (565, 85, 70, 70));
    EXPECT_EQ (knobs[2]->getBounds(), juce::Rectangle<int> (735, 85, 70, 70));

    ASSERT_NE (p.panel.getStepGrid(), nullptr);
    EXPECT_EQ (p.panel.getStepGrid()->getBounds(), juce::Rectangle<int> (30, 225, 1140, 325));

    // The bottom row's split follows the microtiming panel's active block.
    const auto dropZone = childrenOfType<FileDropZone> (p.panel);
    ASSERT_EQ (dropZone.size(), 1u);
    auto* micro = p.panel.getMicrotimingPanel();
    // The drop zone and the microtiming panel share the 1140 px from 30 to 1170 with a 10 px gap:
    // 451 + 10 + 679 before the block is shown, and 245 + 10 + 885 after.
    EXPECT_EQ (dropZone[0]->getBounds(), juce::Rectangle<int> (30, 570, 451, 110));
    EXPECT_EQ (micro->getBounds(), juce::Rectangle<int> (491, 570, 679, 110));
    GroupedBlock block;
    block.id = 1000;
    micro->showBlock (block); // the panel lays itself out again when told
    EXPECT_EQ (dropZone[0]->getBounds(), juce::Rectangle<int> (30, 570, 245, 110));
    EXPECT_EQ (micro->getBounds(), juce::Rectangle<int> (285, 570, 885, 110));
}

TEST (MainPanel, MidiOutputControlsAreVisibleAndClearOfEveryOtherControl)
{
    NativePanel p;
    std::vector<juce::Component*> midi;
    for (const auto* name : { "MIDI Out", "MidiDeviceSelector", "MidiChannel", "MidiBaseNote", "MidiOutputLabel",
                              "MidiChannelLabel", "MidiBaseNoteLabel" })
    {
        auto* child = childNamed (p.panel, name);
        ASSERT_NE (child, nullptr) << name;
        EXPECT_TRUE (child->isVisible()) << name;
        EXPECT_FALSE (child->getBounds().isEmpty()) << name;
        EXPECT_TRUE (p.panel.getLocalBounds().contains (child->getBounds())) << name;
        midi.push_back (child);
    }
    for (auto* other : p.panel.getChildren())
    {
        // The MIDI controls are not compared with each other, and any TooltipWindow child is left
        // out, so only overlaps with the rest of the panel count.
        if (std::find (midi.begin(), midi.end(), other) != midi.end() || dynamic_cast<juce::TooltipWindow*> (other) != nullptr)
            continue;
        for (auto* control : midi)
            EXPECT_FALSE (control->getBounds().intersects (other->getBounds()))
                << control->getName() << " overlaps " << other->getName() << " " << other->getBounds().toString();
    }
}

TEST (MainPanel, NamesTextsTooltipsAndRanges)
{
    NativePanel p;
    struct Case { const char* name; const char* tooltipStart; };
    const Case cases[] = {
        { "GrooveTemplateSelector", "Groove A - Select a groove" }, { "VelocityPatternSelector", "Velocity Patterns - Select" },
        { "Groove2Selector", "Groove B - Select" },                  { "CombinationSelector", "Combination Method - Select" },
        { "CombineButton", "Combine - Merge Groove A" },             { "ClearGrooveButton", "Clear - Reset groove" },
        { "InfectifyButton", "Infectify - Apply" },                  { "ScaleSelector", "Click to change plugin window size" },
        { "ActiveStepsSlider", "Active Steps - Controls" },          { "MidiChannel", "MIDI channel for external output (1-16)" },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (tooltipOf (childNamed (p.panel, c.name)).startsWith (c.tooltipStart)) << c.name;

    auto* combine = dynamic_cast<juce::TextButton*> (childNamed (p.panel, "CombineButton"));
    ASSERT_NE (combine, nullptr);
    EXPECT_EQ (combine->getButtonText(), "Combine Grooves");
    // Combine starts out disabled.
    EXPECT_FALSE (combine->isEnabled());

    const auto knobs = childrenOfType<ParameterKnob> (p.panel);
    ASSERT_EQ (knobs.size(), 3u);
    EXPECT_EQ (knobs[0]->getValueText(), "0%");
    // Velocity depth defaults to 100 and shows one decimal, while swing and magnetism start at 0
    // and show whole percents.
    EXPECT_EQ (knobs[1]->getValueText(), "100.0%");
    EXPECT_EQ (knobs[2]->getValueText(), "0%");
    // Swing and magnetism run -1...1 and read as percent of that range; the value stays as it is.
    knobs[0]->setValue (0.5f, false);
    knobs[2]->setValue (-0.37f, false);
    EXPECT_EQ (knobs[0]->getValueText(), "50%");
    EXPECT_EQ (knobs[2]->getValueText(), "-37%");
    EXPECT_FLOAT_EQ (knobs[0]->getValue(), 0.5f);

    auto* combination = dynamic_cast<juce::ComboBox*> (childNamed (p.panel, "CombinationSelector"));
    ASSERT_NE (combination, nullptr);
    // An ID of 0 means no combination method is selected at start.
    EXPECT_EQ (combination->getSelectedId(), 0);
    // Item IDs do not follow display order, so each position is checked against its own ID and
    // text.
    const std::pair<int, const char*> items[] = { { 1, "Mix 50/50" }, { 6, "A Dominant (75/25)" }, { 7, "B Dominant (25/75)" },
                                                  { 8, "Random Mix" }, { 2, "Alternate Eighths" }, { 3, "Alternate Bars" },
                                                  { 5, "4+4 Pattern" }, { 9, "4+2 Pattern" }, { 4, "6+2 Pattern" },
                                                  { 12, "6+2 Alt Pattern" }, { 13, "10+2 Pattern" }, { 14, "10+6 Pattern" },
                                                  { 10, "14+2 Pattern" }, { 11, "30+2 Pattern" } };
    ASSERT_EQ (combination->getNumItems(), 14);
    for (int i = 0; i < 14; ++i)
    {
        EXPECT_EQ (combination->getItemId (i), items[i].first);
        EXPECT_EQ (combination->getItemText (i), items[i].second);
    }

    // Construction sends nothing to the processor.
    EXPECT_FLOAT_EQ (p.processor.getLiveGrooveEditor()->getVelocityDepth(), 1.0f);
}

TEST (MainPanel, WithoutAProcessorItBuildsWithoutGridOrExport)
{
    // Without a processor the panel has neither a step grid nor a MIDI export button, and it must
    // still paint.
    GrooveUI panel (nullptr);
    panel.setBounds (0, 0, 1200, 700);
    EXPECT_EQ (panel.getStepGrid(), nullptr);
    EXPECT_EQ (childNamed (panel, "MIDI_Export"), nullptr);
    juce::Image image (juce::Image::ARGB, 1200, 700, true);
    juce::Graphics g (image);
    panel.paintEntireComponent (g, false);

    panel.setBounds (0, 0, 1200, 300);

    // Shorter than header, knobs, slider and the grid's margin together: no negative grid.
    TactwrightAudioProcessor processor;
    // This is the same short height with a processor, so a grid exists and its height can be
    // checked.
    GrooveUI shortPanel (&processor);
    shortPanel.setBounds (0, 0, 1200, 300);
    EXPECT_EQ (shortPanel.getStepGrid()->getHeight(), 0);
}
