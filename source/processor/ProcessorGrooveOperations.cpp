// Groove operations the editor calls; each forwards to the engine, keeps the processor's
// bookkeeping and tells listeners what changed. Message thread.

#include "processor/TactwrightAudioProcessor.h"

#include <cstdio>

namespace
{
void say (const char* text)
{
    std::printf ("%s", text);
    std::fflush (stdout);
}
} // namespace

void TactwrightAudioProcessor::sendGrooveChangeMessage (int type)
{
    lastGrooveChangeType.exchange (type);
    sendChangeMessage();
}

bool TactwrightAudioProcessor::loadTemplate (const juce::String& name)
{
    const auto stored = templateLibrary.getTemplate (name);
    if (stored == nullptr)
    {
        std::printf ("ERROR: Template '%s' not found in library!\n", name.toRawUTF8());
        for (const auto& available : templateLibrary.getTemplateNames())
            std::printf ("  %s\n", available.toRawUTF8());
        std::fflush (stdout);
        return false;
    }

    if (liveGrooveEditor == nullptr)
    {
        say ("ERROR: LiveGrooveEditor is null!\n");
        return false;
    }

    liveGrooveEditor->setTimingParadigm (static_cast<int> (stored->getTimingDivision()));
    sendGrooveChangeMessage (TimingParadigmChanged);

    try
    {
        liveGrooveEditor->loadTemplate (*stored);
    }
    catch (const std::exception& e)
    {
        std::printf ("ERROR: Exception loading template: %s\n", e.what());
        std::fflush (stdout);
        return false;
    }

    currentTemplateName = name;
    hasCustomGroove.exchange (false);
    sendGrooveChangeMessage (TemplateChanged);

    // The editor window reselects the template and refreshes at once.
    if (auto* listener = dynamic_cast<juce::MessageListener*> (getActiveEditor()))
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            listener->handleMessage (GrooveChangeMessage (TemplateChanged));
        else
            listener->postMessage (new GrooveChangeMessage (TemplateChanged));
    }
    return true;
}

void TactwrightAudioProcessor::editStep (int step, float velocity, float timing)
{
    if (liveGrooveEditor == nullptr)
    {
        say ("ERROR: LiveGrooveEditor is null in editStep\n");
        return;
    }

    liveGrooveEditor->editStepWithUndo (step, velocity, timing);
    liveGrooveEditor->commitEdit();
    hasCustomGroove.exchange (true);

    if (getActiveEditor() != nullptr)
        sendGrooveChangeMessage (GrooveModified);
}

void TactwrightAudioProcessor::setActiveSteps (int count)
{
    try
    {
        if (liveGrooveEditor == nullptr)
        {
            say ("ERROR: LiveGrooveEditor is null in setActiveSteps\n");
            return;
        }
        liveGrooveEditor->setActiveStepCount (count);
        activeNumSteps = count;

        juce::MessageManager::callAsync ([this, alive = aliveFlag]
        {
            if (alive->load())
                sendGrooveChangeMessage (GrooveModified);
        });
    }
    catch (const std::exception& e)
    {
        std::printf ("ERROR in setActiveSteps: %s\n", e.what());
        std::fflush (stdout);
    }
    catch (...)
    {
        say ("UNKNOWN ERROR in setActiveSteps\n");
    }
}

void TactwrightAudioProcessor::setSwing (float swing)
{
    if (liveGrooveEditor != nullptr)
        liveGrooveEditor->onSwingChanged (swing);
}

void TactwrightAudioProcessor::setBeatMagnetism (float magnetism)
{
    if (liveGrooveEditor == nullptr)
        return;
    liveGrooveEditor->onMagnetismChanged (magnetism);
    sendGrooveChangeMessage (GrooveModified);
}

void TactwrightAudioProcessor::setVelocityDepth (float depth)
{
    if (liveGrooveEditor == nullptr)
        return;
    liveGrooveEditor->onVelocityDepthChanged (depth);
    sendGrooveChangeMessage (GrooveModified);
}

void TactwrightAudioProcessor::setTimingParadigm (int division)
{
    timingParadigm = division;
    if (liveGrooveEditor != nullptr)
    {
        liveGrooveEditor->setTimingParadigm (division);
        hasCustomGroove.exchange (true);
    }
    sendGrooveChangeMessage (TimingParadigmChanged);
}

bool TactwrightAudioProcessor::undo()
{
    return liveGrooveEditor != nullptr && liveGrooveEditor->undo();
}

bool TactwrightAudioProcessor::redo()
{
    return liveGrooveEditor != nullptr && liveGrooveEditor->redo();
}
