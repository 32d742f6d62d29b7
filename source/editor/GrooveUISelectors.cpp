// Filling the main panel's selectors, following their selections, and the combine rule.

#include "editor/GrooveUI.h"

#include "components/Palette.h"
#include "diagnostics/DiagnosticLog.h"
#include "processor/TactwrightAudioProcessor.h"

#include <map>

namespace
{
// Shared by every panel of the plug-in: a fill that triggers another fill of the same list stops.
bool refreshingTemplates = false;
// Like refreshingTemplates, but for the velocity pattern list.
bool refreshingPatterns = false;

// Templates in these three categories are listed after all others.
bool isUserCategory (const juce::String& category)
{
    return category == "Custom Grooves" || category == "User" || category == "Custom";
}

// Sets the flag on construction and clears it on destruction, so an early return or an exception
// still clears it. It clears the flag to false rather than restoring its earlier value.
struct ScopedFlag
{
    explicit ScopedFlag (bool& f) : flag (f) { flag = true; }
    ~ScopedFlag() { flag = false; }
    bool& flag;
};
} // namespace

// Matches the exact item text and returns the id of the first match, or 0 when no item matches.
// Section headings are not searched.
int GrooveUI::itemIdWithText (const juce::ComboBox& box, const juce::String& text)
{
    for (int index = 0; index < box.getNumItems(); ++index)
        if (box.getItemText (index) == text)
            return box.getItemId (index);
    return 0;
}

// Selects without notification, so comboBoxChanged does not run. The result says whether an item
// was found.
bool GrooveUI::selectItemWithText (juce::ComboBox& box, const juce::String& text)
{
    const int id = itemIdWithText (box, text);
    if (id != 0)
        box.setSelectedId (id, juce::dontSendNotification);
    return id != 0;
}

// Groups templates by their library category and lists each group under a heading. Ids run on from
// firstId across groups, and headings take no id. Categories are ordered in three passes: the two
// factory categories first when asked, then other non-user categories, then user ones, each pass
// in map order. For example, Showcase, Latin, Custom and Factory Presets list as Factory Presets,
// Showcase, Latin, Custom.
void GrooveUI::addTemplatesByCategory (juce::ComboBox& box, int firstId, bool factoryFirst)
{
    auto& library = processorRef->getTemplateLibrary();
    std::map<juce::String, juce::StringArray> byCategory; // ascending, case-sensitive
    for (const auto& name : processorRef->getAvailableTemplates())
        byCategory[library.getTemplateCategory (name)].add (name);

    std::vector<juce::String> order;
    if (factoryFirst)
        for (const auto* first : { "Factory Presets", "Showcase" })
            if (byCategory.count (first) != 0)
                order.push_back (first);
    for (const auto& entry : byCategory)
        if (! isUserCategory (entry.first) && ! (factoryFirst && (entry.first == "Factory Presets" || entry.first == "Showcase")))
            order.push_back (entry.first);
    for (const auto& entry : byCategory)
        if (isUserCategory (entry.first))
            order.push_back (entry.first);

    int id = firstId;
    for (const auto& category : order)
    {
        const auto& names = byCategory[category];
        if (names.isEmpty())
            continue;
        box.addSectionHeading (category);
        for (const auto& name : names)
            box.addItem (name, id++);
    }
}

// Fills both groove lists. A's ids start at 1, and B has "None" at 1 with templates from id 2. A
// then selects "Straight" if it exists, or else its first item.
void GrooveUI::populateTemplateSelector()
{
    if (grooveTemplateSelector == nullptr || groove2Selector == nullptr || processorRef == nullptr)
        return;

    suppressSelectionCallbacks = true;
    grooveTemplateSelector->clear (juce::dontSendNotification);
    groove2Selector->clear (juce::dontSendNotification);
    groove2Selector->addItem ("None", 1);

    // With no templates, Groove B holds only "None", and nothing is selected in it.
    if (processorRef->getAvailableTemplates().isEmpty())
    {
        grooveTemplateSelector->addItem ("No Templates Available", 1);
        grooveTemplateSelector->setSelectedId (1, juce::dontSendNotification);
    }
    else
    {
        addTemplatesByCategory (*grooveTemplateSelector, 1, true);
        addTemplatesByCategory (*groove2Selector, 2, true);
        if (! selectItemWithText (*grooveTemplateSelector, "Straight"))
            grooveTemplateSelector->setSelectedId (1, juce::dontSendNotification);
    }
    suppressSelectionCallbacks = false;
}

void GrooveUI::refreshTemplateList()
{
    if (refreshingTemplates)
    {
        Pulsekin::logLine ("refreshTemplateList: Already refreshing - preventing loop");
        return;
    }
    if (grooveTemplateSelector == nullptr || processorRef == nullptr)
    {
        Pulsekin::logFormatted ("ERROR: grooveTemplateSelector (%p) or processorRef (%p) is null!\n",
                                static_cast<void*> (grooveTemplateSelector.get()), static_cast<void*> (processorRef));
        return;
    }

    // Declared outside the try, so the flag stays set through the catch and clears when the method
    // returns.
    const ScopedFlag busy (refreshingTemplates);
    suppressSelectionCallbacks = true;
    try
    {
        // Taken before the list is cleared, since clearing loses the shown text.
        const auto previous = grooveTemplateSelector->getText();
        grooveTemplateSelector->clear (juce::dontSendNotification);
        if (processorRef->getAvailableTemplates().isEmpty())
        {
            grooveTemplateSelector->addItem ("No Templates Available", 1);
            grooveTemplateSelector->setSelectedId (1, juce::dontSendNotification);
        }
        else
        {
            // Without factory-first ordering, categories follow map order, with user categories
            // still last.
            addTemplatesByCategory (*grooveTemplateSelector, 1, false);
            // Groove A shows the groove that plays: the processor's template, else the one shown
            // before the refresh, else "Straight" (the default groove), else the first.
            if (! selectItemWithText (*grooveTemplateSelector, processorRef->getCurrentTemplateName())
                && ! selectItemWithText (*grooveTemplateSelector, previous)
                && ! selectItemWithText (*grooveTemplateSelector, "Straight"))
                grooveTemplateSelector->setSelectedId (1, juce::dontSendNotification);
        }
    }
    catch (const std::exception& e)
    {
        Pulsekin::logLine (juce::String ("ERROR in refreshTemplateList: ") + e.what());
    }
    // Cleared after the catch, so an exception does not leave selection callbacks suppressed.
    suppressSelectionCallbacks = false;
}

// Refills Groove B and leaves nothing selected, so the box shows no choice until one is set.
void GrooveUI::populateGrooveBSelector()
{
    if (groove2Selector == nullptr || processorRef == nullptr)
        return;
    groove2Selector->clear (juce::dontSendNotification);
    groove2Selector->addItem ("None", 1);
    addTemplatesByCategory (*groove2Selector, 2, false);
    groove2Selector->setSelectedId (0, juce::dontSendNotification);
}

void GrooveUI::refreshVelocityPatternList()
{
    if (refreshingPatterns)
    {
        Pulsekin::logLine ("refreshVelocityPatternList: Already refreshing - preventing loop");
        return;
    }
    if (velocityPatternSelector == nullptr)
        return;

    const ScopedFlag busy (refreshingPatterns);
    suppressSelectionCallbacks = true;
    velocityPatternSelector->clear (juce::dontSendNotification);
    velocityPatternSelector->addItem ("None", 1);
    // With no processor or no pattern collection, the list holds only "None".
    if (auto* patterns = processorRef != nullptr ? processorRef->getVelocityPatterns() : nullptr)
    {
        int id = 2;
        for (const auto& group : patterns->getPatternsByCategory())
        {
            // A group with an empty label gets no heading, and its patterns follow the previous
            // group's.
            if (group.label.isNotEmpty())
                velocityPatternSelector->addSectionHeading (group.label);
            for (const auto& name : group.names)
                velocityPatternSelector->addItem (name, id++);
        }
    }
    velocityPatternSelector->setSelectedId (0, juce::dontSendNotification);
    suppressSelectionCallbacks = false;
}

// Stores the name even when the selector is missing. An exact match is selected. An empty name or
// "Default" falls back to "Straight". Any other unknown name clears the selection.
void GrooveUI::setSelectedTemplate (const juce::String& name)
{
    selectedTemplate = name;
    if (grooveTemplateSelector == nullptr)
        return;
    suppressSelectionCallbacks = true;
    // A fresh instance's groove is the straight default, as the filled selector shows it; another
    // that is no library entry shows the caption rather than an entry that no longer plays.
    const bool freshDefault = name.isEmpty() || name == "Default";
    // Example: "Default" with no entry of that name but a "Straight" entry selects "Straight".
    // "Gone" with no match selects id 0.
    if (! selectItemWithText (*grooveTemplateSelector, name) && ! (freshDefault && selectItemWithText (*grooveTemplateSelector, "Straight")))
        grooveTemplateSelector->setSelectedId (0, juce::dontSendNotification);
    grooveTemplateSelector->setTooltip (name);
    suppressSelectionCallbacks = false;
}

// If the name is not found, the previous selection stays and a message is logged. The combine
// button is updated either way.
void GrooveUI::setSelectedGroove2 (const juce::String& name)
{
    selectedGroove2 = name;
    if (groove2Selector == nullptr)
        return;
    suppressSelectionCallbacks = true;
    if (! selectItemWithText (*groove2Selector, name))
        Pulsekin::logFormatted ("[FAIL] Template '%s' not found in selector\n", name.toRawUTF8());
    suppressSelectionCallbacks = false;
    updateCombineButtonState();
}

void GrooveUI::setSelectedCombinationMethod (int methodId)
{
    selectedCombinationMethod = methodId;
    // A method id of 0 or less is stored but leaves the selector unchanged.
    if (combinationSelector == nullptr || methodId <= 0)
        return;
    suppressSelectionCallbacks = true;
    combinationSelector->setSelectedId (methodId, juce::dontSendNotification);
    suppressSelectionCallbacks = false;
    updateCombineButtonState();
}

// Unlike setSelectedTemplate, this neither stores the name nor changes the selection when the name
// is missing.
void GrooveUI::autoSelectTemplate (const juce::String& name)
{
    if (name.isEmpty() || grooveTemplateSelector == nullptr)
        return;
    if (! selectItemWithText (*grooveTemplateSelector, name))
        Pulsekin::logFormatted ("GrooveUI: Template '%s' not found in combobox\n", name.toRawUTF8());
    grooveTemplateSelector->setTooltip (name);
}

void GrooveUI::updateCombineButtonState()
{
    if (combineButton == nullptr || grooveTemplateSelector == nullptr || groove2Selector == nullptr || combinationSelector == nullptr)
        return;

    // Ready only when A, B and a method are all selected and B is not "None".
    const bool ready = grooveTemplateSelector->getSelectedId() > 0 && groove2Selector->getSelectedId() > 0
                       && groove2Selector->getText() != "None" && combinationSelector->getSelectedId() > 0;
    // The button is changed and repainted only when readiness flips.
    if (ready == combineButton->isEnabled())
        return;

    combineButton->setEnabled (ready);
    combineButton->setColour (juce::TextButton::buttonColourId, ready ? Palette::atAlphaByte (Palette::electricCyan, 230)
                                                                      : Palette::atAlphaByte (Palette::backgroundRaised, 153));
    combineButton->repaint();
}

void GrooveUI::markGridForRebuild()
{
    if (grooveEditor == nullptr)
        return;
    grooveEditor->markDisplayCacheDirty();
    grooveEditor->repaint();
}

// Compares the box against each selector. A template change is passed to the request callback, a
// velocity pattern to its callback, and a B or method change to the processor. Any other box
// returns before the grid rebuild.
void GrooveUI::comboBoxChanged (juce::ComboBox* box)
{
    if (suppressSelectionCallbacks)
    {
        Pulsekin::logLine ("ComboBox change ignored - callbacks suppressed during initialization");
        return;
    }

    if (box == grooveTemplateSelector.get())
    {
        const auto text = box->getText();
        if (text.isNotEmpty() && onTemplateChangeRequested)
        {
            try
            {
                // A throwing callback is logged, and the combine state below is still updated.
                onTemplateChangeRequested (text);
            }
            catch (const std::exception& e)
            {
                Pulsekin::logLine (juce::String ("ERROR: Exception requesting a template change: ") + e.what());
            }
        }
        updateCombineButtonState();
    }
    else if (box == velocityPatternSelector.get())
    {
        if (box->getText().isNotEmpty() && onVelocityPatternRequested)
            onVelocityPatternRequested (box->getText());
    }
    else if (box == groove2Selector.get())
    {
        updateCombineButtonState();
        if (processorRef != nullptr)
            processorRef->setSelectedGroove2 (box->getText());
    }
    else if (box == combinationSelector.get())
    {
        updateCombineButtonState();
        if (processorRef != nullptr)
            processorRef->setSelectedCombinationMethod (box->getSelectedId());
    }
    else
    {
        return;
    }
    markGridForRebuild();
}

// Maps a method's text to its id. Order matters because later patterns can match text meant for
// earlier ones. "6+2 Alt" is tested before "6+2", and "14+2" before "4+2", which it contains.
// "Random" anywhere wins over the digit patterns. For example, "14 + 2" gives 10, and unmatched
// text gives 1.
int GrooveUI::combinationMethodForText (const juce::String& text)
{
    const auto has = [&text] (const char* part) { return text.contains (part); };
    const auto hasAnyCase = [&text] (const char* part) { return text.containsIgnoreCase (part); };
    const auto hasEither = [&has] (const char* tight, const char* spaced) { return has (tight) || has (spaced); };

    if (text == "Mix 50/50") return 1;
    if (hasAnyCase ("Alternate") && (hasAnyCase ("Steps") || hasAnyCase ("Eighths"))) return 2;
    if (hasAnyCase ("Alternate") && hasAnyCase ("Bars")) return 3;
    if (hasAnyCase ("Random")) return 8;
    if (hasEither ("6+2 Alt", "6 + 2 Alt")) return 12;
    if (hasEither ("6+2", "6 + 2")) return 4;
    if (hasEither ("4+4", "4 + 4")) return 5;
    // "A" and "B" are tested case-sensitively, so "Dominant A" gives 6 and "Dominant B" gives 7.
    if (hasAnyCase ("Dominant") && has ("A")) return 6;
    if (hasAnyCase ("Dominant") && has ("B")) return 7;
    if (hasEither ("14+2", "14 + 2")) return 10;
    if (hasEither ("4+2", "4 + 2")) return 9;
    if (hasEither ("30+2", "30 + 2")) return 11;
    if (hasEither ("10+2", "10 + 2")) return 13;
    if (hasEither ("10+6", "10 + 6")) return 14;
    if (hasAnyCase ("Mix")) return 1;
    if (text == "Alternate" || text == "Alt") return 2;
    return 1;
}

// Reads the three shown texts, logs and returns on the first missing one, then passes the method
// text's mapped id to the processor. The method selector's own id is not used.
void GrooveUI::performGrooveCombination()
{
    if (processorRef == nullptr)
    {
        Pulsekin::logLine ("ERROR: No processor reference for groove combination");
        return;
    }
    const auto grooveA = grooveTemplateSelector != nullptr ? grooveTemplateSelector->getText() : juce::String();
    const auto grooveB = groove2Selector != nullptr ? groove2Selector->getText() : juce::String();
    const auto method = combinationSelector != nullptr ? combinationSelector->getText() : juce::String();

    if (grooveA.isEmpty())
        return Pulsekin::logLine ("ERROR: No Groove A selected");
    // Both "None" and "None Selected" count as no Groove B.
    if (grooveB.isEmpty() || grooveB == "None" || grooveB == "None Selected")
        return Pulsekin::logFormatted ("ERROR: No valid Groove B selected (got: '%s')\n", grooveB.toRawUTF8());
    if (method.isEmpty())
        return Pulsekin::logLine ("ERROR: No combination method selected");

    try
    {
        processorRef->combineGrooves (grooveA, grooveB, combinationMethodForText (method));
    }
    catch (const std::exception& e)
    {
        Pulsekin::logFormatted ("ERROR: Exception during groove combination: %s\n", e.what());
    }
    catch (...)
    {
        Pulsekin::logLine ("ERROR: Unknown exception during groove combination");
    }
}

// Each known button has one action. Clicks from other buttons are ignored.
void GrooveUI::buttonClicked (juce::Button* button)
{
    if (button == combineButton.get())
        performGrooveCombination();
    else if (button == infectifyButton.get())
        infectifyGroove();
    else if (button == saveButton.get())
        showSaveGrooveDialog();
    else if (button == scaleButton.get())
        showScaleMenu();
}
