/*
 * Hosts the GrooveUI panel inside the plug-in window. The panel is always laid out at its native
 * size, and a smaller window is shown by scaling it with a transform. The constructor sets size
 * limits, creates the panel, links the panel's request callbacks to processor calls, registers for
 * the processor's change broadcasts and then restores the panel's selections and scale. Change
 * broadcasts refresh the step grid. Posted messages go to the panel. Keys are handled as undo or
 * redo, or else passed to the host outside the Standalone. The destructor unregisters before it
 * destroys the panel.
 */
#include "editor/TactwrightEditor.h"

#include "editor/HostKeyForwarding.h"

#include "diagnostics/DiagnosticLog.h"
#include "editor/EditShortcuts.h"
#include "processor/GrooveChangeMessage.h"
#include "processor/TactwrightAudioProcessor.h"

#include <stdexcept>

TactwrightEditor::TactwrightEditor (TactwrightAudioProcessor& p)
    : juce::AudioProcessorEditor (p), grooveProcessor (p)
{
    // The window can range from half to full native size. It keeps the native aspect ratio, so
    // width alone decides the scale in resized.
    constrainer.setMinimumSize (nativeWidth / 2, nativeHeight / 2);
    constrainer.setMaximumSize (nativeWidth, nativeHeight);
    constrainer.setFixedAspectRatio (static_cast<double> (nativeWidth) / nativeHeight);
    setConstrainer (&constrainer);
    setResizable (true, true);

    // This runs before the panel exists, so the resized call it triggers returns early. That is
    // why resized is called again below.
    setSize (nativeWidth, nativeHeight);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);

    panel = std::make_unique<GrooveUI> (&grooveProcessor);
    if (panel == nullptr)
    {
        Pulsekin::logLine ("CRITICAL: GrooveUI creation failed!");
        throw std::runtime_error ("GrooveUI creation failed");
    }
    addAndMakeVisible (*panel);

    // Callbacks are connected before the selections are restored. The setters below select without
    // notification, so restoring fires no load requests.
    connectUICallbacks();
    grooveProcessor.addChangeListener (this);

    panel->setSelectedTemplate (grooveProcessor.getCurrentTemplateName());
    panel->refreshGrooveDisplay();
    restoreSecondaryGrooveState();

    // Places and scales the panel now that it exists; the earlier setSize could not do this.
    resized();
    // Only a scale below 1 needs a resize, since the window already has its native size.
    if (grooveProcessor.getPluginScale() < 1.0f)
        applyPluginScale (grooveProcessor.getPluginScale());
    panel->updateScaleButtonText();
}

TactwrightEditor::~TactwrightEditor()
{
    // Unregistered first: a broadcast still pending can no longer reach the panel.
    grooveProcessor.removeChangeListener (this);
    if (panel != nullptr)
        panel->resetRequestCallbacks();
    panel.reset();
    setConstrainer (nullptr);
}

// An empty Groove B name or a method id of 0 or less means nothing was stored, so the panel keeps
// its defaults.
void TactwrightEditor::restoreSecondaryGrooveState()
{
    if (grooveProcessor.getSelectedGroove2().isNotEmpty())
        panel->setSelectedGroove2 (grooveProcessor.getSelectedGroove2());
    if (grooveProcessor.getSelectedCombinationMethod() > 0)
        panel->setSelectedCombinationMethod (grooveProcessor.getSelectedCombinationMethod());
}

void TactwrightEditor::connectUICallbacks()
{
    if (panel == nullptr)
    {
        Pulsekin::logLine ("ERROR: grooveUI is null - cannot connect callbacks!");
        return;
    }

    auto& target = grooveProcessor;
    panel->onTemplateChangeRequested = [&target] (const juce::String& name)
    {
        try
        {
            target.loadTemplate (name);
        }
        catch (...)
        {
            Pulsekin::logLine ("ERROR: Failed to load template");
        }
    };
    panel->onVelocityPatternRequested = [&target] (const juce::String& name) { target.applyVelocityPattern (name); };
    panel->onSwingChangeRequested = [&target] (float swing) { target.setSwing (swing); };
    // The panel reports depth as a percentage and the processor takes a fraction. For example, 50
    // becomes 0.5.
    panel->onVelocityDepthChangeRequested = [&target] (float percent) { target.setVelocityDepth (percent / 100.0f); };
    panel->onBeatMagnetismChangeRequested = [&target] (float magnetism) { target.setBeatMagnetism (magnetism); };
    // Captures this to reach the panel's step grid, which must drop its cached drawing because the
    // number of active steps changed.
    panel->onActiveStepsChangeRequested = [this, &target] (int count)
    {
        target.setActiveSteps (count);
        if (auto* grid = panel != nullptr ? panel->getStepGrid() : nullptr)
        {
            grid->markDisplayCacheDirty();
            grid->repaint();
        }
    };
    panel->onUndoRequested = [&target] { target.undo(); };
    panel->onRedoRequested = [&target] { target.redo(); };
    panel->onMidiImportRequested = [&target] (const juce::String& path)
    {
        // A failed import returns false and sends nothing. A successful one notifies through a
        // groove-change message before returning true.
        if (! target.getTemplateLibrary().importMidiFile (path, target.getSampleRateWithFallback(), target.getCurrentBPM()))
            return false;
        target.sendGrooveChangeMessage (7);
        return true;
    };
    panel->onScaleChangeRequested = [this, &target] (float scale)
    {
        target.setPluginScale (scale);
        applyPluginScale (scale);
    };
}

// Resizing can move the window, so the old top-left is put back. setSize triggers resized, which
// derives the new transform from the new width.
void TactwrightEditor::applyPluginScale (float scale)
{
    const auto position = getPosition();
    setSize (static_cast<int> (scale * nativeWidth), static_cast<int> (scale * nativeHeight));
    setTopLeftPosition (position);
    if (panel != nullptr)
        panel->updateScaleButtonText();
}

void TactwrightEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff555555));
}

void TactwrightEditor::resized()
{
    if (panel == nullptr)
        return;

    // The panel keeps its native bounds, and only the transform shrinks it. Example: a window at
    // 0.75 of native width gives a 0.75 transform. A width at or above native gives the identity.
    const auto scale = juce::jlimit (0.5f, 1.0f, static_cast<float> (getWidth()) / static_cast<float> (nativeWidth));
    panel->setBounds (0, 0, nativeWidth, nativeHeight);
    panel->setTransform (scale < 1.0f ? juce::AffineTransform::scale (scale) : juce::AffineTransform());
}

// Undo and redo are consumed and refresh the display. Other keys return whether forwarding to the
// host worked. In the Standalone they return false, so JUCE can pass them on.
bool TactwrightEditor::keyPressed (const juce::KeyPress& key)
{
    const auto shortcut = Pulsekin::editShortcutFor (key);
    if (shortcut == Pulsekin::EditShortcut::undo)
        grooveProcessor.undo();
    else if (shortcut == Pulsekin::EditShortcut::redo)
        grooveProcessor.redo();
    else if (grooveProcessor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return Pulsekin::forwardKeyToHost (*this, key); // nothing in the window uses it: the host's
    else
        return false;

    if (panel != nullptr)
        panel->refreshGrooveDisplay();
    return true;
}

// True when there is no step grid or the grid is being dragged.
bool TactwrightEditor::isStepGridMissingOrDragging() const noexcept
{
    auto* grid = panel != nullptr ? panel->getStepGrid() : nullptr;
    return grid == nullptr || grid->isDragging();
}

// Counts groove-change messages, then hands every message, of any type, to the panel. An exception
// is logged and not rethrown.
void TactwrightEditor::handleMessage (const juce::Message& message)
{
    try
    {
        if (dynamic_cast<const GrooveChangeMessage*> (&message) != nullptr)
            ++templateChangeMessages;
        if (panel != nullptr)
            panel->handleGrooveMessage (message);
    }
    catch (const std::exception& e)
    {
        Pulsekin::logLine (juce::String ("ERROR: Exception handling a groove message: ") + e.what());
    }
}

void TactwrightEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Per thread: a broadcast handled while another one is being handled on the same thread.
    static thread_local bool handling = false;
    if (handling)
    {
        Pulsekin::logLine ("[CALLBACK] Preventing recursive call");
        return;
    }

    // Set before the try and cleared after the catch, so an exception cannot leave later
    // broadcasts blocked.
    handling = true;
    try
    {
        // Only broadcasts from this editor's processor refresh the grid; any other source is
        // ignored.
        if (source == &grooveProcessor && panel != nullptr)
            panel->refreshStepGridNow();
    }
    catch (...)
    {
        Pulsekin::logLine ("ERROR: Exception in change listener");
    }
    handling = false;
}
