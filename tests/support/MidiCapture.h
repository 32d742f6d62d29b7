#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

struct CapturedEvent
{
    int sample = 0;   // within the block
    int status = 0;   // raw status byte
    int note = 0;
    int velocity = 0; // raw data byte
};

std::vector<CapturedEvent> captureEvents (const juce::MidiBuffer& midi);

// Fails the current test unless every event is a channel-1 note 36 on/off with valid bytes, in
// time order, at offsets inside the block. (A note-off may fall in a later block than its note-on.)
void expectWellFormedEvents (const std::vector<CapturedEvent>& events, int numSamples);

// Over a whole run of blocks (events with absolute sample times): every note-off ends a sounding
// note and none is left sounding at the end.
void expectNotesPairUp (const std::vector<CapturedEvent>& timeline);

std::vector<CapturedEvent> noteOns (const std::vector<CapturedEvent>& events);

// A play head the test steers block by block.
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    std::optional<double> bpm = 120.0;
    std::optional<double> ppq = 0.0;
    bool playing = true;
    bool hasPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        if (ppq)
            info.setPpqPosition (*ppq);
        info.setIsPlaying (playing);
        info.setTimeSignature (TimeSignature { 4, 4 });
        return info;
    }
};

// Tests that write files get a fresh folder of their own.
juce::File makeTestFolder (const juce::String& name);
