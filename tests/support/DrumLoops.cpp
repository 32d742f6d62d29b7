/*
 * Builds drum loops from recorded kit samples, with known timing, for testing groove extraction. A
 * DrumLoop lists hits by sixteenth step, each with a fractional offset, voice and gain.
 * renderDrumLoop mixes trimmed, peak-normalised samples into 64 steps plus a 0.3 s tail and adds
 * optional reverb, bass and noise. expectedSteps derives the per-step truth from the same hits,
 * and scoreExtraction compares an extractor's filled steps and timings against it.
 * referenceDrumLoops gives fixed patterns, randomDrumLoops gives seeded random ones over the
 * installed kits, and detectIsolatedHits measures a TransientDetector's latency for one voice.
 */
#include "support/DrumLoops.h"

#include "library/TransientDetector.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace
{
// A balanced kit: the backbeat loudest, the hats under it.
float levelOf (DrumVoice voice)
{
    switch (voice)
    {
        // These levels are in dB and are added to each hit's own gainDb. expectedSteps uses the
        // same sum to decide which hit dominates a step.
        case DrumVoice::kick:      return -2.0f;
        case DrumVoice::snare:     return -1.0f;
        case DrumVoice::closedHat: return -9.0f;
        case DrumVoice::openHat:   return -11.0f;
    }
    // This is reached only for a value outside the four enumerators.
    return 0.0f;
}

// Levels at or below −199 dB count as silence. Any level the loops use maps to a nonzero gain.
float gainOf (float db) { return juce::Decibels::decibelsToGain (db, -199.0f); }

// One sample, mono, at the loop's rate, peak 1, starting where its attack starts.
std::vector<float> loadSample (const juce::File& file, double sampleRate)
{
    // The cache is keyed by path and whole-number rate, so the same file at 44.1 and 48 kHz is
    // stored twice. Each call returns a copy.
    static std::map<std::pair<juce::String, int>, std::vector<float>> cache;
    const auto key = std::make_pair (file.getFullPathName(), static_cast<int> (sampleRate));
    if (auto found = cache.find (key); found != cache.end())
        return found->second;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // An unreadable file or a silent one returns an empty vector, which renders as silence. These
    // results are not cached.
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> raw (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&raw, 0, raw.getNumSamples(), 0, true, true);

    std::vector<float> mono (static_cast<size_t> (raw.getNumSamples()), 0.0f);
    // Channels are averaged, so a stereo sample's level is the mean of its two sides.
    for (int c = 0; c < raw.getNumChannels(); ++c)
        for (int i = 0; i < raw.getNumSamples(); ++i)
            mono[static_cast<size_t> (i)] += raw.getSample (c, i) / static_cast<float> (raw.getNumChannels());

    float peak = 0.0f;
    for (const float s : mono)
        peak = std::max (peak, std::abs (s));
    if (peak <= 0.0f)
        return {};
    // Leading samples under 10% of the peak are dropped, so the hit's attack lands on the step's
    // own sample. With a peak of 0.8 the threshold is 0.08.
    size_t attack = 0;
    while (attack < mono.size() && std::abs (mono[attack]) < 0.1f * peak)
        ++attack;
    std::vector<float> trimmed (mono.begin() + static_cast<long> (attack), mono.end());
    for (auto& s : trimmed)
        s /= peak;

    std::vector<float> result = trimmed;
    // The ratio is the source rate over the target rate. A 44.1 kHz file at 48 kHz gives 0.91875
    // and grows the length by about 8.8%.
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

std::vector<float> loadVoice (const DrumKit& kit, DrumVoice voice, double sampleRate)
{
    const auto found = kit.samples.find (voice);
    return found != kit.samples.end() ? loadSample (found->second, sampleRate) : std::vector<float> {};
}

// At 120 BPM and 48 kHz this is 48000 × 60 / 120 / 4 = 6000 samples.
double samplesPerStep (const DrumLoop& loop) { return loop.sampleRate * 60.0 / loop.bpm / 4.0; }

// A small room: four parallel combs into two allpasses (Schroeder), mixed well under the dry sound.
void addReverb (std::vector<float>& mix, double sampleRate)
{
    // The delay lengths are given for 44.1 kHz and scaled to the loop's rate. Each comb feeds back
    // at 0.84 and contributes a quarter of the wet signal.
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
            // An allpass with gain 0.5 diffuses the combs' echoes without changing their overall
            // level.
            sample = delayed - 0.5f * input;
            index = (index + 1) % line.size();
        }
    }
    // The wet signal goes in 12 dB down (about ×0.25) on top of the dry mix.
    for (size_t i = 0; i < mix.size(); ++i)
        mix[i] += gainOf (-12.0f) * wet[i];
}
} // namespace

juce::String drumKitFolder() { return hydrogenDrumKitsFolder().getFullPathName(); }

bool drumKitAvailable()
{
    for (const auto& entry : colomboKit().samples)
        if (! entry.second.existsAsFile())
            return false;
    return true;
}

juce::AudioBuffer<float> renderDrumLoop (const DrumLoop& loop)
{
    const double step = samplesPerStep (loop);
    // The 0.3 s tail lets the last hits ring out. At 120 BPM and 48 kHz the length is 384000 +
    // 14400 = 398400 samples.
    const auto length = static_cast<size_t> (64.0 * step + 0.3 * loop.sampleRate);
    std::vector<float> mix (length, 0.0f);

    for (const auto& hit : loop.hits)
    {
        const auto sample = loadVoice (loop.kit, hit.voice, loop.sampleRate);
        // A hit's start is (step + offset) × step samples. Step 4 with offset 0.1 at 6000 samples
        // per step starts at 24600.
        const double start = (hit.step + hit.offset) * step;
        const auto first = static_cast<long> (std::llround (start));
        // For example, a snare with gainDb 0 plays at −1 dB and a ghost snare at −22 plays at −23
        // dB.
        const float gain = gainOf (levelOf (hit.voice) + hit.gainDb);
        for (size_t k = 0; k < sample.size(); ++k)
        {
            const long at = first + static_cast<long> (k);
            if (at >= 0 && at < static_cast<long> (length))
                mix[static_cast<size_t> (at)] += gain * sample[k];
        }
    }

    // Reverb is added before the bass and noise, so only the drums reverberate.
    if (loop.reverb)
        addReverb (mix, loop.sampleRate);

    // A bassDb above −150 turns the bass on. Listed notes are used when there are any, otherwise
    // the fixed walking line below.
    if (loop.bassDb > -150.0f && ! loop.bass.empty())
    {
        const float gain = gainOf (loop.bassDb);
        for (const auto& note : loop.bass)
        {
            const auto start = static_cast<size_t> (note.step * step);
            const auto noteLength = static_cast<size_t> (note.lengthSteps * step);
            for (size_t k = 0; k < noteLength && start + k < length; ++k)
            {
                const double t = static_cast<double> (k) / loop.sampleRate;
                // Released over its last 10 ms, as any synth's note is: cut off, it would click.
                const double release = std::min (1.0, static_cast<double> (noteLength - k) / (0.01 * loop.sampleRate));
                // The attack is 6 ms and the decay is exp(−2t). The release term drops to zero
                // over the last 10 ms, or 480 samples at 48 kHz.
                const double envelope = std::min (1.0, t / 0.006) * std::exp (-t * 2.0) * release;
                const double phase = note.frequency * t;
                // 2 × phase minus its nearest integer gives a sawtooth at twice the note's
                // frequency.
                const double saw = 2.0 * (2.0 * phase - std::floor (2.0 * phase + 0.5)); // an octave up
                const double tone = 0.8 * std::sin (juce::MathConstants<double>::twoPi * phase) + 0.2 * saw;
                mix[start + k] += gain * static_cast<float> (envelope * tone);
            }
        }
    }
    else if (loop.bassDb > -150.0f)
    {
        // A plucked bass on every eighth, walking through four notes.
        const double notes[] = { 55.0, 65.41, 73.42, 82.41 };
        const float gain = gainOf (loop.bassDb);
        for (int eighth = 0; eighth < 32; ++eighth)
        {
            // Each note lasts two eighths (a quarter note), and the line repeats every four
            // quarters. The length of 1.9 steps leaves a short gap before the next eighth.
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
        // The seed is fixed so the noise is the same on every render. Its standard deviation is
        // the gain of noiseDb, so −40 dB gives 0.01.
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
    // Steps with no hit keep their default values.
    std::array<ExpectedStep, 64> steps {};
    std::array<float, 64> loudest {};
    loudest.fill (-1000.0f);
    for (const auto& hit : loop.hits)
    {
        if (hit.step < 0 || hit.step >= 64)
            continue;
        const float level = levelOf (hit.voice) + hit.gainDb;
        auto& slot = steps[static_cast<size_t> (hit.step)];
        // The loudest hit in a step decides its expected timing and kind. With a closed hat (−9
        // dB) and a kick (−2 dB) on the same step, the kick wins, so hat is false and the timing
        // is the kick's.
        if (level > loudest[static_cast<size_t> (hit.step)])
        {
            loudest[static_cast<size_t> (hit.step)] = level;
            slot.sounds = true;
            // Timing is measured from gridOffset, so a loop whose kicks are pushed counts the
            // kick's position as on time.
            slot.timing = hit.offset - loop.gridOffset;
            // A gainDb of −20 or lower marks a ghost note, which scoreExtraction never counts as
            // missed.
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
    // With sixteenthHats false, hats fall only on even steps. The kick on odd step 7 takes the
    // odd-hat offset, so swing moves it along with the hats.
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
    // The returned pointer is used right away to set one field. A later push_back may move the
    // vector's elements, so the pointer must not be kept.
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
    // With eighth hats, only the hat falls on step 2, so only that one hit moves early.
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
    // This rewrites the ghost list in place. Raising −22 to −14 puts the notes above the −20 ghost
    // line, so they are scored as ordinary hits.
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
        // Kicks play 3 dB louder. Steps 3 and 11 are odd, so no hat sounds there.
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
        // filled may be shorter than 64, and steps past its end count as not found. timings is
        // read only at found steps, so it must be at least as long as filled.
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
        // A ghost that was played but not found is neither missed nor found. It only lowers
        // ghostsFound.
        if (want.ghost && ! found)
            continue;
        if (! found)
        {
            ++score.missed;
            continue;
        }
        ++score.found;
        // The error is in steps. An expected 0.2 against a found 0.15 gives 0.05. Anything over a
        // quarter step counts as far.
        const double error = std::abs (timings[s] - want.timing);
        score.far += error > 0.25 ? 1 : 0;
        errorSum += error;
        score.worstError = std::max (score.worstError, error);
        // Swing is averaged over odd steps whose loudest hit is a hat. Expected and found values
        // come from the same steps, so the two counts are always equal.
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
    score.swungHats = swungFound;
    return score;
}

std::vector<DrumLoop> randomDrumLoops (int count, std::uint32_t seed)
{
    const auto& kits = installedDrumKits();
    std::vector<DrumLoop> loops;
    // With no kits installed, the result is empty rather than containing kit-less loops.
    if (kits.empty())
        return loops;

    // A seeded generator gives the same loops for the same seed, but only while the draws happen
    // in this order. Adding or moving any draw changes every loop after it.
    std::mt19937 random (seed);
    const auto uniform = [&random] (double low, double high) { return std::uniform_real_distribution<double> (low, high) (random); };
    const auto chance = [&uniform] (double p) { return uniform (0.0, 1.0) < p; };

    for (int index = 0; index < count; ++index)
    {
        DrumLoop loop;
        loop.kit = kits[static_cast<size_t> (index) % kits.size()];
        loop.bpm = std::round (uniform (70.0, 180.0));
        loop.sampleRate = chance (0.5) ? 44100.0 : 48000.0;

        const bool sixteenthHats = chance (0.6);
        const double swing = chance (0.5) ? uniform (0.0, 0.4) : 0.0;
        const double hatPush = chance (0.35) ? uniform (-0.08, 0.08) : 0.0;
        const double snarePush = chance (0.35) ? uniform (-0.1, 0.1) : 0.0;
        const double kickPush = chance (0.25) ? uniform (-0.05, 0.05) : 0.0;
        // Expected timings are measured against the kick's push, the same reference expectedSteps
        // uses through gridOffset.
        loop.gridOffset = kickPush;
        const double humanise = std::array<double, 4> { 0.0, 0.01, 0.02, 0.03 }[random() % 4];
        const bool ghosts = chance (0.3);
        const bool softHats = chance (0.25);
        const bool openHats = chance (0.3);
        const double kickDensity = uniform (0.05, 0.3);
        // A normal distribution needs a positive spread, so 1.0 is used when humanise is 0. In
        // that case human() returns 0 without drawing. Otherwise jitter is clamped to ±2σ.
        std::normal_distribution<double> jitter (0.0, humanise > 0.0 ? humanise : 1.0);
        const auto human = [&] { return humanise > 0.0 ? std::clamp (jitter (random), -2.0 * humanise, 2.0 * humanise) : 0.0; };

        // Swing moves the odd sixteenths; every layer keeps its own push or drag on top.
        const auto offsetOf = [&] (int step, double push) { return (step % 2 == 1 ? swing : 0.0) + push + human(); };
        for (int step = 0; step < 64; ++step)
        {
            const int s = step % 16;
            if (sixteenthHats || s % 2 == 0)
            {
                const bool open = openHats && s % 4 == 2 && chance (0.5);
                // Off-beat hats play at −5 dB, steps 2 mod 4 at −2 dB and downbeats at 0. Soft
                // hats move the off-beats down to between −17 and −12 dB.
                float gain = s % 2 == 1 ? -5.0f : (s % 4 == 2 ? -2.0f : 0.0f);
                if (softHats && s % 2 == 1)
                    gain = (float) uniform (-17.0, -12.0);
                loop.hits.push_back ({ step, offsetOf (step, hatPush), open ? DrumVoice::openHat : DrumVoice::closedHat, gain });
            }
            // A kick always falls on the first step of a bar and never on the snare steps. Odd
            // steps get a third of the density, so with 0.3 an even step has a 30% chance and an
            // odd one 10%.
            if (s == 0 || (s != 4 && s != 12 && chance (s % 2 == 0 ? kickDensity : kickDensity / 3.0)))
                loop.hits.push_back ({ step, offsetOf (step, kickPush), DrumVoice::kick, (float) uniform (-3.0, 0.0) });
            if (s == 4 || s == 12)
                loop.hits.push_back ({ step, offsetOf (step, snarePush), DrumVoice::snare, (float) uniform (-2.0, 0.0) });
            else if (ghosts && s % 2 == 1 && chance (0.25))
                loop.hits.push_back ({ step, offsetOf (step, snarePush), DrumVoice::snare, (float) uniform (-24.0, -20.0) });
        }

        if (chance (0.3))
        {
            // A bass line 6 to 18 dB under the kick, some notes on steps without a drum.
            loop.bassDb = -2.0f - (float) uniform (6.0, 18.0);
            const double roots[] = { 41.2, 49.0, 55.0, 61.7, 73.4 };
            // Notes advance two or three steps at a time and last 0.8 to 2 steps. A root is raised
            // an octave 30% of the time.
            for (int step = 0; step < 64; step += chance (0.5) ? 2 : 3)
                loop.bass.push_back ({ step, uniform (0.8, 2.0), roots[random() % 5] * (chance (0.3) ? 2.0 : 1.0) });
        }
        if (chance (0.3))
            loop.noiseDb = (float) uniform (-50.0, -38.0);
        loop.reverb = chance (0.2);

        // The name records every random choice, so a failing loop can be rebuilt and recognised
        // from the test output.
        loop.name = juce::String::formatted ("%s #%d: %.0f BPM, %.1f kHz, %s hats, swing %.2f, push hat %+.2f snare %+.2f kick %+.2f, "
                                             "humanise %.2f%s%s%s%s%s%s",
                                             loop.kit.name.toRawUTF8(), index, loop.bpm, loop.sampleRate / 1000.0,
                                             sixteenthHats ? "16th" : "8th", swing, hatPush, snarePush, kickPush, humanise,
                                             ghosts ? ", ghosts" : "", softHats ? ", soft hats" : "", openHats ? ", open hats" : "",
                                             loop.bass.empty() ? "" : ", bass", loop.noiseDb > -150.0f ? ", noise" : "",
                                             loop.reverb ? ", reverb" : "");
        loops.push_back (std::move (loop));
    }
    return loops;
}

IsolatedHits detectIsolatedHits (const DrumKit& kit, DrumVoice voice)
{
    DrumLoop loop;
    loop.kit = kit;
    // Lone hits of one voice at these steps are far enough apart for each hit's tail to die down
    // before the next one.
    const int steps[] = { 4, 12, 20, 28 };
    for (const int step : steps)
        loop.hits.push_back ({ step, 0.0, voice, 0.0f });
    const auto audio = renderDrumLoop (loop);
    const auto onsets = TransientDetector (0.85f, 10.0f).detectOnsets (audio, loop.sampleRate);

    // rate × 15 / bpm equals rate × 60 / bpm / 4, the length of a sixteenth in samples.
    const double stepSamples = loop.sampleRate * 15.0 / loop.bpm;
    const auto* samples = audio.getReadPointer (0);
    IsolatedHits result;
    // Every detected onset starts as an extra. Each onset matched to a hit is subtracted, leaving
    // the onsets that match no hit.
    result.extraOnsets = static_cast<int> (onsets.size());
    double total = 0.0;
    for (const int step : steps)
    {
        const auto at = static_cast<int> (step * stepSamples);
        // The hit's audible start is the first sample at or above 10% of its peak within the next
        // 4000 samples.
        const auto span = std::min (4000, audio.getNumSamples() - at);
        float peak = 0.0f;
        for (int k = 0; k < span; ++k)
            peak = std::max (peak, std::abs (samples[at + k]));
        int audible = 0;
        while (audible < span && std::abs (samples[at + audible]) < 0.1f * peak)
            ++audible;
        const auto found = std::find_if (onsets.begin(), onsets.end(), [&] (const Onset& o) { return std::abs (o.samplePosition - at) < stepSamples / 2; });
        if (found == onsets.end())
        {
            // A hit with no onset within half a step makes the average latency NaN, so one missed
            // hit fails any numeric check on it.
            total = std::nan ("");
            continue;
        }
        --result.extraOnsets;
        total += static_cast<double> (found->samplePosition - (at + audible));
    }
    // The average gap between onset and audible start, in milliseconds. At 48 kHz, a mean of 96
    // samples gives 2 ms.
    result.latencyMs = total / static_cast<double> (std::size (steps)) / loop.sampleRate * 1000.0;
    return result;
}
