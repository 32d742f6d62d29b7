// Groove operations the editor calls; each forwards to the engine, keeps the processor's
// bookkeeping and tells listeners what changed. Message thread.

#include "diagnostics/DiagnosticLog.h"
#include "processor/TactwrightAudioProcessor.h"

#include "editor/TactwrightEditor.h"


// Stores the change type for listeners to read and marks the groove as changed since the last
// restore. That mark stops getStateInformation from handing back a preserved unreadable block. The
// change message itself is delivered asynchronously.
void TactwrightAudioProcessor::sendGrooveChangeMessage (int type)
{
    lastGrooveChangeType.exchange (type);
    grooveChangedSinceRestore.store (true);
    sendChangeMessage();
}

// Returns false when the name is not in the library (logging every available name), when there is
// no engine, or when loading throws. The lambda sets loaded itself because replaceGrooveRecorded
// returns nothing, so the result holds on both the recorded and the direct path.
bool TactwrightAudioProcessor::loadTemplate (const juce::String& name, bool inHistory)
{
    const auto stored = templateLibrary.getTemplate (name);
    if (stored == nullptr)
    {
        Pulsekin::logFormatted ("ERROR: Template '%s' not found in library!\n", name.toRawUTF8());
        for (const auto& available : templateLibrary.getTemplateNames())
            Pulsekin::logFormatted ("  %s\n", available.toRawUTF8());
        return false;
    }

    if (liveGrooveEditor == nullptr)
    {
        Pulsekin::logText ("ERROR: LiveGrooveEditor is null!\n");
        return false;
    }

    bool loaded = false;
    const auto load = [&]
    {
        // The engine takes the stored template's division before the template itself is loaded.
        // The processor's paradigm is then re-read from the engine's groove.
        liveGrooveEditor->setTimingParadigm (static_cast<int> (stored->getTimingDivision()));
        syncTimingParadigmWithGroove();
        sendGrooveChangeMessage (TimingParadigmChanged);

        try
        {
            liveGrooveEditor->loadTemplate (*stored);
        }
        catch (const std::exception& e)
        {
            Pulsekin::logFormatted ("ERROR: Exception loading template: %s\n", e.what());
            return false;
        }

        // A user's groove saved with its knobs comes back with them, over the groove underneath.
        if (const auto saved = stored->getSavedFeel(); saved.present)
            liveGrooveEditor->restoreFeel (saved.swing, saved.velocityDepth, saved.magnetism, &saved.baseTimings, &saved.baseVelocities);

        currentTemplateName = name;
        followProgramOf (name);
        // A freshly loaded template is not custom until the user edits it.
        hasCustomGroove.exchange (false);
        sendGrooveChangeMessage (TemplateChanged);
        sendCriticalTemplateChange();
        return loaded = true;
    };

    if (inHistory)
        replaceGrooveRecorded ("Load " + name, load);
    else
        load();
    return loaded;
}

// Only an editor that is also a message listener gets the notice. On the message thread the notice
// is handled at once; from any other thread it is posted for the message thread to deliver.
void TactwrightAudioProcessor::sendCriticalTemplateChange()
{
    auto* listener = dynamic_cast<juce::MessageListener*> (getActiveEditor());
    if (listener == nullptr)
        return;

    // The editor window reselects the template and refreshes at once when we are on its thread.
    if (const auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        listener->handleMessage (GrooveChangeMessage (TemplateChanged));
    else
        listener->postMessage (new GrooveChangeMessage (TemplateChanged));
}

// The edit goes through the engine's undo path and is committed straight away, and the custom flag
// is set whenever an engine exists. The refresh message is skipped when there is no editor with a
// main panel, or while the step grid is missing or being dragged.
void TactwrightAudioProcessor::editStep (int step, float velocity, float timing)
{
    if (liveGrooveEditor == nullptr)
    {
        Pulsekin::logText ("ERROR: LiveGrooveEditor is null in editStep\n");
        return;
    }

    liveGrooveEditor->editStepWithUndo (step, velocity, timing);
    liveGrooveEditor->commitEdit();
    hasCustomGroove.exchange (true);

    auto* editor = dynamic_cast<TactwrightEditor*> (getActiveEditor());
    if (editor == nullptr || ! editor->hasMainPanel())
        return;

    if (editor->isStepGridMissingOrDragging())
    {
        Pulsekin::logText ("Currently dragging - skipping async refresh to prevent flickering\n");
        return;
    }
    sendGrooveChangeMessage (GrooveModified);
}

void TactwrightAudioProcessor::setActiveSteps (int count)
{
    try
    {
        if (liveGrooveEditor == nullptr)
        {
            Pulsekin::logText ("ERROR: LiveGrooveEditor is null in setActiveSteps\n");
            return;
        }
        liveGrooveEditor->setActiveStepCount (count);
        activeNumSteps = count;

        // The refresh is deferred to the message loop. The captured alive flag is checked first,
        // so the callback does nothing once that flag is cleared.
        juce::MessageManager::callAsync ([this, alive = aliveFlag]
        {
            if (alive->load())
                sendGrooveChangeMessage (GrooveModified);
        });
    }
    catch (const std::exception& e)
    {
        Pulsekin::logFormatted ("ERROR in setActiveSteps: %s\n", e.what());
    }
    catch (...)
    {
        Pulsekin::logText ("UNKNOWN ERROR in setActiveSteps\n");
    }
}

void TactwrightAudioProcessor::applyVelocityPattern (const juce::String& id)
{
    if (liveGrooveEditor == nullptr || velocityPatterns == nullptr)
    {
        Pulsekin::logFormatted ("ERROR: Missing required systems - liveGrooveEditor:%s, velocityPatterns:%s\n",
                     liveGrooveEditor != nullptr ? "OK" : "NULL", velocityPatterns != nullptr ? "OK" : "NULL");
        return;
    }

    auto* staging = liveGrooveEditor->getStagingGroove();
    if (staging == nullptr)
        return Pulsekin::logText ("ERROR: No current groove available for pattern application\n");

    // "None" is accepted although it is not a catalogue pattern. Any other unknown id leaves the
    // groove untouched.
    if (id != "None" && ! velocityPatterns->hasPattern (id))
    {
        Pulsekin::logFormatted ("WARNING: Pattern '%s' not found, skipping application\n", id.toRawUTF8());
        return;
    }

    replaceGrooveRecorded ("Velocity pattern " + id, [&]
    {
        // The catalogue records the id as its current pattern and writes "None" as plain 0.8.
        std::vector<float> velocities (static_cast<size_t> (staging->getTotalSteps()), 0.8f);
        velocityPatterns->applyPatternById (id, velocities, static_cast<int> (velocities.size()), velocityPatterns->getDepth());
        liveGrooveEditor->applyVelocityPattern (velocities, id);
        selectedVelocityPattern = id;
        sendGrooveChangeMessage (GrooveModified);
        return true;
    });
}

// The paradigm is stored and listeners are told even when there is no engine.
void TactwrightAudioProcessor::setTimingParadigm (int division)
{
    timingParadigm.exchange (division);
    if (liveGrooveEditor != nullptr)
    {
        liveGrooveEditor->changeTimingDivisionWithUndo (division);
        activeNumSteps = liveGrooveEditor->getActiveStepCount(); // scaled to the new grid
        hasCustomGroove.exchange (true);
    }
    sendGrooveChangeMessage (TimingParadigmChanged);
}

bool TactwrightAudioProcessor::undo()
{
    // Timing and identity are resynchronised even when nothing was undone.
    const bool undone = liveGrooveEditor != nullptr && liveGrooveEditor->undo();
    syncTimingParadigmWithGroove();
    adoptRestoredIdentity(); // an undone load gives back the groove's name too
    return undone;
}

bool TactwrightAudioProcessor::redo()
{
    const bool redone = liveGrooveEditor != nullptr && liveGrooveEditor->redo();
    syncTimingParadigmWithGroove();
    adoptRestoredIdentity();
    return redone;
}

void TactwrightAudioProcessor::syncTimingParadigmWithGroove()
{
    if (liveGrooveEditor == nullptr)
        return;
    if (const auto* groove = liveGrooveEditor->getGrooveForSaving())
    {
        const int division = static_cast<int> (groove->getTimingDivision());
        // A division outside the known id range is ignored, and the previous paradigm stays.
        if (division >= Pulsekin::firstTimingDivisionId && division <= Pulsekin::lastTimingDivisionId)
            timingParadigm.exchange (division);
    }
}
