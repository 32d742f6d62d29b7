/*
 * Checks how the main panel's groove, velocity-pattern and combination selectors are filled from
 * the processor, and how choosing in them drives it. Editors come from createEditorIfNeeded and
 * are owned by the test through openEditor. headingsOf reads a combo box's section headers from
 * its popup menu, and select picks an item by text with a synchronous notification so its effect
 * can be asserted immediately. The combine button is enabled, and its colour alpha raised, only
 * while groove B and a method are both chosen.
 */
#include "editor/TactwrightEditor.h"
#include "processor/TactwrightAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<TactwrightEditor> openEditor (TactwrightAudioProcessor& processor)
{
    // Ownership of the created editor passes to the returned pointer, so the editor is destroyed
    // when the test's pointer goes out of scope.
    return std::unique_ptr<TactwrightEditor> (dynamic_cast<TactwrightEditor*> (processor.createEditorIfNeeded()));
}

juce::StringArray headingsOf (juce::ComboBox& box)
{
    juce::StringArray headings;
    // Walks the root menu's items in display order and keeps only section headers, giving the
    // categories as the user sees them.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        if (it.getItem().isSectionHeader)
            headings.add (it.getItem().text);
    return headings;
}

void select (juce::ComboBox& box, const juce::String& text)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == text)
            return box.setSelectedId (box.getItemId (i), juce::sendNotificationSync);
    // Reached only when no item matched; the failure is recorded but the test keeps running.
    ADD_FAILURE() << "no item " << text;
}
} // namespace

TEST (MainPanelSelectors, FilledFromTheLibraryWithGrooveAShowingWhatPlays)
{
    TactwrightAudioProcessor processor;
    GrooveTemplate custom;
    custom.setCategory ("Custom");
    // Two user templates are saved under "Custom" and "Alpha", so the sort can be checked for a
    // category placed among the others and for one placed last.
    processor.getTemplateLibrary().saveTemplate ("Zz Custom", custom);
    custom.setCategory ("Alpha");
    processor.getTemplateLibrary().saveTemplate ("Aa Alpha", custom);

    auto editor = openEditor (processor);
    auto* panel = editor->getMainPanel();
    auto& grooveA = *panel->getGrooveASelector();

    // Groove A shows "Straight" while the processor still reports "Default": filling the list does
    // not load a template.
    EXPECT_EQ (grooveA.getText(), "Straight");
    EXPECT_EQ (processor.getCurrentTemplateName(), "Default") << "filling the selector loads nothing";
    // One item per available template, with IDs starting at 1.
    EXPECT_EQ (grooveA.getNumItems(), processor.getAvailableTemplates().size());
    EXPECT_EQ (grooveA.getItemId (0), 1);

    const auto headings = headingsOf (grooveA);
    // Character-code order: digits first, then "Alpha" just before "AnalogDrumBox"; the user's
    // categories ("Custom") after every other.
    EXPECT_EQ (headings.indexOf ("12BitClassic"), 0) << headings.joinIntoString (", ");
    EXPECT_EQ (headings.indexOf ("Alpha") + 1, headings.indexOf ("AnalogDrumBox")) << headings.joinIntoString (", ");
    EXPECT_EQ (headings[headings.size() - 1], "Custom") << headings.joinIntoString (", ");

    auto& grooveB = *panel->getGrooveBSelector();
    // Groove B starts with a "None" item at ID 1, so its first template is ID 2; nothing is
    // selected yet (ID 0).
    EXPECT_EQ (grooveB.getItemText (0), "None");
    EXPECT_EQ (grooveB.getItemId (1), 2);
    EXPECT_EQ (grooveB.getSelectedId(), 0);

    auto& patterns = *panel->getVelocityPatternSelector();
    EXPECT_EQ (patterns.getItemText (0), "None");
    // 93 items, counting the "None" entry.
    EXPECT_EQ (patterns.getNumItems(), 93);
    EXPECT_EQ (headingsOf (patterns)[0], "Basic");

    // A choice the user makes loads it.
    select (grooveA, "Swing60");
    EXPECT_EQ (processor.getCurrentTemplateName(), "Swing60");
}

TEST (MainPanelSelectors, CombineIsEnabledOnlyWithBothGroovesAndAMethod)
{
    TactwrightAudioProcessor processor;
    auto editor = openEditor (processor);
    auto* panel = editor->getMainPanel();
    auto& combine = *panel->getCombineButton();
    EXPECT_FALSE (combine.isEnabled());

    select (*panel->getGrooveBSelector(), "Swing60");
    EXPECT_FALSE (combine.isEnabled());
    EXPECT_EQ (processor.getSelectedGroove2(), "Swing60");
    // "Alternate Bars" is method 3. With groove B and a method both set, the button is enabled at
    // colour alpha 230; disabled, it falls to 153.
    select (*panel->getCombinationSelector(), "Alternate Bars");
    EXPECT_TRUE (combine.isEnabled());
    EXPECT_EQ (processor.getSelectedCombinationMethod(), 3);
    EXPECT_EQ (combine.findColour (juce::TextButton::buttonColourId).getAlpha(), 230);

    select (*panel->getGrooveBSelector(), "None");
    EXPECT_FALSE (combine.isEnabled());
    EXPECT_EQ (combine.findColour (juce::TextButton::buttonColourId).getAlpha(), 153);
}

TEST (MainPanelSelectors, AReopenedWindowHasTheCombineButtonReady)
{
    TactwrightAudioProcessor processor;
    // State is set on the processor before the editor opens, to show that the panel reads it when
    // built.
    processor.setSelectedGroove2 ("Swing67");
    processor.setSelectedCombinationMethod (5);
    auto editor = openEditor (processor);
    auto* panel = editor->getMainPanel();
    EXPECT_EQ (panel->getGrooveBSelector()->getText(), "Swing67");
    EXPECT_EQ (panel->getCombinationSelector()->getSelectedId(), 5);
    EXPECT_TRUE (panel->getCombineButton()->isEnabled());
    EXPECT_EQ (panel->getCombineButton()->findColour (juce::TextButton::buttonColourId).getAlpha(), 230);

    // Combining runs the chosen method on the chosen grooves.
    const auto expectedName = processor.makeCombinedName ("Straight", "Swing67", 5);
    panel->getCombineButton()->triggerClick();
    // The combined template reaches the library only after queued messages run, hence the 50 ms
    // loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (processor.getTemplateLibrary().hasTemplate (expectedName)) << expectedName;
}

TEST (MainPanelSelectors, EveryListedMethodTextNamesItsOwnMethod)
{
    TactwrightAudioProcessor processor;
    GrooveUI panel (&processor);
    auto& methods = *panel.getCombinationSelector();
    // 14 methods, and each item's own text must map back to that item's ID.
    ASSERT_EQ (methods.getNumItems(), 14);
    for (int i = 0; i < methods.getNumItems(); ++i)
        EXPECT_EQ (GrooveUI::combinationMethodForText (methods.getItemText (i)), methods.getItemId (i)) << methods.getItemText (i);

    const std::pair<const char*, int> others[] = { { "Alternate", 2 }, { "Alt", 2 }, { "mix it", 1 }, { "???", 1 },
                                                   { "random", 8 }, { "6 + 2 Alt", 12 } };
    for (const auto& [text, id] : others)
        EXPECT_EQ (GrooveUI::combinationMethodForText (text), id) << text;
}
