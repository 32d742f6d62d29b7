#pragma once

#include "support/DrumKits.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

// Drum loops made from recorded drum samples (Debian's hydrogen-drumkits, read where the package
// installs them; nothing of it is kept in the repository), with every hit at a known time.

struct DrumHit
{
    int step = 0;        // sixteenth 0 ... 63 of four bars
    double offset = 0.0; // fraction of a step, positive = late
    DrumVoice voice = DrumVoice::closedHat;
    float gainDb = 0.0f; // relative to the voice's usual level
};

// A bass note (a sine with a saw an octave up, plucked) starting on a step.
struct BassNote
{
    int step = 0;
    double lengthSteps = 2.0;
    double frequency = 55.0;
};

struct DrumLoop
{
    juce::String name;
    DrumKit kit = colomboKit();
    double bpm = 120.0;
    double sampleRate = 48000.0;
    std::vector<DrumHit> hits;
    // Where the loop's own grid lies, in steps from the file's: its kick layer's push. A grid
    // locked to the audio can only find the beat the kick plays; every other layer's timing (the
    // feel) is meant against it.
    double gridOffset = 0.0;
    float bassDb = -200.0f;       // a bass line under the drums (peak level); off by default
    std::vector<BassNote> bass;   // its notes; none: a plucked sine on every eighth
    float noiseDb = -200.0f;      // steady white noise (RMS level)
    bool reverb = false;          // a room's tail over everything
};

// What the groove of a loop should hold on each step: its loudest hit's timing (the accent is the
// feel), and whether that hit is a ghost note far under the backbeat.
struct ExpectedStep
{
    bool sounds = false;
    double timing = 0.0;
    bool ghost = false;
    bool hat = false; // the swung voice: swing is measured on the hats of the off-beat sixteenths
};

bool drumKitAvailable();
juce::String drumKitFolder();

// Four bars (and a short tail) of the loop, stereo.
juce::AudioBuffer<float> renderDrumLoop (const DrumLoop& loop);
std::array<ExpectedStep, 64> expectedSteps (const DrumLoop& loop);

// The loops both the tests and the benchmark judge extraction on.
std::vector<DrumLoop> referenceDrumLoops();

// Loops nobody tuned for: from every installed kit in turn, patterns drawn from `seed` (densities,
// swing 0-0.4, a layer pushed or dragged, humanised hits, ghost notes, open hats, soft hats, bass
// lines, noise, reverb, 70-180 BPM, 44.1 and 48 kHz). The same seed always gives the same loops.
std::vector<DrumLoop> randomDrumLoops (int count, std::uint32_t seed);

// How an extracted 64-step groove compares with what was played.
struct ExtractionScore
{
    int found = 0, missed = 0, extra = 0;
    int far = 0; // found steps more than a quarter step off
    int ghostsPlayed = 0, ghostsFound = 0;
    double meanError = 0.0, worstError = 0.0; // fractions of a step, over the found steps
    double swingPlayed = 0.0, swingFound = 0.0; // mean timing of the off-beat sixteenths' hats
    int swungHats = 0;                           // how many hats that mean is over
    // The feel is recovered when the off-beat hats' mean timing is within 0.02 of what was played.
    bool feelRecovered() const { return swungHats == 0 || std::abs (swingFound - swingPlayed) <= 0.02; }
};
ExtractionScore scoreExtraction (const DrumLoop& loop, const std::vector<bool>& filled, const std::vector<double>& timings);

// One voice of a kit played alone, four times, through the onset detector: how late it is timed
// (the mean of each detected onset less where its hit first reaches a tenth of its peak, in
// milliseconds; NaN when a hit is not found), and how many onsets its tails and rattles add.
struct IsolatedHits
{
    double latencyMs = 0.0;
    int extraOnsets = 0;
};
IsolatedHits detectIsolatedHits (const DrumKit& kit, DrumVoice voice);
