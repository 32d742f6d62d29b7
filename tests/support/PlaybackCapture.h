#pragma once

#include "processor/TactwrightAudioProcessor.h"
#include "support/MidiCapture.h"

// What playback hears: the processor played from the start for some bars at 120 BPM in 512-sample
// blocks (it must be prepared at 48 kHz, 512), note-ons with sample times from the start.
inline std::vector<CapturedEvent> playedNoteOns (TactwrightAudioProcessor& processor, int bars = 1)
{
    ScriptedPlayHead head;
    processor.setPlayHead (&head);
    juce::AudioBuffer<float> audio (2, 512);
    std::vector<CapturedEvent> heard;
    const int blocks = bars * 96000 / 512;
    for (int b = 0; b < blocks; ++b)
    {
        head.ppq = b * 512.0 / 24000.0;
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
        for (auto event : noteOns (captureEvents (midi)))
        {
            event.sample += b * 512;
            heard.push_back (event);
        }
    }
    head.playing = false;
    juce::MidiBuffer rest;
    processor.processBlock (audio, rest);
    processor.setPlayHead (nullptr);
    return heard;
}

inline bool operator== (const CapturedEvent& a, const CapturedEvent& b)
{
    return a.sample == b.sample && a.status == b.status && a.note == b.note && a.velocity == b.velocity;
}
