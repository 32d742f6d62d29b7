#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <vector>

// A drum-like hit: a noise burst with an exponential decay.
struct FixtureHit
{
    double sample = 0.0;  // where it starts
    float amplitude = 0.8f;
};

// What plays besides the hits, as in a real drum loop that is never silent between hits.
struct FixtureMix
{
    double tailSeconds = 0.03;   // each hit decays by e^-5 over this time (longer: tails overlap)
    float bassAmplitude = 0.0f;  // a sine bass line, changing note on every beat
    float noiseAmplitude = 0.0f; // steady white noise
};

// Renders hits into a buffer of the given length (noise bursts decaying exponentially, summed),
// the same on every channel.
juce::AudioBuffer<float> renderHits (const std::vector<FixtureHit>& hits, int numSamples, int numChannels, double sampleRate,
                                     const FixtureMix& mix = {});

// Sixteenth-note hits over the given bars at a tempo; offset(step) shifts each hit by a fraction of a step.
std::vector<FixtureHit> sixteenthHits (double bpm, double sampleRate, int bars, double startSample = 0.0,
                                       const std::function<double (int)>& offset = {},
                                       const std::function<float (int)>& amplitude = {});

// Writes the buffer as "wav", "aiff" or "flac" (24-bit where the format allows).
juce::File writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
