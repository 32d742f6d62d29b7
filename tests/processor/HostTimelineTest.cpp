// Playback as real hosts drive it: positions rounded to their own units, positions that stand
// still or never come, seeks, loops and tempo changes, at many buffer sizes. Every run must play
// what a sample-exact host at one canonical buffer size plays.

#include "processor/HostTimeline.h"
#include "processor/TactwrightAudioProcessor.h"
#include "support/MidiCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
constexpr double sampleRate = 48000.0;

enum class Reports
{
    exact,
    ticks,        // rounded to 1/1920 beat (Ardour)
    samples,      // off by up to a sample, truncating or rounding
    milliseconds, // off by up to a millisecond
    standingStill, // the position of the last change, repeated every block
    onChangeOnly,  // LV2 through JUCE 7's wrapper: no report at all between changes
    lastMessageKept, // an LV2 wrapper that hands the last change over again in every block
    noPosition,    // tempo and playing flag, never a position
    framesAndBars  // LV2 from Ardour: on change only, sample position, bar and tempo but no beat
};

enum class Scenario
{
    steady,
    seek,       // to quarter 9 at sample 50000
    loop,       // quarters 0..1.9 over and over
    tempoChange,       // 120 to 90 BPM at quarter 3 (sample 72000), where the host splits its cycle
    tempoChangeInBlock // the same inside a cycle: the host reports the new tempo from the next one
};

const char* nameOf (Reports r)
{
    const char* names[] = { "exact", "ticks", "samples", "milliseconds", "standingStill", "onChangeOnly", "lastMessageKept", "noPosition", "framesAndBars" };
    return names[static_cast<int> (r)];
}

const char* nameOf (Scenario s)
{
    const char* names[] = { "steady", "seek", "loop", "tempoChange", "tempoChangeInBlock" };
    return names[static_cast<int> (s)];
}

// A host transport with a sample-exact musical position, reporting it the way `reports` says.
class SimulatedHost : public juce::AudioPlayHead
{
public:
    explicit SimulatedHost (Reports r) : reports (r) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! playing)
            return stoppedReport();
        if ((reports == Reports::onChangeOnly || reports == Reports::framesAndBars) && ! changed)
            return {};

        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        if (reports == Reports::framesAndBars)
        {
            info.setTimeInSamples (frame);
            info.setBarCount ((juce::int64) std::floor (exactPpq / 4.0 + 1.0e-9));
            info.setTimeSignature (TimeSignature { 4, 4 });
        }
        else if (reports != Reports::noPosition)
        {
            info.setPpqPosition (reportedPosition());
        }
        return info;
    }

    // Sample-exact: counted from where the host last started, sought, looped or changed tempo.
    void advance (int numSamples)
    {
        frame += numSamples;
        samplesSinceAnchor += numSamples;
        exactPpq = anchorPpq + samplesSinceAnchor * bpm / 60.0 / sampleRate;
    }
    void moveTo (double ppq)
    {
        anchorPpq = exactPpq = ppq;
        samplesSinceAnchor = 0;
    }

    double exactPpq = 0.0;
    long long frame = 0; // the song's sample position
    double anchorPpq = 0.0;
    long long samplesSinceAnchor = 0;
    double bpm = 120.0;
    bool playing = true;
    bool changed = true; // a start, a seek, a loop or a tempo change happened at this block
    double lastChangePpq = 0.0;
    int blockIndex = 0;

private:
    PositionInfo stoppedReport() const
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (exactPpq);
        info.setIsPlaying (false);
        return info;
    }

    // Hosts land exactly where they were sent; their rounding shows while they run on.
    double reportedPosition() const
    {
        if (changed || reports == Reports::exact)
            return exactPpq;
        // -1 .. +0.5 of a unit, varying from block to block: truncating and rounding hosts alike.
        const double noise = std::fmod (blockIndex * 0.618034, 1.0) * 1.5 - 1.0;
        const double quartersPerSecond = bpm / 60.0;
        switch (reports)
        {
            case Reports::ticks: return std::round (exactPpq * 1920.0) / 1920.0;
            case Reports::samples: return exactPpq + noise * quartersPerSecond / sampleRate;
            case Reports::milliseconds: return exactPpq + noise * quartersPerSecond / 1000.0;
            case Reports::standingStill:
            case Reports::lastMessageKept: return lastChangePpq;
            default: return exactPpq;
        }
    }

    Reports reports;
};

struct Played
{
    std::vector<int> ons, offs; // absolute sample times
    std::vector<CapturedEvent> timeline;
};

// Plays `scenario` for 143000 samples, then stops. The host splits its cycles at the samples where
// it seeks, loops or changes tempo, as Ardour splits at a loop end.
Played play (Reports reports, Scenario scenario, int bufferSize)
{
    const bool lv2 = reports == Reports::onChangeOnly || reports == Reports::lastMessageKept || reports == Reports::framesAndBars;
    juce::AudioProcessor::setTypeOfNextNewPlugin (lv2 ? juce::AudioProcessor::wrapperType_LV2 : juce::AudioProcessor::wrapperType_VST3);
    TactwrightAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor.setRateAndBufferSizeDetails (sampleRate, bufferSize);
    processor.prepareToPlay (sampleRate, bufferSize);

    SimulatedHost host (reports);
    processor.setPlayHead (&host);

    constexpr int totalSamples = 143000; // no note within a sample of the end
    const int eventSample = scenario == Scenario::seek ? 50000 : 72000;
    constexpr double loopEnd = 1.9;
    const bool inBlock = scenario == Scenario::tempoChangeInBlock;

    juce::AudioBuffer<float> audio (2, bufferSize);
    Played played;
    const auto run = [&] (int start, int numSamples)
    {
        juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, numSamples);
        juce::MidiBuffer midi;
        processor.processBlock (part, midi);
        for (auto event : captureEvents (midi))
        {
            event.sample += start;
            (event.status == 0x90 ? played.ons : played.offs).push_back (event.sample);
            played.timeline.push_back (event);
        }
        host.changed = false;
        ++host.blockIndex;
    };
    const auto changeTempo = [&]
    {
        host.moveTo (host.exactPpq);
        host.bpm = 90.0;
    };

    for (int sample = 0; sample < totalSamples;)
    {
        // A host's odd first cycle puts the tempo change inside a cycle at every buffer size.
        int length = std::min (inBlock && sample == 0 ? 333 : bufferSize, totalSamples - sample);
        if (scenario != Scenario::loop && ! inBlock && sample < eventSample)
            length = std::min (length, eventSample - sample);
        if (scenario == Scenario::loop)
        {
            const double samplesToLoopEnd = (loopEnd - host.exactPpq) * sampleRate * 60.0 / host.bpm;
            length = std::min (length, std::max (1, static_cast<int> (std::llround (samplesToLoopEnd))));
        }

        run (sample, length);
        const bool straddles = inBlock && sample < eventSample && sample + length > eventSample;
        if (straddles)
        {
            host.advance (eventSample - sample);
            changeTempo();
            host.advance (sample + length - eventSample);
        }
        else
        {
            host.advance (length);
        }
        sample += length;

        if (scenario == Scenario::seek && sample == eventSample)
        {
            host.moveTo (9.0);
            host.frame = 9 * 24000;
        }
        if ((scenario == Scenario::tempoChange || inBlock) && sample == eventSample)
            changeTempo();
        if (scenario == Scenario::loop && host.exactPpq >= loopEnd - 1.0e-9)
        {
            host.moveTo (0.0);
            host.frame = 0;
        }
        if (sample == eventSample || straddles || std::abs (host.exactPpq) < 1.0e-12)
        {
            host.changed = true;
            host.lastChangePpq = host.exactPpq;
        }
    }

    host.playing = false;
    run (totalSamples, bufferSize);
    processor.setPlayHead (nullptr);
    return played;
}

void expectSameTimes (const std::vector<int>& actual, const std::vector<int>& expected, const std::string& what, int tolerance = 1)
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], tolerance) << what << " #" << i;
}
} // namespace

TEST (HostTimeline, EveryHostBehaviourPlaysWhatASampleExactHostPlays)
{
    for (const auto scenario : { Scenario::steady, Scenario::seek, Scenario::loop, Scenario::tempoChange, Scenario::tempoChangeInBlock })
    {
        // A tempo change inside a cycle plays what one at the cycle's start plays: the steps land on
        // the same samples.
        const auto reference = play (Reports::exact, scenario == Scenario::tempoChangeInBlock ? Scenario::tempoChange : scenario, 512);
        ASSERT_FALSE (reference.ons.empty());
        // No step twice: the default groove sounds on distinct samples only.
        for (size_t i = 1; i < reference.ons.size(); ++i)
            ASSERT_GT (reference.ons[i], reference.ons[i - 1]) << nameOf (scenario);

        for (const auto reports : { Reports::exact, Reports::ticks, Reports::samples, Reports::milliseconds, Reports::standingStill,
                                    Reports::onChangeOnly, Reports::lastMessageKept, Reports::noPosition, Reports::framesAndBars })
        {
            // A host that never gives a position cannot be followed through a seek, a loop or a
            // tempo change it does not say where; one that repeats a stale position cannot tell a
            // loop back to it from standing still.
            if (reports == Reports::noPosition && scenario != Scenario::steady && scenario != Scenario::tempoChange)
                continue;
            if ((reports == Reports::standingStill || reports == Reports::lastMessageKept) && scenario == Scenario::loop)
                continue;

            for (const int bufferSize : { 1, 64, 256, 1000, 2048 })
            {
                const auto what = std::string (nameOf (scenario)) + " / " + nameOf (reports) + " / " + std::to_string (bufferSize);
                const auto played = play (reports, scenario, bufferSize);
                expectSameTimes (played.ons, reference.ons, what + " note-ons");
                // A note sounding through a change inside a cycle was given its end at the old
                // tempo until the next cycle told the new one.
                expectSameTimes (played.offs, reference.offs, what + " note-offs", scenario == Scenario::tempoChangeInBlock ? bufferSize / 3 + 2 : 1);
                expectNotesPairUp (played.timeline);
            }
        }
    }
}

TEST (HostTimeline, NotesLastNinetyPercentOfAStepAndJumpsEndWhatSounds)
{
    const auto steady = play (Reports::ticks, Scenario::steady, 1000);
    ASSERT_EQ (steady.ons.size(), 24u); // 143000 samples, a sixteenth every 6000
    for (size_t i = 0; i + 1 < steady.ons.size(); ++i)
    {
        EXPECT_EQ (steady.ons[i], static_cast<int> (i) * 6000);
        EXPECT_EQ (steady.offs[i], steady.ons[i] + 5399);
    }

    // The seek lands at sample 50000 with the note of sample 48000 still sounding: it ends there,
    // and quarter 9 (a sixteenth line) sounds at once.
    const auto seek = play (Reports::ticks, Scenario::seek, 2048);
    EXPECT_NE (std::find (seek.offs.begin(), seek.offs.end(), 50000), seek.offs.end());
    EXPECT_NE (std::find (seek.ons.begin(), seek.ons.end(), 50000), seek.ons.end());
}

TEST (HostTimeline, ToleranceCoversEachHostsRoundingAndNoMore)
{
    struct Case
    {
        double bpm, sampleRate, atLeastQuarters;
    };
    // Two of the coarsest unit at each tempo: ticks dominate below 31.25 BPM, milliseconds above.
    for (const auto& c : { Case { 120.0, 48000.0, 0.004 }, Case { 20.0, 44100.0, 2.0 / 1920.0 }, Case { 300.0, 8000.0, 0.01 } })
    {
        const double tolerance = HostTimeline::continuityToleranceQuarters (c.bpm, c.sampleRate);
        EXPECT_NEAR (tolerance, c.atLeastQuarters, 1.0e-12) << c.bpm;
    }

    HostTimeline timeline;
    PlayHeadReport report { true, true, 120.0, true, 0.0, true };
    auto block = timeline.next (report, 512, sampleRate);
    EXPECT_FALSE (block.continuesLastBlock);
    report.ppqPosition = 512.0 / 24000.0 + 0.0039; // within 2 ms: our own exact continuation
    block = timeline.next (report, 512, sampleRate);
    EXPECT_TRUE (block.continuesLastBlock);
    EXPECT_DOUBLE_EQ (block.positionSixteenths, 4.0 * 512.0 / 24000.0);
    report.ppqPosition = 3.0; // a seek
    block = timeline.next (report, 512, sampleRate);
    EXPECT_FALSE (block.continuesLastBlock);
    EXPECT_DOUBLE_EQ (block.positionSixteenths, 12.0);
}

TEST (HostTimeline, AnLv2HostWithoutABeatIsFollowedByItsSamplePosition)
{
    // Ardour's LV2 position: sample position, bar, tempo and speed, but no beat; one message per
    // block. A pre-roll counts up to the start with speed 0.
    HostTimeline timeline;
    timeline.setReporting (HostTimeline::Reporting::onChangeOnly);
    const auto report = [] (std::int64_t frame, bool playing, double bpm = 120.0)
    {
        PlayHeadReport r;
        r.present = r.hasTempo = r.hasFrame = r.hasBar = true;
        r.bpm = bpm;
        r.isPlaying = playing;
        r.frame = frame;
        r.barCount = frame < 0 ? 0 : (std::int64_t) (frame / 96000);
        return r;
    };
    struct Step
    {
        std::int64_t frame;
        int samples;
        bool playing;
        double expectedSixteenths;
        bool continues, preRolling;
    };
    const Step steps[] = {
        { 0, 1024, false, 0.0, false, false },          // stopped at the start
        { -6144, 144, false, -6144 / 6000.0, false, false }, // the pre-roll's first block: not yet seen moving
        { -6000, 880, false, -1.0, false, true },       // moving with speed 0: the pre-roll starts
        { -5120, 5120, false, -5120 / 6000.0, true, true },
        { 0, 1024, true, 0.0, true, false },            // the start continues the pre-roll
        { 1024, 1024, true, 1024 / 6000.0, true, false },
        { 410400, 1024, true, 68.4, false, false },     // a locate to beat 17.1 while rolling
        { 411424, 1024, true, 68.4 + 1024 / 6000.0, true, false },
        { 26400, 1024, true, 4.4, false, false },       // a loop back to beat 1.1
    };
    for (const auto& s : steps)
    {
        const auto block = timeline.next (report (s.frame, s.playing), s.samples, sampleRate);
        EXPECT_NEAR (block.positionSixteenths, s.expectedSixteenths, 1.0e-9) << s.frame;
        EXPECT_EQ (block.playing, s.playing) << s.frame;
        EXPECT_EQ (block.preRolling, s.preRolling) << s.frame;
        if (s.playing || s.preRolling)
            EXPECT_EQ (block.continuesLastBlock, s.continues) << s.frame;
    }

    // Stopped where a locate left it, then started there: the sample position says where.
    HostTimeline fresh;
    fresh.setReporting (HostTimeline::Reporting::onChangeOnly);
    fresh.next (report (26400, false), 1024, sampleRate);
    fresh.next (report (26400, false), 1024, sampleRate);
    EXPECT_NEAR (fresh.next (report (26400, true), 1024, sampleRate).positionSixteenths, 4.4, 1.0e-9);
}
