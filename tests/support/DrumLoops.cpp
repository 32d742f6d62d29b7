#include "support/DrumLoops.h"

#include <cmath>
#include <map>
#include <random>

namespace
{
// Colombo Acoustic Drumkit (GPL-2+, recorded acoustic drums), as Debian installs it.
constexpr const char* kitFolder = "/usr/share/hydrogen/data/drumkits/ColomboAcousticDrumkit";

struct Voice
{
    const char* file;
    float levelDb; // a balanced kit: the backbeat loudest, the hats under it
};

const std::map<DrumVoice, Voice>& voices()
{
    static const std::map<DrumVoice, Voice> table {
        { DrumVoice::kick, { "bassdrum-4mics-br-stereo-normal3.flac", -2.0f } },
        { DrumVoice::snare, { "snare-opaque-normal-mic-normal_shot2.flac", -1.0f } },
        { DrumVoice::closedHat, { "hihat-closed-1.flac", -9.0f } },
        { DrumVoice::openHat, { "hihat-open-1.flac", -11.0f } },
    };
    return table;
}

float gainOf (float db) { return juce::Decibels::decibelsToGain (db, -199.0f); }

// One voice, mono, at the loop's rate, peak 1, starting where its attack starts.
std::vector<float> loadVoice (DrumVoice voice, double sampleRate)
{
    static std::map<std::pair<DrumVoice, int>, std::vector<float>> cache;
    const auto key = std::make_pair (voice, static_cast<int> (sampleRate));
    if (auto found = cache.find (key); found != cache.end())
        return found->second;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (kitFolder).getChildFile (voices().at (voice).file)));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> raw (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&raw, 0, raw.getNumSamples(), 0, true, true);

    std::vector<float> mono (static_cast<size_t> (raw.getNumSamples()), 0.0f);
    for (int c = 0; c < raw.getNumChannels(); ++c)
        for (int i = 0; i < raw.getNumSamples(); ++i)
            mono[static_cast<size_t> (i)] += raw.getSample (c, i) / static_cast<float> (raw.getNumChannels());

    float peak = 0.0f;
    for (const float s : mono)
        peak = std::max (peak, std::abs (s));
    size_t attack = 0;
    while (attack < mono.size() && std::abs (mono[attack]) < 0.1f * peak)
        ++attack;
    std::vector<float> trimmed (mono.begin() + static_cast<long> (attack), mono.end());
    for (auto& s : trimmed)
        s /= peak;

    std::vector<float> result = trimmed;
    if (std::abs (reader->sampleRate - sampleRate) > 0.5)
    {
        const double ratio = reader->sampleRate / sampleRate;
        result.assign (static_cast<size_t> (static_cast<double> (trimmed.size()) / ratio), 0.0f);
        juce::LagrangeInterpolator interpolator;
        interpolator.process (ratio, trimmed.data(), result.data(), static_cast<int> (result.size()));
    }
    cache[key] = result;
    return result;
}

double samplesPerStep (const DrumLoop& loop) { return loop.sampleRate * 60.0 / loop.bpm / 4.0; }

// A small room: four parallel combs into two allpasses (Schroeder), mixed well under the dry sound.
void addReverb (std::vector<float>& mix, double sampleRate)
{
    const double scale = sampleRate / 44100.0;
    const int combLengths[] = { 1557, 1617, 1491, 1422 };
    std::vector<float> wet (mix.size(), 0.0f);
    for (const int length : combLengths)
    {
        std::vector<float> line (static_cast<size_t> (length * scale), 0.0f);
        size_t index = 0;
        for (size_t i = 0; i < mix.size(); ++i)
        {
            const float out = line[index];
            line[index] = mix[i] + 0.84f * out;
            index = (index + 1) % line.size();
            wet[i] += 0.25f * out;
        }
    }
    for (const int length : { 225, 556 })
    {
        std::vector<float> line (static_cast<size_t> (length * scale), 0.0f);
        size_t index = 0;
        for (auto& sample : wet)
        {
            const float delayed = line[index];
            const float input = sample;
            line[index] = input + 0.5f * delayed;
            sample = delayed - 0.5f * input;
            index = (index + 1) % line.size();
        }
    }
    for (size_t i = 0; i < mix.size(); ++i)
        mix[i] += gainOf (-12.0f) * wet[i];
}
} // namespace

juce::String drumKitFolder() { return kitFolder; }

bool drumKitAvailable()
{
    for (const auto& entry : voices())
        if (! juce::File (kitFolder).getChildFile (entry.second.file).existsAsFile())
            return false;
    return true;
}

juce::AudioBuffer<float> renderDrumLoop (const DrumLoop& loop)
{
    const double step = samplesPerStep (loop);
    const auto length = static_cast<size_t> (64.0 * step + 0.3 * loop.sampleRate);
    std::vector<float> mix (length, 0.0f);

    for (const auto& hit : loop.hits)
    {
        const auto sample = loadVoice (hit.voice, loop.sampleRate);
        const double start = (hit.step + hit.offset) * step;
        const auto first = static_cast<long> (std::llround (start));
        const float gain = gainOf (voices().at (hit.voice).levelDb + hit.gainDb);
        for (size_t k = 0; k < sample.size(); ++k)
        {
            const long at = first + static_cast<long> (k);
            if (at >= 0 && at < static_cast<long> (length))
                mix[static_cast<size_t> (at)] += gain * sample[k];
        }
    }

    if (loop.reverb)
        addReverb (mix, loop.sampleRate);

    if (loop.bassDb > -150.0f)
    {
        // A plucked bass on every eighth, walking through four notes.
        const double notes[] = { 55.0, 65.41, 73.42, 82.41 };
        const float gain = gainOf (loop.bassDb);
        for (int eighth = 0; eighth < 32; ++eighth)
        {
            const double frequency = notes[(eighth / 2) % 4];
            const auto start = static_cast<size_t> (eighth * 2 * step);
            const auto noteLength = static_cast<size_t> (1.9 * step);
            for (size_t k = 0; k < noteLength && start + k < length; ++k)
            {
                const double t = static_cast<double> (k) / loop.sampleRate;
                const double envelope = std::min (1.0, t / 0.004) * std::exp (-t * 3.0);
                mix[start + k] += gain * static_cast<float> (envelope * std::sin (juce::MathConstants<double>::twoPi * frequency * t));
            }
        }
    }

    if (loop.noiseDb > -150.0f)
    {
        std::mt19937 random (7);
        std::normal_distribution<float> noise (0.0f, gainOf (loop.noiseDb));
        for (auto& sample : mix)
            sample += noise (random);
    }

    juce::AudioBuffer<float> audio (2, static_cast<int> (length));
    for (int c = 0; c < 2; ++c)
        audio.copyFrom (c, 0, mix.data(), static_cast<int> (length));
    return audio;
}

std::array<ExpectedStep, 64> expectedSteps (const DrumLoop& loop)
{
    std::array<ExpectedStep, 64> steps {};
    std::array<float, 64> loudest {};
    loudest.fill (-1000.0f);
    for (const auto& hit : loop.hits)
    {
        if (hit.step < 0 || hit.step >= 64)
            continue;
        const float level = voices().at (hit.voice).levelDb + hit.gainDb;
        auto& slot = steps[static_cast<size_t> (hit.step)];
        if (level > loudest[static_cast<size_t> (hit.step)])
        {
            loudest[static_cast<size_t> (hit.step)] = level;
            slot.sounds = true;
            slot.timing = hit.offset;
            slot.ghost = hit.gainDb <= -20.0f;
            slot.hat = hit.voice == DrumVoice::closedHat || hit.voice == DrumVoice::openHat;
        }
    }
    return steps;
}

namespace
{
// The usual backbeat: hats on every sixteenth (the off ones softer), kick on 1, the "and" of 2 and
// 3, snare on 2 and 4. offset(step) moves the hats.
std::vector<DrumHit> backbeat (double oddHatOffset = 0.0, bool sixteenthHats = true, double snareOffset = 0.0)
{
    std::vector<DrumHit> hits;
    for (int bar = 0; bar < 4; ++bar)
    {
        const int b = bar * 16;
        for (int s = 0; s < 16; s += sixteenthHats ? 1 : 2)
            hits.push_back ({ b + s, s % 2 == 1 ? oddHatOffset : 0.0, DrumVoice::closedHat, s % 2 == 1 ? -5.0f : 0.0f });
        for (const int s : { 0, 7, 8 })
            hits.push_back ({ b + s, s == 7 ? oddHatOffset : 0.0, DrumVoice::kick, 0.0f });
        for (const int s : { 4, 12 })
            hits.push_back ({ b + s, snareOffset, DrumVoice::snare, 0.0f });
    }
    return hits;
}
} // namespace

std::vector<DrumLoop> referenceDrumLoops()
{
    std::vector<DrumLoop> loops;
    const auto add = [&loops] (const char* name, std::vector<DrumHit> hits, double bpm = 120.0, double rate = 48000.0)
    {
        DrumLoop loop;
        loop.name = name;
        loop.hits = std::move (hits);
        loop.bpm = bpm;
        loop.sampleRate = rate;
        loops.push_back (loop);
        return &loops.back();
    };

    add ("straight sixteenths", backbeat());

    // The first two strong hits are half a beat or a beat apart, the second a little off.
    auto rushedSecond = backbeat (0.0, false);
    for (auto& hit : rushedSecond)
        if (hit.step == 2)
            hit.offset = -0.06;
    add ("second hat rushed", rushedSecond);
    std::vector<DrumHit> kickAndSnare;
    for (int bar = 0; bar < 4; ++bar)
    {
        for (const int s : { 0, 8, 10 })
            kickAndSnare.push_back ({ bar * 16 + s, 0.0, DrumVoice::kick, 0.0f });
        for (const int s : { 4, 12 })
            kickAndSnare.push_back ({ bar * 16 + s, 0.06, DrumVoice::snare, 0.0f });
    }
    add ("late snare, no hats", kickAndSnare);
    add ("swing 0.1", backbeat (0.1));
    add ("swing 0.2", backbeat (0.2));
    add ("swing 0.33 (shuffle)", backbeat (0.33));
    add ("laid-back snare", backbeat (0.0, true, 0.1));
    add ("rushed off-beat hats", backbeat (-0.1));

    auto ghosts = backbeat (0.0, false);
    for (int bar = 0; bar < 4; ++bar)
        for (const int s : { 3, 9, 15 })
            ghosts.push_back ({ bar * 16 + s, 0.0, DrumVoice::snare, -22.0f });
    add ("ghost notes 22 dB down", ghosts);
    for (auto& hit : ghosts)
        if (hit.gainDb < -20.0f)
            hit.gainDb = -14.0f;
    add ("soft notes 14 dB down", ghosts);

    std::vector<DrumHit> open;
    for (int bar = 0; bar < 4; ++bar)
    {
        const int b = bar * 16;
        for (int s = 0; s < 16; s += 2)
            open.push_back ({ b + s, 0.0, s % 4 == 2 ? DrumVoice::openHat : DrumVoice::closedHat, 0.0f });
        for (const int s : { 0, 8, 11 })
            open.push_back ({ b + s, 0.0, DrumVoice::kick, 0.0f });
        for (const int s : { 4, 12 })
            open.push_back ({ b + s, 0.0, DrumVoice::snare, 0.0f });
    }
    add ("open hats ringing", open);

    add ("90 BPM, swing 0.2", backbeat (0.2), 90.0);
    add ("174 BPM eighth hats", backbeat (0.0, false), 174.0);
    add ("bass line under the drums", backbeat (0.1))->bassDb = -6.0f;
    add ("noise at -40 dBFS", backbeat())->noiseDb = -40.0f;
    add ("reverb tail", backbeat (0.15))->reverb = true;
    add ("44.1 kHz, swing 0.2", backbeat (0.2), 120.0, 44100.0);

    // Kicks on sixteenths without a hat, right after the ring of the hat before them.
    std::vector<DrumHit> kicks;
    for (int bar = 0; bar < 4; ++bar)
    {
        const int b = bar * 16;
        for (int s = 0; s < 16; s += 2)
            kicks.push_back ({ b + s, 0.0, DrumVoice::closedHat, 0.0f });
        for (const int s : { 0, 3, 11 })
            kicks.push_back ({ b + s, 0.0, DrumVoice::kick, 3.0f });
        for (const int s : { 4, 12 })
            kicks.push_back ({ b + s, 0.0, DrumVoice::snare, 0.0f });
    }
    add ("kicks without a hat", kicks);

    // A hat 115 ms after each snare (0.08 of a step early on the next sixteenth), in noise.
    auto afterSnare = backbeat (0.0, false);
    for (int bar = 0; bar < 4; ++bar)
        for (const int s : { 5, 13 })
            afterSnare.push_back ({ bar * 16 + s, -0.08, DrumVoice::closedHat, 0.0f });
    add ("hats right after the snare, in noise", afterSnare)->noiseDb = -40.0f;
    return loops;
}

ExtractionScore scoreExtraction (const DrumLoop& loop, const std::vector<bool>& filled, const std::vector<double>& timings)
{
    ExtractionScore score;
    const auto expected = expectedSteps (loop);
    double errorSum = 0.0;
    int swungPlayed = 0, swungFound = 0;
    for (size_t s = 0; s < expected.size(); ++s)
    {
        const bool found = s < filled.size() && filled[s];
        const auto& want = expected[s];
        if (want.sounds && want.ghost)
        {
            ++score.ghostsPlayed;
            score.ghostsFound += found ? 1 : 0;
        }
        if (! want.sounds)
        {
            score.extra += found ? 1 : 0;
            continue;
        }
        if (want.ghost && ! found)
            continue;
        if (! found)
        {
            ++score.missed;
            continue;
        }
        ++score.found;
        const double error = std::abs (timings[s] - want.timing);
        errorSum += error;
        score.worstError = std::max (score.worstError, error);
        if (s % 2 == 1 && want.hat)
        {
            score.swingPlayed += want.timing;
            score.swingFound += timings[s];
            ++swungPlayed;
            ++swungFound;
        }
    }
    score.meanError = score.found > 0 ? errorSum / score.found : 0.0;
    score.swingPlayed = swungPlayed > 0 ? score.swingPlayed / swungPlayed : 0.0;
    score.swingFound = swungFound > 0 ? score.swingFound / swungFound : 0.0;
    return score;
}
