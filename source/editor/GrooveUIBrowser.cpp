// The four selectors open the preset browser instead of a drop-down list; a previewed or chosen
// entry comes back here by name.

#include "editor/GrooveUI.h"

#include "components/PresetBrowserOverlay.h"
#include "components/PresetBrowserProviders.h"
#include "processor/TactwrightAudioProcessor.h"

// Returns false if the overlay could not be shown. Only a browser that previews the groove
// brackets its lifetime with beginGrooveBrowsing and endGrooveBrowsing, and the bool passed on
// close tells whether an entry was chosen.
bool GrooveUI::openPresetBrowser (std::unique_ptr<PresetBrowserDataProvider> provider, std::function<void (const juce::String&)> onSelected,
                                  bool previewsTheGroove)
{
    // The processor outlives the panel: a browser closed with the window still ends the browse.
    auto* processor = previewsTheGroove ? processorRef : nullptr;
    PresetBrowserOverlay::ClosedCallback onClosed;
    // The closed callback captures the processor pointer, not this, so it stays valid after the
    // panel goes.
    if (processor != nullptr)
        onClosed = [processor] (bool chosen) { processor->endGrooveBrowsing (chosen); };
    if (PresetBrowserOverlay::show (this, std::move (provider), std::move (onSelected), std::move (onClosed)) == nullptr)
        return false;
    // Beginning comes only after the overlay exists, so a failed show leaves no browse open.
    if (processor != nullptr)
        processor->beginGrooveBrowsing();
    return true;
}

// The chosen name shown in its selector (when an item carries it) and as its tooltip, without
// the selection handling a user's pick would run.
void GrooveUI::showBrowsedChoice (juce::ComboBox& box, const juce::String& name)
{
    // The flag is cleared again straight afterwards, so later selector changes are handled
    // normally. The tooltip is set even when no item carries the name.
    suppressSelectionCallbacks = true;
    selectItemWithText (box, name);
    box.setTooltip (name);
    suppressSelectionCallbacks = false;
}

// Groove A previews while browsing (true below).
void GrooveUI::browseGrooveA()
{
    juce::Component::SafePointer<GrooveUI> safeThis (this);
    openPresetBrowser (std::make_unique<TemplatePresetProvider> (processorRef, "Groove A", "Load a groove into the editor"),
                       [safeThis] (const juce::String& name)
                       {
                           if (safeThis == nullptr)
                               return;
                           // On a pick, the selector is updated with callbacks suppressed. The
                           // template request is then made explicitly, and the combine button
                           // state follows.
                           safeThis->suppressSelectionCallbacks = true;
                           safeThis->autoSelectTemplate (name);
                           safeThis->suppressSelectionCallbacks = false;
                           if (safeThis->onTemplateChangeRequested)
                               safeThis->onTemplateChangeRequested (name);
                           safeThis->updateCombineButtonState();
                       },
                       true);
}

void GrooveUI::browseVelocityPatterns()
{
    juce::Component::SafePointer<GrooveUI> safeThis (this);
    // Velocity patterns also preview while browsing. A pick updates the selector silently, then
    // requests the pattern by name.
    openPresetBrowser (std::make_unique<VelocityPatternProvider> (processorRef), [safeThis] (const juce::String& name)
    {
        if (safeThis == nullptr)
            return;
        safeThis->showBrowsedChoice (*safeThis->velocityPatternSelector, name);
        if (safeThis->onVelocityPatternRequested)
            safeThis->onVelocityPatternRequested (name);
    }, true);
}

void GrooveUI::browseGrooveB()
{
    juce::Component::SafePointer<GrooveUI> safeThis (this);
    // Unlike Groove A and velocity patterns, no true is passed here. The pick is kept both in
    // selectedGroove2 and in the processor.
    openPresetBrowser (std::make_unique<TemplatePresetProvider> (processorRef, "Groove B", "Select a groove to combine with Groove A"),
                       [safeThis] (const juce::String& name)
                       {
                           if (safeThis == nullptr)
                               return;
                           safeThis->showBrowsedChoice (*safeThis->groove2Selector, name);
                           safeThis->selectedGroove2 = name;
                           if (safeThis->processorRef != nullptr)
                               safeThis->processorRef->setSelectedGroove2 (name);
                           safeThis->updateCombineButtonState();
                       });
}

void GrooveUI::browseCombinationMethods()
{
    juce::Component::SafePointer<GrooveUI> safeThis (this);
    openPresetBrowser (std::make_unique<CombinationMethodProvider>(), [safeThis] (const juce::String& name)
    {
        if (safeThis == nullptr)
            return;
        safeThis->showBrowsedChoice (*safeThis->combinationSelector, name);
        // The method is read back from the selector after showBrowsedChoice. The processor
        // therefore receives the item's id, not the browsed name.
        safeThis->selectedCombinationMethod = safeThis->combinationSelector->getSelectedId();
        if (safeThis->processorRef != nullptr)
            safeThis->processorRef->setSelectedCombinationMethod (safeThis->selectedCombinationMethod);
        safeThis->updateCombineButtonState();
    });
}
