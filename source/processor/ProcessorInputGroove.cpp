// Groove-the-input mode on the message thread: the look-ahead it needs, reported to the host as
// latency. The audio thread side is playGroovedInput.

#include "processor/TactwrightAudioProcessor.h"

void TactwrightAudioProcessor::updateInputGrooveLatency()
{
    const int wanted = inputGroove.isGroovingInput()
                           ? IncomingMidiGroover::lookAheadSamplesFor (currentBPM.load(), getSampleRateWithFallback(),
                                                                       Pulsekin::stepsPerBarFor (timingParadigm.load()))
                           : 0;
    const int current = lookAheadSamples.load();
    if (wanted == current)
        return;

    // A new latency while playing would make the host jump: only the mode changes it at once.
    const bool modeChanged = (wanted == 0) != (current == 0);
    if (! modeChanged && hostIsPlaying.load())
        return;

    lookAheadSamples.store (wanted);
    setLatencySamples (wanted);
}
