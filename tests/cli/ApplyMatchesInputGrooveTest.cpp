// pulsekin-groove apply and the plug-in's Groove-the-input mode move the same notes alike.

#include "support/GroovedInputHost.h"

#include <gtest/gtest.h>

#include <map>

TEST (GrooveCliApply, AgreesWithThePlugInGroovingItsInput)
{
    // 120 BPM at 960 ticks per quarter: a tick is 25 samples at 48 kHz.
    constexpr int ppq = 960;
    constexpr int samplesPerTick = 25;
    const auto folder = makeTestFolder ("cli-apply-agreement");

    // Forty notes off the grid by every amount, each on its own pitch so they can be matched up.
    juce::MidiMessageSequence track;
    // 500000 microseconds per quarter is 120 BPM: half a second is 24000 samples at 48 kHz, which
    // over 960 ticks gives the 25 samples per tick.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    std::vector<TimedMessage> input;
    for (int i = 0; i < 40; ++i)
    {
        // Example: note 8 starts at 3840 + 8*173 + 1*31 = 5255 ticks, or 131375 samples. Lengths
        // run from 60 to 420 ticks, so the last note-off (11131) comes before the controller at
        // 15360.
        const int on = 4 * ppq + i * 173 + (i % 7) * 31;
        const int length = 60 + (i % 5) * 90;
        const int velocity = 20 + i * 2;
        track.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) velocity), on);
        track.addEvent (juce::MidiMessage::noteOff (1, 40 + i), on + length);
        input.push_back (noteAt ((std::int64_t) on * samplesPerTick, 40 + i, velocity));
        input.push_back (noteOffAt ((std::int64_t) (on + length) * samplesPerTick, 40 + i));
    }
    // The file goes on after the notes: apply keeps notes inside the file, which would hold the last one back.
    track.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 16 * ppq);
    input.push_back ({ (std::int64_t) 16 * ppq * samplesPerTick, juce::MidiMessage::controllerEvent (1, 7, 100) });
    track.updateMatchedPairs();
    // host.play takes events in time order. The stable sort keeps events on the same sample in the
    // order they were pushed.
    std::stable_sort (input.begin(), input.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ppq);
    file.addTrack (track);
    const auto source = folder.getChildFile ("straight.mid");
    const auto grooved = folder.getChildFile ("grooved.mid");
    {
        juce::FileOutputStream out (source);
        ASSERT_TRUE (out.openedOk());
        // FileOutputStream writes at the end of an existing file, so a file left from an earlier
        // run is emptied first.
        out.setPosition (0);
        out.truncate();
        ASSERT_TRUE (file.writeTo (out));
    }

    juce::ChildProcess cli;
    // The plug-in below gets the same groove and the same three amounts, 70, 80 and 50.
    ASSERT_TRUE (cli.start (juce::StringArray { PULSEKIN_GROOVE_CLI, "apply", "--groove", "Swing67", "--quantize", "70", "--timing", "80",
                                                "--velocity", "50", source.getFullPathName(), "-o", grooved.getFullPathName() }));
    const auto said = cli.readAllProcessOutput();
    // If the command fails, what it printed is shown.
    ASSERT_EQ (cli.getExitCode(), 0u) << said;

    // Each note has its own pitch, so the pitch alone finds its note-on. The timestamp is read in
    // ticks.
    std::map<int, std::pair<double, int>> fromCli; // pitch -> tick, velocity
    {
        juce::FileInputStream in (grooved);
        juce::MidiFile result;
        ASSERT_TRUE (result.readFrom (in));
        for (int t = 0; t < result.getNumTracks(); ++t)
            for (const auto* event : *result.getTrack (t))
                if (event->message.isNoteOn())
                    fromCli[event->message.getNoteNumber()] = { event->message.getTimeStamp(), event->message.getVelocity() };
    }
    ASSERT_EQ (fromCli.size(), 40u);

    GroovedInputHost host;
    ASSERT_TRUE (host.processor.loadTemplate ("Swing67"));
    host.setMode (true);
    host.setAmounts (70.0, 80.0, 50.0);
    // 17 quarters is 408000 samples, played in 512-sample blocks. That is one quarter past the
    // controller, so every note-off has been played.
    const auto out = host.play (input, 17 * ppq * samplesPerTick, 512);

    const auto ons = noteOnsIn (out);
    ASSERT_EQ (ons.size(), 40u);
    int moved = 0;
    for (const auto& on : ons)
    {
        const auto [tick, velocity] = fromCli.at (on.message.getNoteNumber());
        // Samples go back to ticks, so the tolerance of 1.0 is one tick, or 25 samples.
        const double pluginTick = (double) on.sample / samplesPerTick;
        EXPECT_NEAR (pluginTick, tick, 1.0) << "note " << on.message.getNoteNumber();
        EXPECT_EQ (on.message.getVelocity(), velocity) << "note " << on.message.getNoteNumber();
        const auto& original = *std::find_if (input.begin(), input.end(), [&] (const auto& e)
                                              { return e.message.isNoteOn() && e.message.getNoteNumber() == on.message.getNoteNumber(); });
        // A note counts as moved when it lands more than one tick from where it came in. Requiring
        // over 30 of the 40 keeps the match from passing when neither side moved anything.
        moved += std::abs (on.sample - original.sample) > samplesPerTick ? 1 : 0;
    }
    EXPECT_GT (moved, 30) << "the groove moved the notes";
    expectEachPitchAlternates (out);
}
