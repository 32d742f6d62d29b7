#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// A DAW-like transport: tempo, playing flag, song position in quarter notes, an optional loop
// region, and a sample clock that advances block by block.
class HostTransport : public juce::AudioPlayHead
{
public:
    double bpm = 120.0;
    double sampleRate = 48000.0;
    bool playing = true;
    double positionQuarters = 0.0;
    std::optional<std::pair<double, double>> loopQuarters; // [start, end)

    juce::Optional<PositionInfo> getPosition() const override;

    // Moves the song position on by one block, wrapping at the loop end like a host does.
    void advance (int numSamples);

    juce::int64 getSamplePosition() const noexcept { return samplesPlayed; }

private:
    juce::int64 samplesPlayed = 0;
};
