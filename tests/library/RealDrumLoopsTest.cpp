// Grooves taken from drum loops made of recorded drum samples, with every hit at a known time:
// the groove must hold the steps that were played, at the timings they were played with.

#include "library/AudioGrooveExtraction.h"
#include "support/AudioFixtures.h"
#include "support/DrumLoops.h"
#include "support/MidiCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
struct Extracted
{
    std::vector<bool> filled;
    std::vector<double> timings;
};

Extracted extract (const DrumLoop& loop)
{
    // Test processes run in parallel: each test writes into folders named after itself.
    static int count = 0;
    const juce::String test (::testing::UnitTest::GetInstance()->current_test_info()->name());
    const auto folder = makeTestFolder ("real-drum-loops-" + test + "-" + juce::String (++count));
    const auto file = writeAudioFile (folder.getChildFile ("loop.wav"), renderDrumLoop (loop), loop.sampleRate);
    GrooveTemplate groove;
    Extracted result;
    if (! Pulsekin::extractGrooveFromAudio (file.getFullPathName(), groove, 48000.0, loop.bpm))
        return result;
    for (int s = 0; s < 64; ++s)
    {
        result.filled.push_back (groove.getStepVelocity (s) > 0.0f);
        result.timings.push_back (groove.getStepTiming (s));
    }
    return result;
}

ExtractionScore scoreOf (const DrumLoop& loop)
{
    const auto extracted = extract (loop);
    return scoreExtraction (loop, extracted.filled, extracted.timings);
}

const DrumLoop& loopNamed (const char* name)
{
    static const auto loops = referenceDrumLoops();
    for (const auto& loop : loops)
        if (loop.name == name)
            return loop;
    throw std::runtime_error (std::string ("no loop ") + name);
}

#define REQUIRE_DRUM_KIT() \
    if (! drumKitAvailable()) GTEST_SKIP() << "Debian's hydrogen-drumkits is not installed (" << drumKitFolder() << ")"

// Four bars of eighth hats, snare on 2 and 4, and kicks on the given sixteenths of every bar.
std::vector<DrumHit> eighthHatsWithKicksAt (std::initializer_list<int> kicks)
{
    std::vector<DrumHit> hits;
    for (int bar = 0; bar < 4; ++bar)
    {
        for (int s = 0; s < 16; s += 2)
            hits.push_back ({ bar * 16 + s, 0.0, DrumVoice::closedHat, 0.0f });
        for (const int s : kicks)
            hits.push_back ({ bar * 16 + s, 0.0, DrumVoice::kick, 0.0f });
        for (const int s : { 4, 12 })
            hits.push_back ({ bar * 16 + s, 0.0, DrumVoice::snare, 0.0f });
    }
    return hits;
}

// The same loop from every installed kit (`shape` lays out its tempo, hits and bass), the kits'
// scores summed.
struct KitTotals
{
    int found = 0, missed = 0, extra = 0, far = 0;
};
KitTotals overEveryKit (const juce::String& name, const std::function<void (DrumLoop&)>& shape)
{
    KitTotals totals;
    for (const auto& kit : installedDrumKits())
    {
        DrumLoop loop;
        loop.name = name + ", " + kit.name;
        loop.kit = kit;
        shape (loop);
        const auto score = scoreOf (loop);
        totals.found += score.found;
        totals.missed += score.missed;
        totals.extra += score.extra;
        totals.far += score.far;
    }
    return totals;
}

// The scores of the benchmark's seeded loops whose kit `takes`, summed.
KitTotals overRandomLoops (int count, std::uint32_t seed, const std::function<bool (const juce::String& kit)>& takes)
{
    KitTotals totals;
    for (const auto& loop : randomDrumLoops (count, seed))
    {
        if (! takes (loop.kit.name))
            continue;
        const auto score = scoreOf (loop);
        totals.found += score.found;
        totals.missed += score.missed;
        totals.extra += score.extra;
        totals.far += score.far;
    }
    return totals;
}
} // namespace

TEST (RealDrumLoops, TheGridHoldsAcrossAllFourBars)
{
    REQUIRE_DRUM_KIT();
    // The first two strong hits slightly off (a rushed hat, a laid-back snare, an open hat's soft
    // attack): a step taken from them alone grows into a step's error by bar 4.
    for (const char* name : { "second hat rushed", "late snare, no hats", "open hats ringing" })
    {
        const auto score = scoreOf (loopNamed (name));
        EXPECT_EQ (score.missed, 0) << name;
        EXPECT_LE (score.worstError, 0.05) << name;
    }
}

TEST (RealDrumLoops, AShuffleKeepsItsSwing)
{
    REQUIRE_DRUM_KIT();
    const auto score = scoreOf (loopNamed ("swing 0.33 (shuffle)"));
    EXPECT_NEAR (score.swingFound, 0.33, 0.02);
    EXPECT_LE (score.worstError, 0.02);

    // One stray hat among straight ones is still an outlier, pulled towards its neighbours.
    auto stray = loopNamed ("straight sixteenths");
    stray.name = "one stray hat";
    for (auto& hit : stray.hits)
        if (hit.step == 22 && hit.voice == DrumVoice::closedHat)
            hit.offset = 0.45;
    EXPECT_NEAR (extract (stray).timings[22], 0.3 * 0.45, 0.02);
}

TEST (RealDrumLoops, HitsRightAfterARingingHatOrASnareAreFound)
{
    REQUIRE_DRUM_KIT();
    // Kicks on the sixteenth after an open hat, soft snares after a closed one, hats 115 ms after
    // the snare in noise.
    for (const char* name : { "open hats ringing", "soft notes 14 dB down", "hats right after the snare, in noise" })
    {
        const auto score = scoreOf (loopNamed (name));
        EXPECT_EQ (score.missed, 0) << name;
        EXPECT_EQ (score.extra, 0) << name;
    }
}

TEST (RealDrumLoops, TwoHitsOnOneStepTakeTheLouderHitsTime)
{
    REQUIRE_DRUM_KIT();
    // A hat on the grid and the backbeat snare 0.1 of a step behind it on the same step: the
    // accent is the feel, so the step is laid back.
    const auto& loop = loopNamed ("laid-back snare");
    const auto extracted = extract (loop);
    ASSERT_EQ (extracted.timings.size(), 64u);
    for (int bar = 0; bar < 4; ++bar)
        for (const int step : { 4, 12 })
            EXPECT_NEAR (extracted.timings[static_cast<size_t> (bar * 16 + step)], 0.1, 0.02) << bar * 16 + step;
    EXPECT_LE (scoreOf (loop).worstError, 0.02);
}

// The whole set against the targets: every hit step but ghost notes more than 20 dB down, no
// extra step, mean error at most 0.03 of a step and worst 0.10, each loop's swing within 0.02.
TEST (RealDrumLoops, EveryLoopGivesThePlayedGroove)
{
    REQUIRE_DRUM_KIT();
    for (const auto& loop : referenceDrumLoops())
    {
        const auto score = scoreOf (loop);
        std::printf ("%-40s found %2d missed %d extra %d ghosts %d/%d mean %.3f worst %.3f swing %.3f/%.3f\n",
                     loop.name.toRawUTF8(), score.found, score.missed, score.extra, score.ghostsFound, score.ghostsPlayed,
                     score.meanError, score.worstError, score.swingFound, score.swingPlayed);
        SCOPED_TRACE (loop.name.toStdString());
        EXPECT_EQ (score.missed, 0);
        EXPECT_EQ (score.extra, 0);
        EXPECT_LE (score.meanError, 0.03);
        EXPECT_LE (score.worstError, 0.10);
        EXPECT_NEAR (score.swingFound, score.swingPlayed, 0.02);
    }
}

// Loops nobody tuned for, from every installed kit (a fixed seeded sample of the benchmark's broad
// set): the grid never slides along a consistently early or late layer, which put every step
// after the slide a quarter step or more off (a bar or more of them in one loop); tails, rattles
// and bass notes make next to no steps of their own (this sample gave 14 before a hit had to rise
// above the ring before it), and the timing stays closer than aubio's best on the true grid
// (0.034 of a step on the broad set).
TEST (RealDrumLoops, LoopsFromEveryKitKeepTheirGrid)
{
    REQUIRE_DRUM_KIT();
    const auto loops = randomDrumLoops (36, 7);
    ASSERT_EQ (loops.size(), 36u);
    int found = 0, extra = 0, far = 0;
    double errorSum = 0.0;
    for (const auto& loop : loops)
    {
        const auto score = scoreOf (loop);
        EXPECT_LT (score.far, 16) << loop.name;
        found += score.found;
        extra += score.extra;
        far += score.far;
        errorSum += score.meanError * score.found;
    }
    // Of the 1840 hit steps played; soft hats under a ring are what is still missed.
    EXPECT_GE (found, 1630);
    EXPECT_LE (extra, 2);
    EXPECT_LE (far, 4);
    EXPECT_LE (errorSum / found, 0.025);
}

// The kits whose closed hats ring on for most of a step: a softer hat right after a louder one
// rises little over its ring as it is, and clearly over what the ring's decay leaves; a clear one
// is a hit even where the louder hat's first moments, 50 ms back, topped its peak. (1227 of these
// loops' 1637 hit steps were found before the decay was weighed, 1251 with it, 1272 now; aubio
// finds 1292.)
TEST (RealDrumLoops, HatsUnderAnotherHatsRingAreFound)
{
    REQUIRE_DRUM_KIT();
    const auto totals = overRandomLoops (140, 7, [] (const juce::String& kit) { return kit.startsWith ("Millo"); });
    if (totals.found == 0)
        GTEST_SKIP() << "no Millo kit is installed";
    EXPECT_GE (totals.found, 1265);
    EXPECT_LE (totals.extra, 6);
    EXPECT_EQ (totals.far, 0);
}

// Two electronic kits whose snares and claps ring bright and long: a soft hat in that ring rises
// neither above its level nor to a steeper step, yet brings twice its high-frequency energy (1901
// of these loops' hit steps were found before that was weighed, 1920 with it).
TEST (RealDrumLoops, SoftHatsInABrightRingAreFound)
{
    REQUIRE_DRUM_KIT();
    const auto totals = overRandomLoops (280, 11, [] (const juce::String& kit) { return kit == "HardElectro1" || kit == "circAfrique v4"; });
    if (totals.found == 0)
        GTEST_SKIP() << "neither kit is installed";
    EXPECT_GE (totals.found, 1920);
    EXPECT_EQ (totals.extra, 0);
    EXPECT_EQ (totals.far, 0);
}

// A sine-and-saw bass 12 dB under the kick, with notes on steps where no drum plays: a bass note is
// no drum hit, and the drums over it are all still found.
TEST (RealDrumLoops, BassNotesAloneOnAStepAreNoHits)
{
    REQUIRE_DRUM_KIT();
    for (const auto& kit : { colomboKit(), installedDrumKits().empty() ? colomboKit() : installedDrumKits().back() })
    {
        DrumLoop loop;
        loop.name = "bass between the drums, " + kit.name;
        loop.kit = kit;
        loop.bpm = 110.0;
        loop.hits = eighthHatsWithKicksAt ({ 0, 8 });
        loop.bassDb = -14.0f;
        const double roots[] = { 41.2, 55.0, 73.4, 61.7 };
        for (int step = 3; step < 64; step += 4)
            loop.bass.push_back ({ step, 1.5, roots[(step / 4) % 4] });

        const auto score = scoreOf (loop);
        EXPECT_EQ (score.extra, 0) << loop.name;
        EXPECT_EQ (score.missed, 0) << loop.name;
        EXPECT_LE (score.worstError, 0.05) << loop.name;
    }
}

// A loud bass (8 dB under the kick) whose notes start on steps where only the drums' tails ring,
// over every kit: the tails make a note less steady, yet it brings no hit's high frequencies. A
// kick alone on an odd step, as dull as some kits' are, is still a hit. (20 of the notes were
// taken for hits before; the tails of a few kits still pass for one now and then.)
TEST (RealDrumLoops, BassNotesOverTheDrumsTailsAreNoHits)
{
    REQUIRE_DRUM_KIT();
    const auto totals = overEveryKit ("loud bass over the tails", [] (DrumLoop& loop)
    {
        loop.bpm = 95.0;
        loop.hits = eighthHatsWithKicksAt ({ 0, 6, 10, 11 });
        loop.bassDb = -8.0f;
        const double roots[] = { 49.0, 55.0, 41.2, 73.4 };
        for (int bar = 0; bar < 4; ++bar)
            for (const int s : { 3, 7, 13 })
                loop.bass.push_back ({ bar * 16 + s, 1.5, roots[(bar + s) % 4] });
    });
    EXPECT_LE (totals.extra, 10);
    EXPECT_LE (totals.missed, 9);
}

// Swung sixteenth hats at a fast tempo, from every kit: the off-beat hat before each snare comes
// some 55 ms before it, and the snare's peak raises the threshold a peak must clear around it,
// yet the hat's peak stands far above the quiet between the hits.
TEST (RealDrumLoops, AHatJustBeforeTheSnareIsFound)
{
    REQUIRE_DRUM_KIT();
    const auto totals = overEveryKit ("swung hats before the snare", [] (DrumLoop& loop)
    {
        loop.bpm = 176.0;
        loop.hits = eighthHatsWithKicksAt ({ 0, 10 });
        for (int step = 1; step < 64; step += 2)
            loop.hits.push_back ({ step, 0.34, DrumVoice::closedHat, -5.0f });
    });
    // Of 896 hit steps; 571 were found while the snare's threshold stood. The hats still missed
    // are those of kits whose closed hat rings on as loud as its attack.
    EXPECT_GE (totals.found, 690);
    EXPECT_EQ (totals.extra, 0);
    EXPECT_LE (totals.far, 1);
}

// The lowest bass notes (37 to 44 Hz) at a fast tempo, between the drums: a note keeps its pitch,
// but the check 40 ms on reaches past the next step and already hears the next hat.
TEST (RealDrumLoops, LowBassNotesAtAFastTempoAreNoHits)
{
    REQUIRE_DRUM_KIT();
    const auto totals = overEveryKit ("low bass at 161 BPM", [] (DrumLoop& loop)
    {
        loop.bpm = 161.0;
        loop.hits = eighthHatsWithKicksAt ({ 0, 8 });
        loop.bassDb = -12.0f;
        const double roots[] = { 36.7, 41.2, 38.9, 43.7 };
        for (int bar = 0; bar < 4; ++bar)
            for (const int s : { 3, 7, 11, 15 })
                loop.bass.push_back ({ bar * 16 + s, 1.5, roots[(bar + s / 4) % 4] });
    });
    // 44 of the 224 notes were taken for hits while only the check 40 ms on counted.
    EXPECT_LE (totals.extra, 11);
    EXPECT_EQ (totals.missed, 0);
}

// Every kit's drums, alone, timed where they start: a drum whose body swells after its beater or
// stick is one hit, not a softer one followed by a louder one (which timed some kits' kicks and
// snares 3 to 5 ms late, and pulled the grid after them), and a hat that swells for 10 ms (a
// shaker's) is timed where it starts, not at its loudest edge (6 ms late). And the voices' tails,
// rattles and second peaks are no hits of their own: 61 onsets over all the kits' voices before
// a hit had to rise above the ring before it, a few open hats' swells now.
TEST (RealDrumLoops, EveryKitsDrumsAreTimedWhereTheyStart)
{
    REQUIRE_DRUM_KIT();
    int addedByTails = 0;
    for (const auto& kit : installedDrumKits())
        for (const auto voice : { DrumVoice::kick, DrumVoice::snare, DrumVoice::closedHat, DrumVoice::openHat })
        {
            const auto hits = detectIsolatedHits (kit, voice);
            addedByTails += hits.extraOnsets;
            const char* drum = voice == DrumVoice::kick ? " kick" : voice == DrumVoice::snare ? " snare" : voice == DrumVoice::closedHat ? " hat" : " open hat";
            EXPECT_TRUE (std::isfinite (hits.latencyMs)) << kit.name << drum;
            EXPECT_NEAR (hits.latencyMs, 0.0, 1.0) << kit.name << drum;
            if (voice == DrumVoice::kick)
                EXPECT_EQ (hits.extraOnsets, 0) << kit.name << drum; // a kick's wobble or double beat
        }
    EXPECT_LE (addedByTails, 16);
}

// Sixteenth hats pushed late as a layer over kick and snare on the grid, and swung: the grid stays
// with the kicks and the push is heard as feel, on the even hats and in the swing of the odd ones.
TEST (RealDrumLoops, APushedHatLayerIsFeltAgainstTheKicks)
{
    REQUIRE_DRUM_KIT();
    const auto& kits = installedDrumKits();
    const auto rumpf = std::find_if (kits.begin(), kits.end(), [] (const DrumKit& k) { return k.name.startsWith ("rumpf"); });
    for (const auto& kit : { colomboKit(), rumpf != kits.end() ? *rumpf : colomboKit() })
    {
        DrumLoop loop;
        loop.name = "hats pushed late, " + kit.name;
        loop.kit = kit;
        loop.bpm = 132.0;
        for (int step = 0; step < 64; ++step)
        {
            const int s = step % 16;
            loop.hits.push_back ({ step, 0.07 + (s % 2 == 1 ? 0.1 : 0.0), DrumVoice::closedHat, s % 2 == 1 ? -5.0f : 0.0f });
            if (s == 0 || s == 8 || s == 10)
                loop.hits.push_back ({ step, 0.0, DrumVoice::kick, 0.0f });
            if (s == 4 || s == 12)
                loop.hits.push_back ({ step, 0.0, DrumVoice::snare, 0.0f });
        }
        const auto extracted = extract (loop);
        ASSERT_EQ (extracted.timings.size(), 64u) << loop.name;
        const auto score = scoreExtraction (loop, extracted.filled, extracted.timings);
        EXPECT_EQ (score.missed, 0) << loop.name;
        EXPECT_NEAR (score.swingFound, 0.17, 0.02) << loop.name;
        for (const int step : { 2, 6, 18, 38, 54 }) // hats alone on the step
            EXPECT_NEAR (extracted.timings[static_cast<size_t> (step)], 0.07, 0.02) << loop.name << " step " << step;
        for (const int step : { 0, 16, 32, 48 })
            EXPECT_NEAR (extracted.timings[static_cast<size_t> (step)], 0.0, 0.02) << loop.name << " step " << step;
    }
}

// One kit's open hat clicks softly, then rattles and swells for some 45 ms to an edge louder than
// its click, here in a room: the step is where the hat was struck, not a quarter step later where
// it swelled.
TEST (RealDrumLoops, AnOpenHatThatSwellsAfterItsClickIsTimedAtTheClick)
{
    REQUIRE_DRUM_KIT();
    const auto& kits = installedDrumKits();
    const auto kit = std::find_if (kits.begin(), kits.end(), [] (const DrumKit& k) { return k.name == "Millo_MultiLayered3"; });
    if (kit == kits.end())
        GTEST_SKIP() << "the kit with the swelling open hat is not installed";
    DrumLoop loop;
    loop.name = "swelling open hats";
    loop.kit = *kit;
    loop.bpm = 90.0;
    loop.sampleRate = 44100.0;
    loop.reverb = true;
    loop.hits = eighthHatsWithKicksAt ({ 0, 10 });
    for (auto& hit : loop.hits)
        if (hit.voice == DrumVoice::closedHat && (hit.step % 16 == 6 || hit.step % 16 == 14))
            hit.voice = DrumVoice::openHat;
    const auto extracted = extract (loop);
    ASSERT_EQ (extracted.timings.size(), 64u);
    for (int bar = 0; bar < 4; ++bar)
        for (const int step : { 6, 14 })
        {
            const auto s = static_cast<size_t> (bar * 16 + step);
            EXPECT_TRUE (extracted.filled[s]) << s;
            EXPECT_NEAR (extracted.timings[s], 0.0, 0.03) << s;
        }
}
