/*
 * Stands in for a host's play head in tools that drive a plug-in: getPosition reports the public
 * fields as a 4/4 position, and advance moves the sample clock and, while playing, the
 * quarter-note position, wrapping it back inside the loop.
 */
#include "hosting/HostTransport.h"

juce::Optional<juce::AudioPlayHead::PositionInfo> HostTransport::getPosition() const
{
    PositionInfo info;
    info.setBpm (bpm);
    info.setPpqPosition (positionQuarters);
    info.setTimeInSamples (samplesPlayed);
    info.setTimeInSeconds (static_cast<double> (samplesPlayed) / sampleRate);
    info.setIsPlaying (playing);
    info.setTimeSignature (TimeSignature { 4, 4 });
    if (loopQuarters)
    {
        info.setIsLooping (true);
        info.setLoopPoints (LoopPoints { loopQuarters->first, loopQuarters->second });
    }
    return info;
}

void HostTransport::advance (int numSamples)
{
    samplesPlayed += numSamples;
    if (! playing)
        return;

    // One quarter lasts sampleRate*60/bpm samples; at 48 kHz and 120 bpm that is 24000, so a
    // 512-sample block adds about 0.0213 quarters.
    positionQuarters += static_cast<double> (numSamples) / (sampleRate * 60.0 / bpm);
    // The overshoot carries past the loop start: with a loop of [0, 4), position 4.01 becomes
    // 0.01. Only one wrap is made per call.
    if (loopQuarters && positionQuarters >= loopQuarters->second)
        positionQuarters = loopQuarters->first + (positionQuarters - loopQuarters->second);
}
