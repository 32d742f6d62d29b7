#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <vector>

// Drum loops made from recorded drum samples (Debian's hydrogen-drumkits, read where the package
// installs them; nothing of it is kept in the repository), with every hit at a known time.
enum class DrumVoice
{
    kick,
    snare,
    closedHat,
    openHat
};

struct DrumHit
{
    int step = 0;        // sixteenth 0 ... 63 of four bars
    double offset = 0.0; // fraction of a step, positive = late
    DrumVoice voice = DrumVoice::closedHat;
    float gainDb = 0.0f; // relative to the voice's usual level
};

struct DrumLoop
{
    juce::String name;
    double bpm = 120.0;
    double sampleRate = 48000.0;
    std::vector<DrumHit> hits;
    float bassDb = -200.0f;  // a bass line under the drums (peak level); off by default
    float noiseDb = -200.0f; // steady white noise (RMS level)
    bool reverb = false;     // a room's tail over everything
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

// How an extracted 64-step groove compares with what was played.
struct ExtractionScore
{
    int found = 0, missed = 0, extra = 0;
    int ghostsPlayed = 0, ghostsFound = 0;
    double meanError = 0.0, worstError = 0.0; // fractions of a step, over the found steps
    double swingPlayed = 0.0, swingFound = 0.0; // mean timing of the off-beat sixteenths' hats
};
ExtractionScore scoreExtraction (const DrumLoop& loop, const std::vector<bool>& filled, const std::vector<double>& timings);
