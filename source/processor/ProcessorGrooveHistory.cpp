// The groove's history as users meet it: loads, combinations and velocity patterns are steps of
// the undo history, previews in the browser are not, and a cancelled browse gives back the groove
// from before it. Message thread.

#include "processor/TactwrightAudioProcessor.h"

// Takes the engine's snapshot and adds the processor's own identity: template name, velocity
// pattern and custom flag. Without an engine it returns an empty snapshot.
GrooveSnapshot TactwrightAudioProcessor::snapshotGroove()
{
    if (liveGrooveEditor == nullptr)
        return {};
    auto snapshot = liveGrooveEditor->takeSnapshot();
    snapshot.templateName = currentTemplateName;
    snapshot.velocityPattern = selectedVelocityPattern;
    snapshot.custom = hasCustomGroove.load();
    return snapshot;
}

// Acts only when restoredIdentity holds a value, and consumes it, so a second call does nothing
// until restoredIdentity is set again.
void TactwrightAudioProcessor::adoptRestoredIdentity()
{
    if (! restoredIdentity.has_value())
        return;
    currentTemplateName = restoredIdentity->templateName;
    followProgramOf (currentTemplateName);
    selectedVelocityPattern = restoredIdentity->velocityPattern;
    hasCustomGroove.store (restoredIdentity->custom);
    restoredIdentity.reset();
    syncTimingParadigmWithGroove();
    sendGrooveChangeMessage (TimingParadigmChanged);
    sendGrooveChangeMessage (TemplateChanged);
    sendCriticalTemplateChange();
}

void TactwrightAudioProcessor::restoreGroove (const GrooveSnapshot& snapshot)
{
    if (liveGrooveEditor != nullptr && liveGrooveEditor->restoreSnapshot (snapshot))
        adoptRestoredIdentity();
}

// While browsing, the change runs unrecorded and only sets browsedChanges, so endGrooveBrowsing
// can keep or undo all of it as one step. Otherwise, snapshots taken before and after a successful
// change become one replacement entry. A change that returns false records nothing.
void TactwrightAudioProcessor::replaceGrooveRecorded (const juce::String& description, const std::function<bool()>& change)
{
    if (liveGrooveEditor == nullptr)
        return;
    if (isBrowsingGrooves())
    {
        browsedChanges = true;
        change();
        return;
    }
    auto before = snapshotGroove();
    if (change())
        liveGrooveEditor->recordReplacement (std::move (before), snapshotGroove(), description);
}

void TactwrightAudioProcessor::beginGrooveBrowsing()
{
    browseStart = snapshotGroove();
    browsedChanges = false;
}

void TactwrightAudioProcessor::endGrooveBrowsing (bool keep)
{
    if (! isBrowsingGrooves())
        return;
    // browseStart is reset whether or not anything changed, so the browse ends here even when
    // there is nothing to record or restore.
    auto before = std::move (browseStart);
    browseStart = {};
    if (! browsedChanges || liveGrooveEditor == nullptr)
        return;
    if (keep)
        liveGrooveEditor->recordReplacement (std::move (before), snapshotGroove(), "Choose " + currentTemplateName);
    else
        restoreGroove (before);
}
