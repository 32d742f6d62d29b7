// Swing, Velocity Depth and Magnetism between the host's parameters and the groove engine.
// Message thread; the audio thread reads the parameters itself (see ProcessorPlayback.cpp).

#include "processor/TactwrightAudioProcessor.h"

#include "diagnostics/DiagnosticLog.h"

void TactwrightAudioProcessor::synchroniseFeel()
{
    if (liveGrooveEditor == nullptr)
        return;

    feel.synchronise (liveGrooveEditor->getFeel(), [this] (FeelParameters::Control control, float value)
    {
        switch (control)
        {
            case FeelParameters::swing:         liveGrooveEditor->onSwingChanged (value); break;
            case FeelParameters::velocityDepth: liveGrooveEditor->onVelocityDepthChanged (value); break;
            case FeelParameters::magnetism:     liveGrooveEditor->onMagnetismChanged (value); break;
        }
        sendGrooveChangeMessage (GrooveModified);
    });
}

void TactwrightAudioProcessor::moveFeelControl (FeelParameters::Control control, float value)
{
    feel.setFromKnob (control, value);
    synchroniseFeel(); // the listener already has, where the parameter reports on this thread
}

void TactwrightAudioProcessor::setSwing (float swing)
{
    if (liveGrooveEditor == nullptr)
        return Pulsekin::logText ("ERROR: LiveGrooveEditor is null in setSwing\n");
    moveFeelControl (FeelParameters::swing, swing);
}

void TactwrightAudioProcessor::setBeatMagnetism (float magnetism)
{
    if (liveGrooveEditor == nullptr)
        return Pulsekin::logText ("ERROR: LiveGrooveEditor is null in setBeatMagnetism\n");
    moveFeelControl (FeelParameters::magnetism, magnetism);
}

void TactwrightAudioProcessor::setVelocityDepth (float depth)
{
    if (liveGrooveEditor == nullptr)
        return Pulsekin::logText ("ERROR: LiveGrooveEditor is null in setVelocityDepth\n");
    moveFeelControl (FeelParameters::velocityDepth, depth);
}
