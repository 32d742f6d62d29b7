#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

struct Onset
{
    juce::int64 samplePosition = 0;
    float velocity = 0.1f;   // 0.1 .. 1.0
    float confidence = 0.0f; // 0.0 .. 1.0
    float lowLevel = 0.0f;   // how much the RMS below 150 Hz rises over the hit's first 20 ms: a kick's much, a hat's none
};

// Finds note onsets in a recording: three band energies per 64-sample hop, their positive change
// as a novelty curve, a median of three, and peaks above an adaptive threshold.
class TransientDetector
{
public:
    static constexpr int hopSize = 64;
    static constexpr int frameSize = 2048;

    TransientDetector (float sensitivityToUse, float minimumGapMsToUse) : sensitivity (sensitivityToUse), minimumGapMs (minimumGapMsToUse) {}

    // Onsets in ascending position. Audio shorter than one frame gives none.
    std::vector<Onset> detectOnsets (const juce::AudioBuffer<float>& audio, double sampleRate) const;

private:
    float sensitivity;
    float minimumGapMs;
};
