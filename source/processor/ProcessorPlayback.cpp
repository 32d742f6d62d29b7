// Audio thread. Reads the host position, then lets the live groove write this block's notes.
// No allocation, no I/O, no waiting beyond the groove's own short lock.

#include "processor/TactwrightAudioProcessor.h"

#include <cmath>

namespace
{
constexpr double defaultTempo = 120.0;

// Hosts occasionally report a zero, negative or non-numeric tempo; the grid needs a real one.
double usableTempo (double tempo) noexcept
{
    return std::isfinite (tempo) && tempo > 0.0 ? tempo : defaultTempo;
}
} // namespace

double TactwrightAudioProcessor::fallbackSampleRateForAudioThread() const noexcept
{
    const double hostRate = getSampleRate();
    if (std::isfinite (hostRate) && hostRate > 8000.0)
        return hostRate;
    if (std::isfinite (currentSampleRate) && currentSampleRate > 8000.0)
        return currentSampleRate;
    return 48000.0;
}

void TactwrightAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const int inputChannels = getTotalNumInputChannels();
    const int outputChannels = getTotalNumOutputChannels();
    for (int channel = inputChannels; channel < outputChannels; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    double tempo = defaultTempo;
    double positionSixteenths = 0.0;
    bool playing = false;

    bool positionKnown = false;
    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            if (const auto bpm = position->getBpm())
                tempo = usableTempo (*bpm);
            if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
                positionSixteenths = *ppq * 4.0;
            playing = position->getIsPlaying();
            positionKnown = true;
        }
    }
    if (! positionKnown && hasOwnTransport())
    {
        const auto block = standaloneTransport.advance (buffer.getNumSamples(), fallbackSampleRateForAudioThread());
        tempo = usableTempo (block.bpm);
        positionSixteenths = block.ppqPosition * 4.0;
        playing = block.playing;
        positionKnown = true;
    }
    if (positionKnown)
        hostIsPlaying.store (playing, std::memory_order_relaxed);

    // Shown by the window, read without ordering needs: relaxed stores keep the block cheap.
    currentBPM.store (tempo, std::memory_order_relaxed);
    currentPositionSixteenths.store (positionSixteenths, std::memory_order_relaxed);
    lastHostSampleRate.store (getSampleRate(), std::memory_order_relaxed);

    if (! playing)
    {
        midiMessages.clear();
        if (liveGrooveEditor != nullptr)
            liveGrooveEditor->releaseSoundingNotes (midiMessages);
        // Only the note-offs of notes still sounding: the external device must not keep them either.
        if (midiOutputEnabled.load (std::memory_order_relaxed) && ! midiMessages.isEmpty())
            sendToExternalMidiOutput (midiMessages, buffer.getNumSamples(), fallbackSampleRateForAudioThread());
        return;
    }

    const double sampleRate = fallbackSampleRateForAudioThread();
    if (liveGrooveEditor != nullptr)
        liveGrooveEditor->generateMidiGrooveFromProcessor (midiMessages, buffer.getNumSamples(), tempo, sampleRate,
                                                           positionSixteenths);

    if (midiOutputEnabled.load (std::memory_order_relaxed) && ! midiMessages.isEmpty())
        sendToExternalMidiOutput (midiMessages, buffer.getNumSamples(), sampleRate);
}
