// The main panel's actions on the groove as a whole: Clear, Infectify, importing a dropped file,
// saving through the dialog, and the grouped-block requests and reports.

#include "editor/GrooveUI.h"

#include "components/Palette.h"
#include "components/PresetBrowserOverlay.h"
#include "diagnostics/DiagnosticLog.h"
#include "groove/MidiFileReading.h"
#include "groove/TimingDivision.h"
#include "library/PresetFile.h"
#include "processor/TactwrightAudioProcessor.h"

namespace
{
// True when the file's extension matches any listed one, ignoring case. The listed entries carry
// the leading dot, as getFileExtension returns it.
bool hasExtension (const juce::File& file, std::initializer_list<const char*> extensions)
{
    for (const auto* extension : extensions)
        if (file.getFileExtension().equalsIgnoreCase (extension))
            return true;
    return false;
}
} // namespace

// Connects the buttons, the drop zone, the microtiming panel's edits and the selectors' browse
// requests to their actions. It also installs the default warning and confirmation boxes, which
// tests may replace. Clear uses onClick, while Infectify and Save go through buttonClicked.
void GrooveUI::wireActions()
{
    clearButton->onClick = [this] { clearGroove(); };
    infectifyButton->addListener (this);
    saveButton->addListener (this);
    fileDropZone->onFileDropped = [this] (const juce::String& path) { handleDroppedFile (path); };

    // Both panel callbacks forward edits to the processor when there is one. The extended form
    // also carries gate, fade and envelope type, and it repaints the panel even without a
    // processor.
    groupedBlockMicrotimingPanel->onBlockParametersChanged = [this] (int id, int subdivisions, float tension, float rotation)
    {
        if (processorRef != nullptr)
            processorRef->updateGroupedBlockFromEditor (id, subdivisions, tension, rotation);
    };
    groupedBlockMicrotimingPanel->onBlockParametersChangedExtended = [this] (int id, int subdivisions, float tension, float rotation,
                                                                             float gate, float fade, int envelopeType)
    {
        if (processorRef != nullptr)
            processorRef->updateGroupedBlockFromEditor (id, subdivisions, tension, rotation, gate, fade, envelopeType);
        groupedBlockMicrotimingPanel->repaint();
    };

    grooveTemplateSelector->onBrowseRequested = [this] { browseGrooveA(); };
    velocityPatternSelector->onBrowseRequested = [this] { browseVelocityPatterns(); };
    groove2Selector->onBrowseRequested = [this] { browseGrooveB(); };
    combinationSelector->onBrowseRequested = [this] { browseCombinationMethods(); };

    // A non-modal message box with a single OK button; the caller is not told when it closes.
    showWarning = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
    };
    askToConfirm = [this] (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                           std::function<void (bool)> answer)
    {
        const auto options = juce::MessageBoxOptions()
                                 .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                 .withTitle (title)
                                 .withMessage (message)
                                 .withButton (confirmText)
                                 .withButton ("Cancel")
                                 .withAssociatedComponent (this);
        // With the confirm button first and Cancel second, the box reports 1 only for confirm and
        // 0 for Cancel or dismissal, so answer gets true only on confirm.
        juce::AlertWindow::showAsync (options, [answer = std::move (answer)] (int result) { answer (result == 1); });
    };

    // From here on the processor posts block messages to this panel, and handleMessage receives
    // them.
    if (processorRef != nullptr)
        processorRef->setBlockMessageListener (this);
}

//==============================================================================
void GrooveUI::refreshAfterGrooveChange()
{
    refreshGrooveDisplay();
    syncDivisionAndActiveSteps();
    if (grooveEditor != nullptr)
        grooveEditor->repaint();
}

// Nothing happens without a processor or a slider. The division comes from the current groove and
// falls back to the processor's timing paradigm; the bar count falls back to 4.
void GrooveUI::syncDivisionAndActiveSteps()
{
    if (processorRef == nullptr || activeStepsSlider == nullptr)
        return;
    // What plays: the division's steps per bar over the groove's bars, up to the active count.
    const auto* groove = processorRef->getCurrentGroove();
    const int division = groove != nullptr ? static_cast<int> (groove->getTimingDivision()) : processorRef->getTimingParadigm();
    const int total = Pulsekin::stepsPerBarFor (division) * (groove != nullptr ? groove->getNumBars() : 4);
    auto* engine = processorRef->getLiveGrooveEditor();
    const int active = engine != nullptr ? engine->getActiveStepCount() : processorRef->getActiveNumSteps();
    // An active count of 0 or less means all steps. With 16 steps per bar and 2 bars, total is 32:
    // an active count of 24 shows 24, while 40 or 0 shows 32.
    activeStepsSlider->showCount (active > 0 ? juce::jmin (active, total) : total, total, division);
    if (grooveEditor != nullptr)
        grooveEditor->showDivision (division);
}

void GrooveUI::clearBlockPanels()
{
    if (groupedBlockMicrotimingPanel != nullptr)
        groupedBlockMicrotimingPanel->clearBlock();
    if (grooveEditor != nullptr)
        grooveEditor->getGroupedBlockPanel().clearActiveBlock();
}

// Resets Groove A to Straight, empties the other selectors and puts the knobs back to their
// defaults. It returns the grid to sixteenths, clears every block and marks the groove custom.
void GrooveUI::clearGroove()
{
    if (processorRef == nullptr)
        return;

    // The load is requested asynchronously, also when "Straight" is already the selected item.
    int straightId = itemIdWithText (*grooveTemplateSelector, "Straight");
    if (straightId == 0)
    {
        Pulsekin::logLine ("'Straight' template not found, loading first template");
        straightId = 1;
    }
    // Dropping to id 0 first makes the next select a real change, so the asynchronous notification
    // loads Straight even when it was already selected.
    grooveTemplateSelector->setSelectedId (0, juce::dontSendNotification);
    grooveTemplateSelector->setSelectedId (straightId, juce::sendNotificationAsync);

    groove2Selector->setSelectedId (0, juce::dontSendNotification);
    velocityPatternSelector->setSelectedId (0, juce::dontSendNotification);
    combinationSelector->setSelectedId (0, juce::dontSendNotification);
    updateCombineButtonState();

    // Unlike the template load path, these calls send notifications, so the change requests reach
    // the processor.
    swingKnob->setValue (0.0f, true);
    velocityDepthKnob->setValue (100.0f, true);
    magnetismKnob->setValue (0.0f, true);

    if (grooveEditor != nullptr)
        grooveEditor->resetTimingParadigmToSixteenths();
    else
        Pulsekin::logLine ("  WARNING: timingParadigmSelector is null");

    // Blocks are cleared only when the live engine exists; the groove is then marked custom and
    // change type 4 is sent.
    if (auto* engine = processorRef->getLiveGrooveEditor())
    {
        engine->clearAllBlocks();
        processorRef->markGrooveCustom();
        processorRef->sendGrooveChangeMessage (4);
    }
    // The panels are emptied and the display rebuilt even when no engine was found.
    clearBlockPanels();
    refreshAfterGrooveChange();
}

void GrooveUI::infectifyGroove()
{
    if (processorRef == nullptr)
        return;
    if (auto* engine = processorRef->getLiveGrooveEditor())
    {
        // The processor is notified once after the edit is applied and again after commitEdit.
        engine->applyEnhancedInfectify (15.0f, 8.0f, 10.0f, 0.15f, 0.20f, 0.15f, 0.4f);
        processorRef->sendChangeMessage();
        engine->commitEdit();
        processorRef->sendChangeMessage();
    }
    refreshAfterGrooveChange();
}

//==============================================================================
void GrooveUI::handleDroppedFile (const juce::String& path)
{
    // The extension decides the route, ignoring case. Anything other than .mid, .midi, .wav, .aiff
    // or .flac is only logged.
    const auto file = Pulsekin::fileFromUserPath (path);
    if (hasExtension (file, { ".mid", ".midi" }))
        importMidiFileFromDrop (path);
    else if (hasExtension (file, { ".wav", ".aiff", ".flac" }))
        importAudioFileFromDrop (path);
    else
        Pulsekin::logFormatted ("Unsupported file type: %s\n", path.toRawUTF8());
}

void GrooveUI::importMidiFileFromDrop (const juce::String& path)
{
    if (! onMidiImportRequested)
        return;
    // A false result means nothing was imported, and the user is warned. With no request callback
    // assigned, the drop does nothing at all.
    if (! onMidiImportRequested (path))
    {
        if (showWarning)
            showWarning ("MIDI Import Failed",
                         "Could not read a groove from this MIDI file. It may be damaged, empty or not a standard MIDI file.");
        return;
    }

    // The library names the groove after the file by the platform's path rules; select exactly it.
    const auto name = Pulsekin::fileFromUserPath (path).getFileNameWithoutExtension();
    // The selector is refilled first so the new groove's item can exist. It is selected and loaded
    // only when an item has exactly the file's base name, so "Funk.mid" selects "Funk".
    populateTemplateSelector();
    if (itemIdWithText (*grooveTemplateSelector, name) != 0)
    {
        setSelectedTemplate (name);
        handleTemplateSelected();
    }
    juce::Logger::writeToLog ("GrooveUI: MIDI file imported: " + Pulsekin::fileFromUserPath (path).getFileName());
}

// Loads whatever text Groove A shows. On success the feel knobs go back to 0, 100 and 0 without
// notification, the block panels are emptied and the grid is refreshed at once.
void GrooveUI::handleTemplateSelected()
{
    if (grooveTemplateSelector == nullptr || processorRef == nullptr)
        return;
    try
    {
        // A failed load leaves the knobs, panels and grid as they were, and any exception is only
        // logged.
        if (! processorRef->loadTemplate (grooveTemplateSelector->getText()))
        {
            Pulsekin::logLine ("ERROR: Failed to load template");
            return;
        }
        swingKnob->setValue (0.0f, false);
        velocityDepthKnob->setValue (100.0f, false);
        magnetismKnob->setValue (0.0f, false);
        clearBlockPanels();
        refreshStepGridNow();
    }
    catch (...)
    {
        Pulsekin::logLine ("ERROR: Failed to handle template selection");
    }
}

void GrooveUI::importAudioFileFromDrop (const juce::String& path)
{
    if (processorRef == nullptr)
    {
        Pulsekin::logLine ("ERROR: No processor reference");
        return;
    }
    if (! processorRef->importAudioGroove (path))
    {
        if (showWarning)
            showWarning ("Audio Import Failed",
                         "Could not extract groove from audio file. Make sure the file contains clear rhythmic onsets.");
        return;
    }

    // The processor plays the extracted groove now: Groove A shows it.
    populateTemplateSelector();
    // The processor's current template name is used as it stands, since the extracted groove is
    // already playing; the grid then reads the live engine again.
    setSelectedTemplate (processorRef->getCurrentTemplateName());
    if (grooveEditor != nullptr)
        grooveEditor->refreshFromLiveEditor();
    clearBlockPanels();
}

//==============================================================================
juce::String GrooveUI::defaultGrooveName()
{
    // Gives My_Groove_ followed by the year, month and day, an underscore, then hours, minutes and
    // seconds of the current local time.
    return "My_Groove_" + juce::Time::getCurrentTime().formatted ("%Y%m%d_%H%M%S");
}

// The dialog is allocated here and deleted by the modal state when dismissed (the final true). The
// two SafePointers make the callback do nothing if the panel or the dialog is gone before the
// answer arrives.
void GrooveUI::showSaveGrooveDialog()
{
    auto* dialog = new juce::AlertWindow ("Save Groove", "Enter a name and select a category:", juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("grooveName", defaultGrooveName(), "Groove Name:");
    // The name field limits typing to the preset name maximum in characters, and presetNameFits
    // still checks the name on save.
    if (auto* nameEditor = dialog->getTextEditor ("grooveName"))
        nameEditor->setInputRestrictions (Pulsekin::maxPresetNameCharacters);
    dialog->addComboBox ("category", { "Factory Presets", "Custom" }, "Category:");
    // Factory Presets is preselected; it is also the category used when the box cannot be found in
    // the callback.
    if (auto* box = dialog->getComboBoxComponent ("category"))
        box->setSelectedItemIndex (0, juce::dontSendNotification);
    // Return picks Save with result 1, and Escape picks Cancel with result 0.
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<GrooveUI> safeThis (this);
    juce::Component::SafePointer<juce::AlertWindow> safeDialog (dialog);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis, safeDialog] (int result)
    {
        if (safeThis == nullptr || safeDialog == nullptr)
            return;
        const auto name = safeDialog->getTextEditorContents ("grooveName");
        auto* box = safeDialog->getComboBoxComponent ("category");
        safeThis->handleSaveDialogResult (result, name, box != nullptr ? box->getText() : juce::String ("Factory Presets"));
    }), true);
}

// Without a processor or an askToConfirm function, no check for an existing file runs and the save
// goes ahead at once.
void GrooveUI::handleSaveDialogResult (int result, const juce::String& typedName, const juce::String& category)
{
    if (result != 1)
    {
        Pulsekin::logLine ("Save groove cancelled");
        return;
    }
    auto name = typedName.trim();
    if (name.isEmpty())
        name = defaultGrooveName();

    // A preset of that name is the user's work too: it is replaced only when they say so.
    if (processorRef != nullptr && askToConfirm && processorRef->presetFileFor (name, category).existsAsFile())
    {
        // The answer may arrive after the panel is gone; a late answer then saves nothing and only
        // logs.
        juce::Component::SafePointer<GrooveUI> safeThis (this);
        askToConfirm ("Replace Preset?", "A preset named \"" + name + "\" already exists in " + category
                                             + ". Do you want to replace it with the current groove?",
                      "Replace", [safeThis, name, category] (bool confirmed)
                      {
                          if (safeThis != nullptr && confirmed)
                              safeThis->saveGroove (name, category);
                          else
                              Pulsekin::logLine ("Save groove cancelled: the existing preset is kept");
                      });
        return;
    }
    Pulsekin::logFormatted ("Saving groove: '%s' to '%s' category\n", name.toRawUTF8(), category.toRawUTF8());
    saveGroove (name, category);
}

// Returns true only when the file was written. Every failure except a missing processor or groove
// also shows a warning, if a warning function is installed.
bool GrooveUI::saveGroove (const juce::String& name, const juce::String& category)
{
    if (processorRef == nullptr)
    {
        Pulsekin::logLine ("ERROR: Missing dependencies for saving groove");
        return false;
    }
    // The length check runs before any copy is made, so an overlong name never reaches the
    // library.
    if (! Pulsekin::presetNameFits (name))
    {
        if (showWarning)
            showWarning ("Save Error", "The name is too long. A preset name can have at most "
                                           + juce::String (Pulsekin::maxPresetNameCharacters)
                                           + " characters (fewer with accented letters or symbols): please choose a shorter one.");
        return false;
    }

    // The groove comes from the live engine, which also supplies the feel values; without either
    // there is nothing to save.
    auto* engine = processorRef->getLiveGrooveEditor();
    auto* groove = engine != nullptr ? engine->getCurrentGroove() : nullptr;
    if (groove == nullptr)
    {
        Pulsekin::logLine ("ERROR: No current groove to save");
        return false;
    }

    try
    {
        // A whole copy: a clone would drop the division and the active count, and the saved
        // groove would then play otherwise than the one the user heard.
        auto copy = std::make_unique<GrooveTemplate>();
        copy->assignWhole (*groove);
        copy->setName (name);
        copy->setCategory (category);
        copy->setDescription ("User-created groove saved from Pulsekin");
        // The knobs as they are and the groove underneath them, so loading it brings both back.
        copy->setSavedFeel ({ true, engine->getSwingAmount(), engine->getVelocityDepth(), engine->getBeatMagnetism(),
                              groove->getUnmodulatedTimings(), groove->getUnmodulatedVelocities() });
        // A failed write names the folder the file would have gone into.
        if (! processorRef->saveCustomGroove (name, category, *copy))
        {
            if (showWarning)
                showWarning ("Save Error", "Failed to save groove: the preset file could not be written to "
                                               + processorRef->presetFileFor (name, category).getParentDirectory().getFullPathName());
            return false;
        }

        // The saved groove is the one playing: it is shown as chosen, not loaded again (a load
        // would reset the feel knobs and change nothing else).
        populateTemplateSelector();
        // Saved grooves appear in Groove A as "category - name", for example "Custom - Loop1". The
        // item is selected without notification to avoid a reload, and the processor is given that
        // text through adoptSavedGrooveName.
        const auto item = category + " - " + name;
        if (const int id = itemIdWithText (*grooveTemplateSelector, item); id != 0)
        {
            Pulsekin::logFormatted ("Selected saved groove: '%s'\n", item.toRawUTF8());
            grooveTemplateSelector->setSelectedId (id, juce::dontSendNotification);
            processorRef->adoptSavedGrooveName (item);
        }
        else
        {
            Pulsekin::logFormatted ("WARNING: Could not find saved groove in selector: '%s'\n", item.toRawUTF8());
        }
        // A selector item that cannot be found is only logged; the save still counts as done.
        return true;
    }
    catch (const std::exception& e)
    {
        Pulsekin::logFormatted ("ERROR saving groove: %s\n", e.what());
        if (showWarning)
            showWarning ("Save Error", juce::String ("Failed to save groove: ") + e.what());
    }
    catch (...)
    {
        Pulsekin::logLine ("UNKNOWN ERROR saving groove");
        if (showWarning)
            showWarning ("Save Error", "Failed to save groove: Unknown error occurred");
    }
    return false;
}

//==============================================================================
void GrooveUI::sendBlockMessage (BlockMessage* message)
{
    // The panel takes ownership: the message is deleted on return whether or not a processor
    // exists, and a null message is ignored.
    const std::unique_ptr<BlockMessage> owned (message);
    if (processorRef == nullptr)
    {
        Pulsekin::logLine ("ERROR: No processor reference for sending block message");
        return;
    }
    if (owned != nullptr)
        processorRef->handleBlockRequest (*owned);
}

void GrooveUI::handleMessage (const juce::Message& message)
{
    // Messages that are not block messages are ignored.
    const auto* block = dynamic_cast<const BlockMessage*> (&message);
    if (block == nullptr)
        return;

    switch (block->type)
    {
        case BlockMessage::BlockCreated:
        {
            if (grooveEditor != nullptr)
                grooveEditor->repaint();
            // The static cast takes the BlockCreated tag to mean the message is a
            // BlockCreatedMessage.
            const auto* created = static_cast<const BlockCreatedMessage*> (block);
            if (processorRef == nullptr)
                break;
            // The created block is looked up by id in the processor's list. Each match becomes the
            // grid panel's active, loaded block and is shown in cyan in the microtiming panel; no
            // match leaves both panels as they were.
            for (const auto& existing : processorRef->getGroupedBlocks())
            {
                if (existing.id != created->blockId)
                    continue;
                if (grooveEditor != nullptr)
                {
                    grooveEditor->getGroupedBlockPanel().setActiveBlock (existing.id);
                    grooveEditor->getGroupedBlockPanel().loadBlock (existing);
                }
                groupedBlockMicrotimingPanel->showBlockInColour (Palette::electricCyan, existing);
            }
            break;
        }
        case BlockMessage::BlockUpdated:
        {
            const auto* updated = static_cast<const BlockUpdatedMessage*> (block);
            // An update without positions is logged and leaves the microtiming panel's data
            // unchanged.
            if (updated->positions.empty())
                Pulsekin::logLine ("  WARNING: Positions vector is empty!");
            else
                groupedBlockMicrotimingPanel->updateMicrotimingData (updated->positions);
            break;
        }
        // A deletion refreshes the grid's display cache before repainting it.
        case BlockMessage::BlockDeleted:
            if (grooveEditor != nullptr)
            {
                grooveEditor->refreshDisplayCache();
                grooveEditor->repaint();
            }
            break;
        // Any other message type only repaints the grid.
        default:
            if (grooveEditor != nullptr)
                grooveEditor->repaint();
            break;
    }
}
