/*
 * Runs MIDI through the processor block by block, as a host would. The constructor prepares the
 * processor and attaches the scripted play head, and the setters write its input-groove parameters
 * in normalised form. play feeds timed input in, advances the head and collects what the processor
 * writes back. Free helpers build note messages and check the recorded output.
 */
#include "support/GroovedInputHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

GroovedInputHost::GroovedInputHost (int blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.setPlayHead (&head);
}

// The head is declared after the processor and so is destroyed first; detaching it here keeps the
// processor from holding a pointer to it.
GroovedInputHost::~GroovedInputHost() { processor.setPlayHead (nullptr); }

void GroovedInputHost::setMode (bool grooveTheInput)
{
    auto& mode = processor.getInputGrooveParameters().modeParameter();
    mode.setValueNotifyingHost (mode.convertTo0to1 (grooveTheInput ? 1.0f : 0.0f));
}

void GroovedInputHost::setAmounts (double quantizePercent, double timingPercent, double velocityPercent)
{
    auto& parameters = processor.getInputGrooveParameters();
    for (auto [parameter, value] : { std::pair { &parameters.quantizeParameter(), quantizePercent },
                                     std::pair { &parameters.timingParameter(), timingPercent },
                                     std::pair { &parameters.velocityParameter(), velocityPercent } })
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
}

void GroovedInputHost::useSwingGroove (float offbeatTiming, float velocity)
{
    processor.loadTemplate ("Straight");
    for (int step = 0; step < 64; ++step)
        processor.editStep (step, velocity, step % 2 == 1 ? offbeatTiming : 0.0f);
}

std::vector<TimedMessage> GroovedInputHost::play (const std::vector<TimedMessage>& input, std::int64_t totalSamples,
                                                  int blockSize, const Script& script)
{
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (65536);
    std::vector<TimedMessage> output;
    size_t next = 0;
    // Input is shifted earlier by this many samples. With a latency of 1000 and blocks of 512, a
    // note written at sample 7000 goes into the block starting at 5632, at offset 368.
    const std::int64_t feedAhead = compensatesLatency ? processor.getLatencySamples() : 0;
    for (std::int64_t start = 0; start < totalSamples; start += blockSize)
    {
        // The last block is cut short: 10000 samples in blocks of 512 end with a block of 272.
        const int length = (int) std::min<std::int64_t> (blockSize, totalSamples - start);
        // A quarter note is four sixteenths, or 24000 samples, so sample 48000 is ppq 2.
        head.ppq = (double) start / (samplesPerSixteenth * 4.0);
        head.playing = true;
        if (script)
            script (start, head);

        midi.clear();
        // The input is walked once with a running index, so it has to be sorted by sample. An
        // event whose shifted time lies before the block goes in at offset 0.
        for (; next < input.size() && input[next].sample - feedAhead < start + length; ++next)
            midi.addEvent (input[next].message, (int) std::max<std::int64_t> (0, input[next].sample - feedAhead - start));

        if (audio.getNumSamples() != length)
            audio.setSize (2, length, false, false, true);
        processor.processBlock (audio, midi);
        // processBlock rewrites the buffer in place, so what is read back here is its output,
        // placed at absolute sample times.
        for (const auto event : midi)
            output.push_back ({ start + event.samplePosition, event.getMessage() });
    }
    return output;
}

TimedMessage noteAt (std::int64_t sample, int note, int velocity, int channel)
{
    return { sample, juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity) };
}

TimedMessage noteOffAt (std::int64_t sample, int note, int channel)
{
    return { sample, juce::MidiMessage::noteOff (channel, note) };
}

std::vector<TimedMessage> noteOnsIn (const std::vector<TimedMessage>& events)
{
    std::vector<TimedMessage> ons;
    for (const auto& event : events)
        if (event.message.isNoteOn())
            ons.push_back (event);
    return ons;
}

void expectEachPitchAlternates (const std::vector<TimedMessage>& events)
{
    std::map<std::pair<int, int>, bool> sounding;
    std::int64_t last = 0;
    for (const auto& event : events)
    {
        EXPECT_GE (event.sample, last) << "out of time order";
        last = event.sample;
        if (! event.message.isNoteOnOrOff())
            continue;
        auto& on = sounding[{ event.message.getChannel(), event.message.getNoteNumber() }];
        // A note-on of velocity 0 counts as a note-off here, since isNoteOn is false for it.
        if (event.message.isNoteOn())
            EXPECT_FALSE (on) << "note " << event.message.getNoteNumber() << " starts again while sounding at " << event.sample;
        else
            EXPECT_TRUE (on) << "note-off of silent note " << event.message.getNoteNumber() << " at " << event.sample;
        on = event.message.isNoteOn();
    }
    for (const auto& [key, on] : sounding)
        EXPECT_FALSE (on) << "note " << key.second << " on channel " << key.first << " left sounding";
}
