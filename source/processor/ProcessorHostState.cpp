// The host state: the whole live groove and the editor's settings as one XML element in JUCE's
// state block, written on the host's request and restored when a project is reopened.
// Message thread; playback keeps reading whole grooves through the engine's double buffer.

#include "diagnostics/DiagnosticLog.h"
#include "groove/ExactComparison.h"
#include "processor/TactwrightAudioProcessor.h"

#include "library/PresetFile.h"
#include "library/SafeXmlReading.h"
#include "processor/HostStateFormat.h"

#include <climits>
#include <cmath>

namespace
{
constexpr double defaultStepVelocity = static_cast<double> (0.8f); // written as 0.800000011920929

juce::String stepVelocityKey (int step) { return "stepVelocity_" + juce::String (step); }
juce::String stepTimingKey (int step) { return "stepTiming_" + juce::String (step); }
juce::String baseVelocityKey (int step) { return "baseVelocity_" + juce::String (step); }
juce::String baseTimingKey (int step) { return "baseTiming_" + juce::String (step); }

int usableTimingDivision (int division)
{
    return division >= Pulsekin::firstTimingDivisionId && division <= Pulsekin::lastTimingDivisionId ? division : 3;
}

// Only the three window sizes the editor offers; anything else (NaN, 1000) would break the window.
float usablePluginScale (double scale)
{
    if (Pulsekin::exactlyEqual (scale, 0.5) || Pulsekin::exactlyEqual (scale, 0.75) || Pulsekin::exactlyEqual (scale, 1.0))
        return static_cast<float> (scale);
    if (! std::isfinite (scale))
        return 1.0f;
    return scale <= 0.625 ? 0.5f : (scale <= 0.875 ? 0.75f : 1.0f);
}
} // namespace

void TactwrightAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const std::scoped_lock lock (hostCallLock);
    if (! readyToSaveState)
    {
        Pulsekin::logText ("SKIPPING STATE SAVE - plugin not yet ready to save state\n");
        return;
    }

    // A block we could not read goes back to the host untouched until the user changes something,
    // so opening a project in this version never destroys state a newer or older one can read.
    if (preservedUnreadableState.getSize() > 0 && ! grooveChangedSinceRestore.load())
    {
        destData = preservedUnreadableState;
        return;
    }

    // The division written is the one that plays: loading, combining and resampling change the
    // groove's grid without going through setTimingParadigm.
    syncTimingParadigmWithGroove();
    // Automation the message thread has not seen yet: the steps saved are baked with it.
    if (juce::MessageManager::existsAndIsCurrentThread())
        synchroniseFeel();

    juce::XmlElement state ("TactwrightState");
    state.setAttribute ("selectedVelocityPattern", selectedVelocityPattern);
    state.setAttribute ("timingParadigm", timingParadigm.load());
    state.setAttribute ("pluginScale", static_cast<double> (pluginScale));

    std::vector<GroupedBlock> blocks; // taken with the steps, written after every attribute
    if (liveGrooveEditor != nullptr)
    {
        // The parameters are what plays; the baselines below carry the groove they apply to.
        const auto playing = feel.current();
        state.setAttribute ("swingAmount", static_cast<double> (playing.swing));
        state.setAttribute ("velocityDepth", static_cast<double> (playing.velocityDepth));
        state.setAttribute ("beatMagnetism", static_cast<double> (playing.magnetism));
        state.setAttribute ("activeSteps", liveGrooveEditor->getActiveStepCount());

        bool wroteGroove = false;
        if (auto* groove = liveGrooveEditor->getGrooveForSaving())
        {
            const GrooveLock::ScopedLockType grooveLock (groove->getLock());
            blocks = groove->getGroupedBlocks();
            const int stepsPerBar = groove->getNumSteps();
            const int bars = groove->getNumBars();
            const int total = stepsPerBar * bars;
            state.setAttribute ("stepsPerBar", stepsPerBar);
            state.setAttribute ("numBars", bars);
            state.setAttribute ("totalSteps", total);
            state.setAttribute ("numSteps", total);
            for (int step = 0; step < total; ++step)
            {
                state.setAttribute (stepVelocityKey (step), static_cast<double> (groove->getStepVelocity (step)));
                state.setAttribute (stepTimingKey (step), static_cast<double> (groove->getStepTiming (step)));
            }
            // The groove under the feel knobs, so they come back applying to it and not on top of
            // the groove as it plays (which the attributes above keep, for every reader).
            const auto baseTimings = groove->getUnmodulatedTimings();
            const auto baseVelocities = groove->getUnmodulatedVelocities();
            if ((int) baseTimings.size() == total && (int) baseVelocities.size() == total)
                for (int step = 0; step < total; ++step)
                {
                    state.setAttribute (baseVelocityKey (step), static_cast<double> (baseVelocities[(size_t) step]));
                    state.setAttribute (baseTimingKey (step), static_cast<double> (baseTimings[(size_t) step]));
                }
            wroteGroove = true;
        }
        else
        {
            Pulsekin::logText ("  CRITICAL WARNING: getGrooveForSaving() returned null!\n");
        }
        state.setAttribute ("hasCustomGroove", wroteGroove);
        state.setAttribute ("currentTemplate", currentTemplateName);
    }
    else
    {
        state.setAttribute ("hasCustomGroove", false);
        state.setAttribute ("currentTemplate", currentTemplateName);
    }

    if (velocityPatterns != nullptr)
        state.setAttribute ("velocityPatternDepth", static_cast<double> (velocityPatterns->getDepth()));
    state.setAttribute ("selectedGroove2", selectedGroove2);
    state.setAttribute ("selectedCombinationMethod", selectedCombinationMethod);
    inputGroove.writeTo (state);
    state.setAttribute ("currentProgram", currentProgram.load());

    // Grouped blocks travel as a child after every attribute, so a project reopens with them;
    // readers that know only the attributes are not affected.
    if (! blocks.empty())
        Pulsekin::writeGroupedBlocks (blocks, state, true);

    copyXmlToBinary (state, destData);
}

void TactwrightAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const std::scoped_lock lock (hostCallLock);
    stateRestored = true;
    preservedUnreadableState.reset();

    const auto state = Pulsekin::readStateRootElement (data, sizeInBytes);
    if (state == nullptr || ! state->hasTagName ("TactwrightState"))
        restoreFromUnreadableState (data, sizeInBytes);
    else
        restoreFromStateXml (*state);
}

void TactwrightAudioProcessor::restoreFromStateXml (const juce::XmlElement& state)
{
    currentTemplateName = state.getStringAttribute ("currentTemplate");
    selectedVelocityPattern = state.getStringAttribute ("selectedVelocityPattern", "None");
    timingParadigm.exchange (usableTimingDivision (Pulsekin::readIntAttribute (state, "timingParadigm", 3)));
    pluginScale = usablePluginScale (Pulsekin::readNumberAttribute (state, "pluginScale", 1.0));

    if (liveGrooveEditor == nullptr)
    {
        Pulsekin::logText ("LiveGrooveEditor not initialized - creating it now\n");
        liveGrooveEditor = std::make_unique<LiveGrooveEditor>();
        liveGrooveEditor->setSampleRateAndBlockSize (currentSampleRate, currentBlockSize);
        setupSystemCallbacks();
    }

    const int activeSteps = Pulsekin::readIntAttribute (state, "activeSteps", 64);
    const auto swing = static_cast<float> (Pulsekin::readNumberAttribute (state, "swingAmount", 0.0));
    const auto depth = static_cast<float> (Pulsekin::readNumberAttribute (state, "velocityDepth", 1.0));
    const auto magnetism = static_cast<float> (Pulsekin::readNumberAttribute (state, "beatMagnetism", 0.0));

    if (state.getBoolAttribute ("hasCustomGroove", false))
    {
        int stepsPerBar = Pulsekin::readIntAttribute (state, "stepsPerBar", 16);
        int bars = Pulsekin::readIntAttribute (state, "numBars", 4);
        const int numSteps = Pulsekin::readIntAttribute (state, "numSteps", 64);
        const int totalSteps = Pulsekin::readIntAttribute (state, "totalSteps", numSteps);

        if (static_cast<juce::int64> (stepsPerBar) * bars != totalSteps)
        {
            Pulsekin::logFormatted ("WARNING: Dimension mismatch! Expected %d total steps, got %d\n", totalSteps,
                         static_cast<int> (juce::jlimit<juce::int64> (INT_MIN, INT_MAX, static_cast<juce::int64> (stepsPerBar) * bars)));
            if (totalSteps == 64)
                stepsPerBar = 16, bars = 4;
            else if (totalSteps == 48)
                stepsPerBar = 12, bars = 4;
        }

        // States saved by earlier versions could carry a division that no longer matched the grid
        // (a loaded triplet groove under division 3): the saved grid wins, so no step is lost.
        if (Pulsekin::stepsPerBarFor (timingParadigm.load()) != stepsPerBar)
            if (const int division = Pulsekin::divisionForStepsPerBar (stepsPerBar); division != 0)
                timingParadigm.exchange (division);

        GrooveTemplate restored;
        restored.setNumSteps (stepsPerBar);
        restored.setNumBars (bars);
        restored.setActiveStepCount (activeSteps);
        restored.setTimingDivision (timingParadigm.load());

        // Never more steps than the groove holds: a damaged project may claim billions.
        const int stepsToRead = juce::jmin (totalSteps, restored.getTotalSteps());
        for (int step = 0; step < stepsToRead; ++step)
        {
            restored.setStepVelocity (step, static_cast<float> (Pulsekin::readNumberAttribute (state, stepVelocityKey (step), defaultStepVelocity)));
            // Every timing a live edit can make (up to +-0.49) comes back as it was saved.
            restored.setStepTimingResizing (step, static_cast<float> (Pulsekin::readNumberAttribute (state, stepTimingKey (step), 0.0)));
        }

        if (const auto* blocks = state.getChildByName ("GroupedBlocks"))
            Pulsekin::readGroupedBlocks (*blocks, restored);

        liveGrooveEditor->loadTemplate (restored);
        liveGrooveEditor->setActiveStepCount (activeSteps);

        // Projects saved before the baselines were kept have the feel taken back out instead.
        std::vector<float> baseTimings, baseVelocities;
        if (state.hasAttribute (baseTimingKey (0)))
            for (int step = 0; step < stepsToRead; ++step)
            {
                baseTimings.push_back (static_cast<float> (Pulsekin::readNumberAttribute (state, baseTimingKey (step), 0.0)));
                baseVelocities.push_back (static_cast<float> (Pulsekin::readNumberAttribute (state, baseVelocityKey (step), defaultStepVelocity)));
            }
        liveGrooveEditor->restoreFeel (swing, depth, magnetism, baseTimings.empty() ? nullptr : &baseTimings,
                                       baseVelocities.empty() ? nullptr : &baseVelocities);
    }
    else
    {
        liveGrooveEditor->setSwingAmount (swing);
        liveGrooveEditor->setVelocityDepth (depth);
        liveGrooveEditor->setBeatMagnetism (magnetism);
        liveGrooveEditor->setActiveStepCount (activeSteps);
        if (currentTemplateName.isNotEmpty() && currentTemplateName != "Default")
        {
            Pulsekin::logFormatted ("WARNING: No custom groove but template name is '%s' - this might overwrite edits!\n", currentTemplateName.toRawUTF8());
            Pulsekin::logText ("  SKIPPING template load to prevent data loss\n");
        }
        else
        {
            Pulsekin::logText ("No template to load (empty template name or default state)\n");
        }
    }

    if (velocityPatterns != nullptr)
        velocityPatterns->setDepth (static_cast<float> (Pulsekin::readNumberAttribute (state, "velocityPatternDepth", 1.0)));
    selectedGroove2 = state.getStringAttribute ("selectedGroove2");
    selectedCombinationMethod = Pulsekin::readIntAttribute (state, "selectedCombinationMethod", 0);
    inputGroove.readFrom (state);
    updateInputGrooveLatency();
    feel.adopt (liveGrooveEditor->getFeel());
    // The program the host last saw stays current, so a host that restores its program
    // afterwards asks for no load over the project's groove.
    const int program = Pulsekin::readIntAttribute (state, "currentProgram", getProgramIndexOf (currentTemplateName));
    currentProgram.store (juce::isPositiveAndBelow (program, getNumPrograms()) ? program : 0);
    pendingProgram.store (-1);

    // The history was recorded on the groove the restore replaced: it ends here.
    liveGrooveEditor->getUndoManager().clearUndoHistory();
    browseStart = {};
    readyToSaveState = true;
}

void TactwrightAudioProcessor::restoreFromUnreadableState (const void* data, int sizeInBytes)
{
    Pulsekin::logText ("Trying legacy binary format...\n");
    if (! Pulsekin::isLegacyStateBlock (data, sizeInBytes))
    {
        Pulsekin::logText ("Invalid state data - using defaults\n");
        timingParadigm.exchange (3);
        if (liveGrooveEditor != nullptr)
            liveGrooveEditor->setTimingParadigm (3);
    }

    // Nothing here can be shown again, but the host must be able to save the project: ready at
    // once, handing the block back unchanged until the user edits (see getStateInformation).
    if (data != nullptr && sizeInBytes > 0)
        preservedUnreadableState.replaceAll (data, static_cast<size_t> (sizeInBytes));
    grooveChangedSinceRestore.store (false);
    readyToSaveState = true;
}
