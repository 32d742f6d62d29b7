#include "library/AudioGrooveExtraction.h"
#include "library/TransientDetector.h"
#include "library/TemplateLibrary.h"
#include "processor/TactwrightAudioProcessor.h"

#include "support/AudioFixtures.h"
#include "support/MidiCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{
constexpr double hostTempo = 120.0;

// Timing tolerance: onsets are found to within a few samples of a burst's loudest sample, well
// under 2 % of a sixteenth (5512.5 samples at 44.1 kHz).
constexpr float timingTolerance = 0.02f;

std::unique_ptr<GrooveTemplate> extracted (const juce::File& file, double bpm = hostTempo)
{
    auto groove = std::make_unique<GrooveTemplate>();
    EXPECT_TRUE (Pulsekin::extractGrooveFromAudio (file.getFullPathName(), *groove, 48000.0, bpm)) << file.getFileName();
    return groove;
}

juce::File fixture (const juce::String& name, const std::vector<FixtureHit>& hits, double seconds, double rate, int channels)
{
    // One folder per test, made fresh when the test writes its first file: test processes run
    // in parallel and must not clear each other's fixtures.
    static juce::String folderTest;
    static juce::File folder;
    const juce::String test (::testing::UnitTest::GetInstance()->current_test_info()->name());
    if (test != folderTest)
    {
        folderTest = test;
        folder = makeTestFolder ("audio-import-" + test);
    }
    return writeAudioFile (folder.getChildFile (name), renderHits (hits, static_cast<int> (seconds * rate), channels, rate), rate);
}

int filledSteps (const GrooveTemplate& groove)
{
    int filled = 0;
    for (int step = 0; step < 64; ++step)
        filled += groove.getStepVelocity (step) > 0.0f ? 1 : 0;
    return filled;
}
} // namespace

TEST (AudioGrooveImport, OnGridSixteenthsInEveryFormatRateAndChannelCount)
{
    struct Case { const char* name; double rate; int channels; };
    const Case cases[] = { { "grid-44k-stereo.wav", 44100.0, 2 }, { "grid-48k-mono.aiff", 48000.0, 1 },
                           { "grid-48k-stereo.flac", 48000.0, 2 }, { "grid-44k-mono.flac", 44100.0, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Beats loud, the rest softer: velocities must follow.
        const auto hits = sixteenthHits (hostTempo, c.rate, 4, 0.0, {}, [] (int step) { return step % 4 == 0 ? 0.9f : 0.3f; });
        const auto groove = extracted (fixture (c.name, hits, 8.2, c.rate, c.channels));

        EXPECT_EQ (groove->getTotalSteps(), 64);
        EXPECT_GE (filledSteps (*groove), 62);
        for (int step = 0; step < 64; ++step)
            if (groove->getStepVelocity (step) > 0.0f)
                EXPECT_NEAR (groove->getStepTiming (step), 0.0f, timingTolerance) << "step " << step;
        EXPECT_GT (groove->getStepVelocity (8), groove->getStepVelocity (9));
        EXPECT_GT (groove->getStepVelocity (36), groove->getStepVelocity (38));
    }
}

TEST (AudioGrooveImport, SwungLateAndShiftedLoops)
{
    {
        SCOPED_TRACE ("every second sixteenth 0.2 of a step late");
        const auto hits = sixteenthHits (hostTempo, 44100.0, 4, 0.0, [] (int step) { return step % 2 == 1 ? 0.2 : 0.0; });
        const auto groove = extracted (fixture ("swung.wav", hits, 8.2, 44100.0, 2));
        int checked = 0;
        for (int step = 1; step < 64; step += 2)
            if (groove->getStepVelocity (step) > 0.0f)
            {
                EXPECT_NEAR (groove->getStepTiming (step), 0.2f, timingTolerance) << step;
                ++checked;
            }
        EXPECT_GE (checked, 30);
    }
    {
        SCOPED_TRACE ("an isolated late hit is pulled towards its neighbours");
        auto hits = sixteenthHits (hostTempo, 44100.0, 4);
        hits[20].sample += 0.45 * 5512.5;
        const auto groove = extracted (fixture ("late-hit.wav", hits, 8.2, 44100.0, 2));
        EXPECT_NEAR (groove->getStepTiming (20), 0.3f * 0.45f, timingTolerance);
        EXPECT_NEAR (groove->getStepTiming (19), 0.0f, timingTolerance);
    }
    {
        // Eighth notes with two kicks swung late between them, in different places in the bar:
        // two off-beats that agree are the feel, not strays.
        SCOPED_TRACE ("two off-beat hits sharing a late swing keep it");
        auto hits = sixteenthHits (hostTempo, 44100.0, 4);
        std::vector<FixtureHit> eighths;
        for (size_t step = 0; step < hits.size(); ++step)
            if (step % 2 == 0 || step == 15 || step == 39)
                eighths.push_back ({ hits[step].sample + (step % 2 == 1 ? 0.4 * 5512.5 : 0.0), hits[step].amplitude });
        const auto groove = extracted (fixture ("swung-kicks.wav", eighths, 8.2, 44100.0, 2));
        for (const int step : { 15, 39 })
        {
            EXPECT_GT (groove->getStepVelocity (step), 0.0f) << step;
            EXPECT_NEAR (groove->getStepTiming (step), 0.4f, timingTolerance) << step;
        }
    }
    {
        // A jazz ride: soft on the beats, the skip note louder and swung to the last third of the
        // beat. The beats stay the beats; the skip is the next sixteenth, a third of a step early.
        SCOPED_TRACE ("swung eighths with loud skip notes");
        std::vector<FixtureHit> ride;
        for (int beat = 0; beat < 16; ++beat)
        {
            ride.push_back ({ beat * 4 * 5512.5, 0.45f });
            ride.push_back ({ (beat * 4 + 8.0 / 3.0) * 5512.5, 0.9f });
        }
        const auto groove = extracted (fixture ("jazz-ride.wav", ride, 8.2, 44100.0, 2));
        EXPECT_EQ (filledSteps (*groove), 32);
        for (int beat = 0; beat < 16; ++beat)
        {
            EXPECT_NEAR (groove->getStepTiming (beat * 4), 0.0f, timingTolerance) << "beat " << beat;
            EXPECT_NEAR (groove->getStepTiming (beat * 4 + 3), -1.0f / 3.0f, timingTolerance) << "skip " << beat;
        }
    }
    {
        SCOPED_TRACE ("leading silence: the grid starts at the first strong hit");
        const auto hits = sixteenthHits (hostTempo, 48000.0, 4, 0.75 * 48000.0);
        const auto groove = extracted (fixture ("leading-silence.wav", hits, 9.0, 48000.0, 2));
        for (int step = 0; step < 48; ++step)
        {
            EXPECT_GT (groove->getStepVelocity (step), 0.0f) << step;
            EXPECT_NEAR (groove->getStepTiming (step), 0.0f, timingTolerance) << step;
        }
    }
    {
        SCOPED_TRACE ("loud beats a beat apart lock the grid even when the host tempo differs a little");
        const auto hits = sixteenthHits (126.0, 48000.0, 4, 0.0, {}, [] (int step) { return step % 4 == 0 ? 0.9f : 0.05f; });
        const auto groove = extracted (fixture ("faster-loop.wav", hits, 8.2, 48000.0, 2));
        // The grid is measured from the first two beats, so a few samples of error in them
        // grow along the loop: tight near the start, looser at its end.
        for (const int step : { 4, 8, 12, 20 })
            EXPECT_NEAR (groove->getStepTiming (step), 0.0f, timingTolerance) << step;
        for (const int step : { 40, 52, 60 })
            EXPECT_NEAR (groove->getStepTiming (step), 0.0f, 0.05f) << step;
        // Against the host's own grid the last beat would sit 60 x (1 - 120/126) = 2.9 steps early.
        EXPECT_GT (groove->getStepVelocity (60), 0.5f);
    }
}

TEST (AudioGrooveImport, OnlyTheFirstFourBarsAreAnalysed)
{
    // Bars 5 and 6 hold hits a third of a step late; they must not reach the groove.
    auto hits = sixteenthHits (hostTempo, 44100.0, 4);
    for (const auto& late : sixteenthHits (hostTempo, 44100.0, 2, 352800.0, [] (int) { return 0.33; }))
        hits.push_back (late);
    const auto groove = extracted (fixture ("six-bars.flac", hits, 12.5, 44100.0, 2));
    EXPECT_GE (filledSteps (*groove), 62);
    for (int step = 0; step < 64; ++step)
        if (groove->getStepVelocity (step) > 0.0f)
            EXPECT_NEAR (groove->getStepTiming (step), 0.0f, timingTolerance) << step;
}

TEST (AudioGrooveImport, UnusableAudioIsRefusedAndTheLibraryKeepsItsGrooves)
{
    const auto folder = makeTestFolder ("audio-import-bad");
    juce::AudioBuffer<float> silence (2, 48000 * 8);
    silence.clear();
    const std::vector<juce::File> bad {
        folder.getChildFile ("missing.wav"),
        writeAudioFile (folder.getChildFile ("silent.wav"), silence, 48000.0),
        fixture ("too-short.wav", { { 10.0, 0.9f } }, 1000.0 / 48000.0, 48000.0, 1),
        [&] { auto f = folder.getChildFile ("empty.wav"); f.replaceWithData ("", 0); return f; }(),
        [&] { auto f = folder.getChildFile ("text.wav"); f.replaceWithText ("this is not audio"); return f; }(),
        [&] { auto f = folder.getChildFile ("groove.mid"); f.replaceWithText ("MThd"); return f; }(),
        [&]
        {
            // Found by fuzzing: a 44-byte WAV whose metadata chunk claims 2 GB made the reader
            // allocate all of it.
            juce::MemoryOutputStream bytes;
            bytes.write ("RIFF", 4); bytes.writeInt (36); bytes.write ("WAVE", 4);
            bytes.write ("fmt ", 4); bytes.writeInt (16); bytes.writeShort (1); bytes.writeShort (1);
            bytes.writeInt (48000); bytes.writeInt (96000); bytes.writeShort (2); bytes.writeShort (16);
            bytes.write ("bext", 4); bytes.writeInt (0x7ffffff0);
            auto f = folder.getChildFile ("huge-chunk.wav");
            f.replaceWithData (bytes.getData(), bytes.getDataSize());
            return f;
        }(),
    };

    TemplateLibrary library { juce::File() };
    library.loadBuiltInTemplates();
    int callbacks = 0;
    library.onLibraryChanged = [&callbacks] { ++callbacks; };
    const auto before = library.getTemplateNames();
    for (const auto& file : bad)
        EXPECT_FALSE (library.importAudioFile (file.getFullPathName(), 48000.0, hostTempo)) << file.getFileName();
    EXPECT_EQ (library.getTemplateNames(), before);
    EXPECT_EQ (callbacks, 0);

    // And a good one is stored under its file name, in "Imported".
    const auto good = fixture ("My Loop.wav", sixteenthHits (hostTempo, 48000.0, 4), 8.2, 48000.0, 2);
    ASSERT_TRUE (library.importAudioFile (good.getFullPathName(), 48000.0, hostTempo));
    EXPECT_EQ (library.getTemplateCategory ("My Loop"), "Imported");
    EXPECT_EQ (callbacks, 1);
}

TEST (AudioGrooveImport, TheProcessorImportsAndLoadsTheGroove)
{
    TactwrightAudioProcessor processor;
    const auto hits = sixteenthHits (hostTempo, 48000.0, 4, 0.0, [] (int step) { return step % 2 == 1 ? 0.15 : 0.0; });
    const auto file = fixture ("Processor Loop.flac", hits, 8.2, 48000.0, 2);

    ASSERT_TRUE (processor.importAudioGroove (file.getFullPathName()));
    EXPECT_EQ (processor.getCurrentTemplateName(), "Processor Loop");
    EXPECT_NEAR (processor.getCurrentGroove()->getStepTiming (3), 0.15f, timingTolerance);
    EXPECT_EQ (processor.getTemplateLibrary().getTemplateCategory ("Processor Loop"), "Imported");

    EXPECT_FALSE (processor.importAudioGroove (file.getSiblingFile ("nothing-here.wav").getFullPathName()));
    EXPECT_EQ (processor.getCurrentTemplateName(), "Processor Loop");
}

namespace
{
// Real loops are never silent between hits: tails that overlap the next hit, a bass line under
// the drums, and noise.
struct LoopCase
{
    const char* name;
    FixtureMix mix;
};

const LoopCase realisticLoops[] = {
    { "decaying hits", { 0.25, 0.0f, 0.0f } },
    { "overlapping tails", { 0.4, 0.0f, 0.0f } },
    { "bass line under the drums", { 0.25, 0.1f, 0.0f } },
    { "noise at -40 dBFS", { 0.25, 0.0f, 0.01f } },
    { "all of them", { 0.3, 0.1f, 0.01f } },
};
} // namespace

TEST (AudioGrooveImport, OneOnsetPerHitInLoopsThatAreNeverSilent)
{
    constexpr double rate = 48000.0;
    const auto hits = sixteenthHits (hostTempo, rate, 4, 2000.0, {}, [] (int step) { return step % 4 == 0 ? 0.8f : 0.5f; });
    for (const auto& loop : realisticLoops)
    {
        SCOPED_TRACE (loop.name);
        const auto audio = renderHits (hits, static_cast<int> (8.2 * rate), 1, rate, loop.mix);
        const auto onsets = TransientDetector (0.85f, 10.0f).detectOnsets (audio, rate);
        ASSERT_EQ (onsets.size(), hits.size());
        for (size_t i = 0; i < hits.size(); ++i)
            EXPECT_NEAR (static_cast<double> (onsets[i].samplePosition), hits[i].sample, 64.0) << "hit " << i;
    }
}

TEST (AudioGrooveImport, SoftSwungSixteenthsKeepTheirSwingInLoopsThatAreNeverSilent)
{
    constexpr double rate = 48000.0;
    // Accents 0.3 on the beats, 0.2 on the eighths, 0.1 between; every second sixteenth 0.2 late.
    const auto hits = sixteenthHits (hostTempo, rate, 4, 0.0, [] (int step) { return step % 2 == 1 ? 0.2 : 0.0; },
                                     [] (int step) { return step % 4 == 0 ? 0.3f : (step % 2 == 0 ? 0.2f : 0.1f); });
    for (const auto& loop : realisticLoops)
    {
        SCOPED_TRACE (loop.name);
        const auto file = writeAudioFile (makeTestFolder ("audio-import-swung-soft").getChildFile ("loop.wav"),
                                          renderHits (hits, static_cast<int> (8.2 * rate), 2, rate, loop.mix), rate);
        const auto groove = extracted (file);
        EXPECT_EQ (filledSteps (*groove), 64);
        for (int step = 0; step < 64; ++step)
            EXPECT_NEAR (groove->getStepTiming (step), step % 2 == 1 ? 0.2f : 0.0f, timingTolerance) << "step " << step;
    }
}

// Hats that swell over 4 ms (a maraca, a brushed hat), each under the ring of the one before,
// still a third of its peak: the ring hides the first part of the swell from a level test, and the
// hat must be timed where it began to rise, not where it tops the ring.
TEST (AudioGrooveImport, HatsSwellingUnderARingAreTimedWhereTheyStart)
{
    constexpr double rate = 48000.0;
    const int spacing = static_cast<int> (0.125 * rate), swell = static_cast<int> (0.004 * rate);
    std::vector<float> mono (static_cast<size_t> (2.0 * rate), 0.0f);
    juce::Random noise (77);
    std::vector<int> starts;
    for (int start = 2000; start + spacing < static_cast<int> (mono.size()); start += spacing)
    {
        starts.push_back (start);
        for (int k = 0; start + k < static_cast<int> (mono.size()); ++k)
        {
            const double envelope = std::min (1.0, k / static_cast<double> (swell)) * std::exp (-std::max (0, k - swell) / (0.11 * rate));
            mono[static_cast<size_t> (start + k)] += 0.6f * static_cast<float> (envelope) * (noise.nextFloat() * 2.0f - 1.0f);
        }
    }
    juce::AudioBuffer<float> audio (1, static_cast<int> (mono.size()));
    std::copy (mono.begin(), mono.end(), audio.getWritePointer (0));

    const auto onsets = TransientDetector (0.85f, 10.0f).detectOnsets (audio, rate);
    ASSERT_EQ (onsets.size(), starts.size());
    // Where each reaches a tenth of its peak, 0.4 ms into its swell; the ring is followed in
    // half-millisecond blocks. A level test alone puts them 1.1 to 2.8 ms late.
    double lateness = 0.0;
    for (size_t i = 0; i < starts.size(); ++i)
    {
        const double late = static_cast<double> (onsets[i].samplePosition) - (starts[i] + 0.1 * swell);
        EXPECT_NEAR (late, 0.0, 0.0015 * rate) << "hat " << i;
        lateness += late;
    }
    EXPECT_LT (std::abs (lateness / static_cast<double> (starts.size())), 0.00075 * rate);
}

// A kick 4 or 8 ms after the hat it shares a step with, too close for any dip between them, gives the
// step its time: it is the louder hit. Struck together, the two keep their common start; a bass
// note under the hat, 8 dB under the kicks, is no kick.
TEST (AudioGrooveImport, AKickJustAfterAHatGivesTheStepItsTime)
{
    constexpr double rate = 48000.0;
    const int step = static_cast<int> (0.125 * rate), late = static_cast<int> (0.004 * rate);
    std::vector<float> mono (static_cast<size_t> (4.2 * rate), 0.0f);
    juce::Random noise (5);
    const auto add = [&mono] (int start, int length, const std::function<float (int)>& sample)
    {
        for (int k = 0; k < length && start + k < static_cast<int> (mono.size()); ++k)
            mono[static_cast<size_t> (start + k)] += sample (k);
    };
    const auto hat = [&] (int at)
    { add (at, static_cast<int> (0.05 * rate), [&] (int k) { return 0.12f * std::exp (-k / (0.012f * static_cast<float> (rate))) * (noise.nextFloat() * 2.0f - 1.0f); }); };
    // A low sine, its attack (`rise` seconds) and decay shaping a kick or a bass note.
    const auto low = [&] (int at, float level, double rise, double decay)
    {
        add (at, static_cast<int> (0.3 * rate), [=] (int k)
             {
                 const double t = k / rate;
                 return level * static_cast<float> (std::min (1.0, t / rise) * std::exp (-t / decay) * std::sin (juce::MathConstants<double>::twoPi * 55.0 * t));
             });
    };
    // A hat that swells for 5 ms to more than half the kick's peak: the mix alone shows no louder
    // hit after it.
    const auto swellingHat = [&] (int at)
    {
        add (at, static_cast<int> (0.05 * rate), [&] (int k)
             {
                 const float t = static_cast<float> (k) / static_cast<float> (rate);
                 return 0.5f * std::min (1.0f, t / 0.005f) * std::exp (-std::max (0.0f, t - 0.005f) / 0.012f) * (noise.nextFloat() * 2.0f - 1.0f);
             });
    };
    // A sine from zero needs some 0.4 ms to reach a tenth of its peak, and the low band lags it;
    // under the last kick's tail, a kick's start shows up to 2 ms late.
    struct Expected { int sample; const char* what; double toleranceMs = 1.0; };
    std::vector<Expected> expected;
    for (int bar = 0; bar < 2; ++bar)
    {
        const int b = 8000 + bar * 16 * step;
        hat (b), low (b, 0.8f, 0.0005, 0.15), expected.push_back ({ b, "hat and kick together" });
        hat (b + 4 * step), low (b + 4 * step + late, 0.8f, 0.0005, 0.15), expected.push_back ({ b + 4 * step + late, "kick 4 ms after the hat" });
        swellingHat (b + 6 * step), low (b + 6 * step + 2 * late, 0.8f, 0.0005, 0.15),
            expected.push_back ({ b + 6 * step + 2 * late, "kick 8 ms after a swelling hat", 2.0 });
        hat (b + 8 * step), low (b + 8 * step + late, 0.32f, 0.006, 1.0), expected.push_back ({ b + 8 * step, "bass note under the hat" });
        hat (b + 12 * step), expected.push_back ({ b + 12 * step, "hat alone" });
    }
    juce::AudioBuffer<float> audio (1, static_cast<int> (mono.size()));
    std::copy (mono.begin(), mono.end(), audio.getWritePointer (0));

    const auto onsets = TransientDetector (0.85f, 10.0f).detectOnsets (audio, rate);
    ASSERT_EQ (onsets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (static_cast<double> (onsets[i].samplePosition), expected[i].sample, expected[i].toleranceMs / 1000.0 * rate)
            << expected[i].what << ", bar " << i / 5 + 1;
}

// A drum machine's kick: a sine swept from 120 down to 50 Hz, no click, ringing on for a quarter
// of a second, alone on three sixteenths of each bar and with the hat on the downbeat; hats on
// the eighths, over its boom. Every hit is a step.
TEST (AudioGrooveImport, AClicklessDrumMachineKickAndTheHatsOverItsBoomAreAllFound)
{
    constexpr double rate = 44100.0, step = 5512.5;
    std::vector<float> mono (static_cast<size_t> (65 * step), 0.0f);
    juce::Random noise (11);
    std::set<int> played;
    for (int s = 0; s < 64; ++s)
    {
        const auto at = static_cast<size_t> (s * step);
        if (s % 2 == 0)
        {
            played.insert (s);
            for (size_t k = 0; k < static_cast<size_t> (0.05 * rate) && at + k < mono.size(); ++k)
                mono[at + k] += 0.25f * std::exp (-static_cast<float> (k) / (0.01f * static_cast<float> (rate))) * (noise.nextFloat() * 2.0f - 1.0f);
        }
        if (s % 16 == 0 || s % 16 == 3 || s % 16 == 7 || s % 16 == 11)
        {
            played.insert (s);
            double phase = 0.0;
            for (size_t k = 0; k < static_cast<size_t> (0.4 * rate) && at + k < mono.size(); ++k)
            {
                const double t = static_cast<double> (k) / rate;
                phase += juce::MathConstants<double>::twoPi * (50.0 + 70.0 * std::exp (-t / 0.03)) / rate;
                mono[at + k] += static_cast<float> (0.75 * std::min (1.0, t / 0.001) * std::exp (-t / 0.25) * std::sin (phase));
            }
        }
    }
    juce::AudioBuffer<float> audio (2, static_cast<int> (mono.size()));
    for (int c = 0; c < 2; ++c)
        std::copy (mono.begin(), mono.end(), audio.getWritePointer (c));
    const auto file = writeAudioFile (makeTestFolder ("audio-import-drum-machine-kick").getChildFile ("loop.wav"), audio, rate);

    const auto groove = extracted (file);
    for (int s = 0; s < 64; ++s)
    {
        EXPECT_EQ (groove->getStepVelocity (s) > 0.0f, played.count (s) > 0) << "step " << s;
        if (groove->getStepVelocity (s) > 0.0f)
            EXPECT_NEAR (groove->getStepTiming (s), 0.0f, timingTolerance) << "step " << s;
    }
}
