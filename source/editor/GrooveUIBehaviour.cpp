// How the main panel follows the processor and turns knobs, the slider, keys and the scale menu
// into requests.

#include "editor/GrooveUI.h"

#include "diagnostics/DiagnosticLog.h"
#include "editor/EditShortcuts.h"
#include "processor/GrooveChangeMessage.h"
#include "processor/TactwrightAudioProcessor.h"

#include <chrono>

namespace
{
// Shared by every panel: grid rebuilds closer together than one 30 Hz frame are dropped.
std::chrono::steady_clock::time_point lastGridRefresh {};
constexpr auto refreshInterval = std::chrono::milliseconds (33);
} // namespace

void GrooveUI::wireControls()
{
    // forward builds a value-change handler that multiplies the knob value by scale and calls the
    // given request only once initialised is set and the request holds a target. The request is
    // captured by reference, so a handler assigned to the member after wiring is still the one
    // called.
    const auto forward = [this] (std::function<void (float)>& request, float scale)
    {
        return [this, &request, scale] (float value)
        {
            if (initialised && request)
                request (value * scale);
        };
    };
    // With scale 1 each request receives the knob's displayed value. For velocity depth that is
    // the percentage, e.g. 40, whereas a drag sends 0.4 to the engine.
    swingKnob->onValueChange = forward (onSwingChangeRequested, 1.0f);
    velocityDepthKnob->onValueChange = forward (onVelocityDepthChangeRequested, 1.0f);
    magnetismKnob->onValueChange = forward (onBeatMagnetismChangeRequested, 1.0f);

    // A knob's drag is the host parameter's gesture: automation records it and playback follows
    // every value on the way.
    const auto wireGesture = [this] (ParameterKnob& knob, FeelParameters::Control control, float toEngine)
    {
        // Gesture start and end run even before initialised is set and bracket the drag moves
        // below. The processor can then treat the moves as one host gesture.
        knob.onGestureStart = [this, control] { if (processorRef != nullptr) processorRef->beginFeelGesture (control); };
        knob.onGestureEnd = [this, control] { if (processorRef != nullptr) processorRef->endFeelGesture (control); };
        // During a drag, values go straight to the processor in engine units, bypassing the
        // request callbacks.
        knob.onDragValueChange = [this, control, toEngine] (float value)
        {
            if (initialised && processorRef != nullptr)
                processorRef->moveFeelControl (control, value * toEngine);
        };
    };
    wireGesture (*swingKnob, FeelParameters::swing, 1.0f);
    // Velocity depth is shown as 0–100 but stored as a fraction: knob 40 becomes 0.4, the inverse
    // of the ×100 in updateParameterControls.
    wireGesture (*velocityDepthKnob, FeelParameters::velocityDepth, 0.01f);
    wireGesture (*magnetismKnob, FeelParameters::magnetism, 1.0f);

    // The slider reports on two routes. The listener goes to sliderValueChanged and
    // onActiveStepsChangeRequested, and onStepCountChanged calls setActiveSteps on the processor
    // directly.
    activeStepsSlider->addListener (this);
    activeStepsSlider->onStepCountChanged = [this] (int count)
    {
        if (processorRef != nullptr)
            processorRef->setActiveSteps (count);
    };
    scaleButton->addListener (this);

    // Syncing comes before registering, so the panel already shows the processor's state when the
    // first broadcast reaches reactToChange. Without a processor no broadcasts arrive at all.
    if (processorRef != nullptr)
    {
        syncDivisionAndActiveSteps();
        processorRef->addChangeListener (this);
    }
}

// Runs on every timer tick and when the panel becomes visible, so automated parameter changes
// appear on the knobs. With no processor a default GrooveFeel is shown.
void GrooveUI::updateParameterControls()
{
    // The host's parameters are what plays, automation included.
    const auto feel = processorRef != nullptr ? processorRef->getFeel() : GrooveFeel {};
    const float swing = feel.swing;
    const float depth = feel.velocityDepth;
    const float magnetism = feel.magnetism;
    if (swingKnob != nullptr)
        swingKnob->setValue (swing, false);
    if (velocityDepthKnob != nullptr)
        velocityDepthKnob->setValue (depth * 100.0f, false);
    if (magnetismKnob != nullptr)
        magnetismKnob->setValue (magnetism, false);
}

void GrooveUI::sliderValueChanged (juce::Slider* slider)
{
    // Only the active-steps slider is acted on. The value is truncated to int, so 7.9 would
    // request 7 steps.
    if (slider == activeStepsSlider.get() && processorRef != nullptr && onActiveStepsChangeRequested)
        onActiveStepsChangeRequested (static_cast<int> (slider->getValue()));
}

// This throttled path serves broadcast TemplateChanged notices. handleGrooveMessage uses
// refreshStepGridNow to bypass the throttle.
void GrooveUI::refreshGrooveDisplay()
{
    const auto now = std::chrono::steady_clock::now();
    // Calls at 0 ms and 20 ms: the second logs "20 ms" and returns, and a call at 40 ms rebuilds.
    // Nothing here re-runs a dropped call.
    if (now - lastGridRefresh < refreshInterval)
    {
        Pulsekin::logFormatted ("UI refresh throttled (%d ms since last)\n",
                                static_cast<int> (std::chrono::duration_cast<std::chrono::milliseconds> (now - lastGridRefresh).count()));
        return;
    }
    lastGridRefresh = now;
    refreshStepGridNow();
}

void GrooveUI::refreshStepGridNow()
{
    if (grooveEditor == nullptr)
        return;
    ++gridRefreshCount;
    // The cache is marked dirty before the repaint so the paint draws from current data.
    // gridRefreshCount only counts refreshes that had an editor.
    grooveEditor->markDisplayCacheDirty();
    grooveEditor->repaint();
}

void GrooveUI::reactToChange (int changeType)
{
    // TemplateChanged refreshes the grid now, subject to the throttle. The other two types mark
    // the grid for a rebuild instead, and any other type is only logged.
    switch (changeType)
    {
        case TemplateChanged:
            syncDivisionAndActiveSteps();
            refreshGrooveDisplay();
            break;
        case TimingParadigmChanged:
        case GrooveModified:
            syncDivisionAndActiveSteps();
            markGridForRebuild();
            break;
        default:
            Pulsekin::logFormatted ("GrooveUI: Unhandled change type: %d\n", changeType);
            break;
    }
}

void GrooveUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The type is read from the processor at callback time. ChangeBroadcaster coalesces pending
    // notifications, so several quick changes produce one reaction to the latest type.
    if (processorRef != nullptr && source == processorRef)
        reactToChange (processorRef->getLastGrooveChangeType());
}

void GrooveUI::handleGrooveMessage (const juce::Message& message)
{
    const auto* change = dynamic_cast<const GrooveChangeMessage*> (&message);
    // Messages of any other class are ignored.
    if (change == nullptr)
        return;

    switch (change->type)
    {
        case TemplateChanged:
            if (processorRef != nullptr)
            {
                // A template change arriving as a message also updates the template selector and
                // the velocity pattern display. It then clears any block shown in the microtiming
                // panel.
                setSelectedTemplate (processorRef->getCurrentTemplateName());
                showSelectedVelocityPattern();
            }
            Pulsekin::logLine ("GrooveUI: Forcing GrooveEditor refresh (bypassing throttle)");
            syncDivisionAndActiveSteps();
            refreshStepGridNow();
            if (groupedBlockMicrotimingPanel != nullptr)
                groupedBlockMicrotimingPanel->clearBlock();
            break;
        // Library changes only arrive by message; reactToChange would log this type as unhandled.
        case TemplateLibraryChanged:
            refreshTemplateList();
            break;
        case GrooveModified:
        case TimingParadigmChanged:
            reactToChange (change->type);
            break;
        default:
            break;
    }
}

void GrooveUI::timerCallback()
{
    // Each tick re-reads the feel into the knobs, moves the grid's playhead and refreshes the
    // transport bar.
    updateParameterControls();
    if (grooveEditor != nullptr && processorRef != nullptr)
        grooveEditor->updatePlaybackPosition (processorRef->getCurrentPositionSixteenths(), processorRef->isHostPlaying());
    if (transportBar != nullptr)
        transportBar->refresh();
}

// The panel draws nothing that depends on the grid's selection.
void GrooveUI::updateSelectionState (const std::vector<int>&) {}

void GrooveUI::createGroupedBlockFromSelection()
{
    if (grooveEditor == nullptr)
        return;
    const auto steps = grooveEditor->getSelectedSteps();
    // A selection of zero or one step is rejected and left as it is. The selection is cleared only
    // after the request has reached the processor.
    if (steps.size() < 2)
    {
        Pulsekin::logLine ("GrooveUI: Need at least 2 steps to create a grouped block");
        return;
    }
    if (processorRef == nullptr)
    {
        Pulsekin::logLine ("ERROR: No processor reference for sending block message");
        return;
    }
    processorRef->handleBlockRequest (CreateBlockMessage (steps));
    grooveEditor->clearSelection();
}

bool GrooveUI::keyPressed (const juce::KeyPress& key)
{
    const auto shortcut = Pulsekin::editShortcutFor (key);
    // Returning true consumes the key. Undo or redo without a handler falls through to false like
    // any other key.
    if (shortcut == Pulsekin::EditShortcut::undo && onUndoRequested)
        return onUndoRequested(), true;
    if (shortcut == Pulsekin::EditShortcut::redo && onRedoRequested)
        return onRedoRequested(), true;

    Pulsekin::logLine ("GrooveUI: Key not handled, returning false");
    return false;
}

void GrooveUI::showScaleMenu()
{
    if (scaleButton == nullptr)
        return;
    // Any scale falls into one bucket, e.g. 0.8 ticks 75%. With no processor, 100% is ticked.
    const float scale = processorRef != nullptr ? processorRef->getPluginScale() : 1.0f;
    juce::PopupMenu menu;
    menu.addItem (1, "100%", true, scale >= 0.9f);
    menu.addItem (2, "75%", true, scale >= 0.7f && scale < 0.9f);
    menu.addItem (3, "50%", true, scale < 0.7f);

    // The menu callback runs after the menu closes, when the panel may already be deleted, hence
    // the SafePointer.
    juce::Component::SafePointer<GrooveUI> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (scaleButton.get()).withMinimumWidth (60),
                        [safeThis] (int chosen)
                        {
                            // Dismissing the menu gives 0, which is ignored. Ids 1–3 index the
                            // table, e.g. 2 gives 0.75.
                            if (safeThis == nullptr || chosen < 1 || chosen > 3)
                                return;
                            const float scales[] = { 1.0f, 0.75f, 0.5f };
                            if (safeThis->onScaleChangeRequested)
                                safeThis->onScaleChangeRequested (scales[chosen - 1]);
                            // The label is re-read from the processor's reported scale rather than
                            // from the chosen item.
                            safeThis->updateScaleButtonText();
                        });
}

void GrooveUI::updateScaleButtonText()
{
    if (scaleButton == nullptr || processorRef == nullptr)
        return;
    const float scale = processorRef->getPluginScale();
    scaleButton->setButtonText (scale >= 0.9f ? "100%" : scale >= 0.7f ? "75%" : "50%");
}

void GrooveUI::visibilityChanged()
{
    // Hiding the panel does nothing. Showing it re-pulls feel, division, template and velocity
    // pattern, and marks the grid for rebuild.
    if (! isVisible() || processorRef == nullptr)
        return;

    updateParameterControls();
    syncDivisionAndActiveSteps();
    autoSelectTemplate (processorRef->getCurrentTemplateName());
    showSelectedVelocityPattern();
    markGridForRebuild();
}

void GrooveUI::showSelectedVelocityPattern()
{
    if (velocityPatternSelector == nullptr || processorRef == nullptr)
        return;
    const auto pattern = processorRef->getSelectedVelocityPattern();
    // An empty name or "None" clears the selector to id 0 without notification.
    if (pattern.isNotEmpty() && pattern != "None")
        showBrowsedChoice (*velocityPatternSelector, pattern);
    else
        velocityPatternSelector->setSelectedId (0, juce::dontSendNotification);
}
