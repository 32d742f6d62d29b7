// Audio thread. Reads the host position, then lets the live groove write this block's notes.
// No allocation, no I/O, no waiting beyond the groove's own short lock.

#include "processor/TactwrightAudioProcessor.h"

#include <cmath>

double TactwrightAudioProcessor::fallbackSampleRateForAudioThread() const noexcept
{
    const double hostRate = getSampleRate();
    if (std::isfinite (hostRate) && hostRate > 8000.0)
        return hostRate;
    if (std::isfinite (currentSampleRate) && currentSampleRate > 8000.0)
        return currentSampleRate;
    return 48000.0;
}

PlayHeadReport TactwrightAudioProcessor::readPlayHead (int numSamples) noexcept
{
    PlayHeadReport report;
    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            report.present = true;
            if (const auto bpm = position->getBpm())
            {
                report.hasTempo = true;
                report.bpm = *bpm;
            }
            if (const auto ppq = position->getPpqPosition())
            {
                report.hasPosition = true;
                report.ppqPosition = *ppq;
            }
            report.isPlaying = position->getIsPlaying();
            if (const auto frame = position->getTimeInSamples())
            {
                report.hasFrame = true;
                report.frame = *frame;
            }
            if (const auto bars = position->getBarCount())
            {
                report.hasBar = true;
                report.barCount = *bars;
            }
            if (const auto signature = position->getTimeSignature(); signature && signature->numerator > 0 && signature->denominator > 0)
            {
                report.quartersPerBeat = 4.0 / signature->denominator;
                report.quartersPerBar = signature->numerator * report.quartersPerBeat;
            }
        }
    }

    // JUCE's Standalone hands over a play head that knows only the sample count: no tempo, no
    // musical position, never playing. The app's own transport is the timeline then.
    const bool musicalReport = report.present && (report.hasTempo || report.hasPosition || report.isPlaying);
    if (hasOwnTransport() && ! musicalReport)
    {
        const auto block = standaloneTransport.advance (numSamples, fallbackSampleRateForAudioThread());
        report = PlayHeadReport {};
        report.present = report.hasTempo = report.hasPosition = true;
        report.bpm = block.bpm;
        report.ppqPosition = block.ppqPosition;
        report.isPlaying = block.playing;
    }
    return report;
}

void TactwrightAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // No ScopedNoDenormals: nothing here computes on audio, and a MIDI effect's block is short.
    const int numSamples = buffer.getNumSamples();
    const int inputChannels = getTotalNumInputChannels();
    const int outputChannels = getTotalNumOutputChannels();
    for (int channel = inputChannels; channel < outputChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    const double sampleRate = fallbackSampleRateForAudioThread();
    const auto timeline = hostTimeline.next (readPlayHead (numSamples), numSamples, sampleRate);
    hostIsPlaying.store (timeline.playing, std::memory_order_relaxed);

    // Shown by the window, read without ordering needs: relaxed stores keep the block cheap.
    currentBPM.store (timeline.bpm, std::memory_order_relaxed);
    currentPositionSixteenths.store (timeline.positionSixteenths, std::memory_order_relaxed);
    lastHostSampleRate.store (getSampleRate(), std::memory_order_relaxed);

    const bool groovingInput = inputGroove.isGroovingInput();
    if (groovingInput)
        playGroovedInput (midiMessages, numSamples, sampleRate, timeline);
    else
        playGeneratedGroove (midiMessages, numSamples, sampleRate, timeline);
    groovedInputLastBlock = groovingInput;

    if (midiOutputEnabled.load (std::memory_order_relaxed) && ! midiMessages.isEmpty())
        sendToExternalMidiOutput (midiMessages, numSamples, sampleRate, ! groovingInput);
}

// Incoming events are dropped: the groove's own notes play.
void TactwrightAudioProcessor::playGeneratedGroove (juce::MidiBuffer& midi, int numSamples, double sampleRate,
                                                    const TimelineBlock& timeline) noexcept
{
    if (! timeline.playing)
    {
        midi.clear();
        if (liveGrooveEditor != nullptr)
            liveGrooveEditor->releaseSoundingNotes (midi);
    }
    else if (liveGrooveEditor != nullptr)
    {
        // The feel as the host has it in this block, automation included.
        const auto liveFeel = feel.current();
        liveGrooveEditor->generateMidiGrooveFromProcessor (midi, numSamples, timeline.bpm, sampleRate, timeline.positionSixteenths,
                                                           timeline.notesFromSixteenths, &liveFeel);
    }
    else
    {
        midi.clear();
    }

    // Just left the other mode: what it let through ends now.
    if (groovedInputLastBlock)
        incomingGroover.flush (midi, 0);
}

void TactwrightAudioProcessor::playGroovedInput (juce::MidiBuffer& midi, int numSamples, double sampleRate,
                                                 const TimelineBlock& timeline) noexcept
{
    IncomingMidiGroover::Block block;
    block.numSamples = numSamples;
    block.bpm = timeline.bpm;
    block.sampleRate = sampleRate;
    block.positionSixteenths = timeline.positionSixteenths;
    block.playing = timeline.playing || timeline.preRolling; // the host already feeds the track in its pre-roll
    block.continuesLastBlock = timeline.continuesLastBlock && groovedInputLastBlock;
    block.lookAheadSamples = lookAheadSamples.load (std::memory_order_relaxed);

    if (liveGrooveEditor != nullptr)
    {
        const auto liveFeel = feel.current();
        liveGrooveEditor->grooveIncomingMidi (midi, block, incomingGroover, inputGroove.amounts(), &liveFeel);
    }
    else
        incomingGroover.process (midi, block, nullptr);

    // Just left Generate: its sounding drum note ends now.
    if (! groovedInputLastBlock && liveGrooveEditor != nullptr)
        liveGrooveEditor->releaseSoundingNotes (midi);
}
