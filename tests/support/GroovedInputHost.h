#pragma once

#include "processor/TactwrightAudioProcessor.h"
#include "support/MidiCapture.h"

#include <functional>
#include <vector>

struct TimedMessage
{
    std::int64_t sample = 0; // from the start of the run
    juce::MidiMessage message;
};

// A host that plays MIDI into the processor in Groove-the-input mode, at 120 BPM and 48 kHz (a
// sixteenth is 6000 samples), from position 0 unless a script moves the play head. Like a DAW that
// compensates latency, it feeds the track the latency the plug-in reports ahead of the position it
// reports: an event written at sample m arrives in the block at m - latency. What comes out is
// taken at the sample it leaves on, as such a host records it.
class GroovedInputHost
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int samplesPerSixteenth = 6000;

    explicit GroovedInputHost (int blockSize = 512);
    ~GroovedInputHost();

    void setMode (bool grooveTheInput);
    void setAmounts (double quantizePercent, double timingPercent, double velocityPercent);
    // Every step of the live groove: the same velocity, this timing on the odd sixteenths (a swing).
    void useSwingGroove (float offbeatTiming, float velocity = 0.8f);

    // Called before each block with its first sample; may move, loop or stop the play head.
    using Script = std::function<void (std::int64_t blockStart, ScriptedPlayHead& head)>;
    std::vector<TimedMessage> play (const std::vector<TimedMessage>& input, std::int64_t totalSamples, int blockSize,
                                    const Script& script = {});

    bool compensatesLatency = true;

    TactwrightAudioProcessor processor;
    ScriptedPlayHead head;
};

TimedMessage noteAt (std::int64_t sample, int note, int velocity = 100, int channel = 1);
TimedMessage noteOffAt (std::int64_t sample, int note, int channel = 1);
std::vector<TimedMessage> noteOnsIn (const std::vector<TimedMessage>& events);

// Per channel and pitch: on, off, on, off... never a note-on while the pitch sounds, never a
// note-off that ends nothing, nothing left sounding.
void expectEachPitchAlternates (const std::vector<TimedMessage>& events);
