#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace Pulsekin
{
// Tells the start of a low tonal note (a bass line's) from a drum hit. A drum hit is noise or a
// tone that falls and dies within tens of milliseconds; a bass note is one steady pitch. An onset
// after which the sound is strongly periodic at one bass pitch, twice over 70 ms, and that was not
// already sounding at that pitch before it, only starts a tone; one that a tone runs through
// unchanged starts nothing. Over a drum's ringing tail a note is less steady: one that brings next
// to no high frequencies, keeps its pitch and most of its energy 40 ms on, is a note as well.
class TonalOnsets
{
public:
    TonalOnsets (const juce::AudioBuffer<float>& audio, double sampleRate);

    bool startsOnlyATone (juce::int64 samplePosition) const;

private:
    // Normalised autocorrelation of a window at its best lag in [minLag, maxLag] (decimated samples).
    double periodicity (int from, int length, int minLag, int maxLag, int& bestLag) const;

    // Energy and high-frequency energy (first differences) of the 10 ms from a position and of the
    // 10 ms ending 2 ms before it.
    struct Change
    {
        double energyBefore = 0.0, energyAfter = 0.0, stepsBefore = 0.0, stepsAfter = 0.0;
    };
    Change whatStarts (juce::int64 samplePosition) const;

    double lowEnergy (int from, int length) const;

    // The same on the full band, around a lag found on the low band: a hit on top of the note
    // (a hat, a snare, a kick's click) shows there as noise the low band smooths away.
    double fullBandPeriodicity (juce::int64 from, int length, int lag) const;

    static constexpr int decimation = 4;
    std::vector<float> mono; // full band
    std::vector<float> low;  // averaged over `decimation` samples
    double rate = 0.0;       // of `low`
};
} // namespace Pulsekin
