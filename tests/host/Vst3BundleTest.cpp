// The built VST3 bundle, loaded through JUCE's VST3 hosting and driven like a DAW drives it.

#include "hosting/HostedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (double sampleRate, int blockSize)
{
    juce::String error;
    auto plugin = loadVst3Plugin (juce::File (PULSEKIN_VST3_BUNDLE_PATH), sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error.toStdString();
    return plugin;
}

struct Scenario
{
    double bpm;
    double sampleRate;
    int blockSize;
    double startQuarters;
    int bars;
    std::optional<std::pair<double, double>> loop;
};

std::string describe (const Scenario& s)
{
    return juce::String::formatted ("%.1f BPM, %.0f Hz, block %d, start %.3f", s.bpm, s.sampleRate, s.blockSize,
                                    s.startQuarters).toStdString();
}

// The straight default groove sounds on every sixteenth of host time at velocity 101, each note
// lasting 90 % of a sixteenth whatever the block size, unless the host loops back or stops first:
// then the note ends at the start of the block after the jump.
void expectStraightSixteenths (const Scenario& s)
{
    SCOPED_TRACE (describe (s));
    auto plugin = loadBuiltPlugin (s.sampleRate, s.blockSize);
    ASSERT_NE (plugin, nullptr);

    HostTransport transport;
    transport.bpm = s.bpm;
    transport.sampleRate = s.sampleRate;
    transport.positionQuarters = s.startQuarters;
    transport.loopQuarters = s.loop;

    const double samplesPerQuarter = s.sampleRate * 60.0 / s.bpm;
    const double samplesPerSixteenth = samplesPerQuarter / 4.0;
    const int blocks = static_cast<int> (std::ceil (s.bars * 4 * samplesPerQuarter / s.blockSize));

    // Where the host says each block starts, recorded before it is played, and the blocks that
    // start somewhere else than where the one before ended (the loop's wrap, then the stop).
    std::vector<double> blockStartSixteenths;
    std::vector<juce::int64> discontinuities;
    {
        HostTransport probe = transport;
        for (int b = 0; b < blocks; ++b)
        {
            const double start = probe.positionQuarters * 4.0;
            if (b > 0 && std::abs (start - (blockStartSixteenths.back() + s.blockSize / samplesPerSixteenth)) > 1.0e-6)
                discontinuities.push_back (static_cast<juce::int64> (b) * s.blockSize);
            blockStartSixteenths.push_back (start);
            probe.advance (s.blockSize);
        }
        discontinuities.push_back (static_cast<juce::int64> (blocks) * s.blockSize);
    }

    auto events = playBlocks (*plugin, transport, blocks, s.blockSize);
    transport.playing = false;
    for (const auto& event : playBlocks (*plugin, transport, 1, s.blockSize)) // the transport's clock runs on
        events.push_back (event);

    std::vector<const HostedMidiEvent*> ons, offs;
    for (const auto& event : events)
    {
        EXPECT_EQ (event.message.getChannel(), 1);
        EXPECT_EQ (event.message.getNoteNumber(), 36);
        (event.message.isNoteOn() ? ons : offs).push_back (&event);
        EXPECT_EQ (ons.size(), offs.size() + (event.message.isNoteOn() ? 1 : 0)) << "notes overlap or an off has no on";
    }
    ASSERT_EQ (ons.size(), offs.size()) << "a note was left sounding after the stop";

    size_t next = 0;
    for (int b = 0; b < blocks; ++b)
    {
        const double start = blockStartSixteenths[static_cast<size_t> (b)];
        const double end = start + s.blockSize / samplesPerSixteenth;
        // A sixteenth within rounding noise of a block boundary sounds at the start of the later block.
        const double noise = 1.0e-6 / samplesPerSixteenth;
        for (double sixteenth = std::ceil (start - noise); sixteenth < end - noise; sixteenth += 1.0, ++next)
        {
            ASSERT_LT (next, ons.size()) << "missing note in block " << b;
            const auto& on = *ons[next];
            EXPECT_EQ (on.blockIndex, b);
            EXPECT_EQ (on.message.getVelocity(), 101);
            EXPECT_NEAR (on.offsetInBlock, (sixteenth - start) * samplesPerSixteenth, 1.0) << "block " << b << " sixteenth " << sixteenth;

            const auto jump = *std::upper_bound (discontinuities.begin(), discontinuities.end(), on.sample);
            const auto idealOff = std::min<juce::int64> (on.sample + static_cast<juce::int64> (samplesPerSixteenth * 0.9), jump);
            EXPECT_NEAR (static_cast<double> (offs[next]->sample), static_cast<double> (idealOff), 1.0);
        }
    }
    EXPECT_EQ (ons.size(), next);
    EXPECT_GE (static_cast<int> (next), s.bars * 16 - 1);
    plugin->releaseResources();
}
} // namespace

TEST (Vst3Bundle, LoadsWithItsIdentityBusesParametersAndPrograms)
{
    auto plugin = loadBuiltPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "Pulsekin");
    EXPECT_EQ (description.manufacturerName, "Marrowfield");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_TRUE (description.category.contains ("Fx"));
    EXPECT_FALSE (description.isInstrument);

    EXPECT_EQ (plugin->getName(), "Pulsekin");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    // The playback mode and its three amounts, the three feel controls, and besides them the
    // host-side bypass switch every VST3 carries and the program list's own parameter.
    juce::StringArray names, texts;
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (64) != "Bypass" && parameter->getName (64) != "Program")
        {
            names.add (parameter->getName (64));
            texts.add (parameter->getCurrentValueAsText());
            EXPECT_TRUE (parameter->isAutomatable()) << parameter->getName (64);
        }
    EXPECT_EQ (names, (juce::StringArray { "Mode", "Quantize", "Timing", "Velocity", "Swing", "Velocity Depth", "Magnetism" }));
    EXPECT_EQ (texts, (juce::StringArray { "Generate", "100%", "100%", "100%", "0%", "100.0%", "0%" }));
    EXPECT_LE (plugin->getParameters().size(), 9);

    // The factory grooves as the program list.
    ASSERT_EQ (plugin->getNumPrograms(), 71);
    EXPECT_EQ (plugin->getProgramName (0), "12BitClassic50");
    EXPECT_EQ (plugin->getProgramName (17), "12BitClassic67");
    EXPECT_EQ (plugin->getProgramName (70), "VintageSampler67");
}

namespace
{
juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

// Offsets of the notes from their sixteenth, in sixteenths, by the sixteenth's place in the beat.
std::vector<double> offbeatOffsets (const std::vector<HostedMidiEvent>& events, double samplesPerSixteenth)
{
    std::vector<double> offsets;
    for (const auto& event : events)
        if (event.message.isNoteOn())
        {
            const double sixteenths = (double) event.sample / samplesPerSixteenth;
            if (std::lround (std::floor (sixteenths + 0.5)) % 2 == 1)
                offsets.push_back (sixteenths - std::floor (sixteenths + 0.5));
        }
    return offsets;
}
} // namespace

// A program chosen as a host chooses it, and Swing moved as host automation moves it, both heard.
TEST (Vst3Bundle, AProgramAndSwingAutomationChangeWhatPlays)
{
    auto plugin = loadBuiltPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    static constexpr double samplesPerSixteenth = 6000.0;
    constexpr int blocksPerBar = 192; // 500-sample blocks: each run starts on a bar line

    HostTransport transport;
    for (const double offset : offbeatOffsets (playBlocks (*plugin, transport, blocksPerBar, 500), samplesPerSixteenth))
        EXPECT_NEAR (offset, 0.0, 1.0 / samplesPerSixteenth) << "the default groove is straight";

    plugin->setCurrentProgram (17); // 12BitClassic67: every offbeat 7/24 of a step late
    for (int wait = 0; wait < 50 && plugin->getCurrentProgram() != 17; ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (plugin->getCurrentProgram(), 17);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    // The groove keeps its timing as a float (7/24 a hair under) and a note's sample is truncated:
    // 1749.9999 samples after its line is sample 1749.
    const auto samplesLate = [] (float timing) { return std::trunc ((double) timing * samplesPerSixteenth + 1.0e-6) / samplesPerSixteenth; };
    const float late = 7.0f / 24.0f;
    const auto programmed = offbeatOffsets (playBlocks (*plugin, transport, blocksPerBar, 500), samplesPerSixteenth);
    ASSERT_GE (programmed.size(), 6u);
    for (const double offset : programmed)
        EXPECT_NEAR (offset, samplesLate (late), 1.0e-9);

    // Swing at 50 % on top: a further eighth of a step, heard in the very next block.
    auto* swing = parameterNamed (*plugin, "Swing");
    ASSERT_NE (swing, nullptr);
    swing->setValueNotifyingHost (0.75f);
    EXPECT_EQ (swing->getCurrentValueAsText(), "50%");
    const auto swung = offbeatOffsets (playBlocks (*plugin, transport, blocksPerBar, 500), samplesPerSixteenth);
    ASSERT_GE (swung.size(), 6u);
    for (const double offset : swung)
        EXPECT_NEAR (offset, samplesLate (late + 0.5f * 0.25f), 1.0e-9);
    plugin->releaseResources();
}

// Every parameter, the program included, set to random values between blocks while playing, as a
// validator's parameter fuzzing does: every event stays well formed and no note is left sounding.
TEST (Vst3Bundle, ParameterFuzzingWhilePlayingKeepsTheOutputWellFormed)
{
    auto plugin = loadBuiltPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    juce::Random random (20261214);
    HostTransport transport;
    juce::MidiBuffer incoming;
    incoming.addEvent (juce::MidiMessage::noteOn (2, 50, (juce::uint8) 90), 17);
    incoming.addEvent (juce::MidiMessage::noteOff (2, 50), 200);

    int active = 0;
    for (int round = 0; round < 60; ++round)
    {
        for (auto* parameter : plugin->getParameters())
            if (parameter->getName (64) != "Bypass" && random.nextInt (3) == 0)
                parameter->setValueNotifyingHost (random.nextFloat());
        if (random.nextInt (10) == 0)
            plugin->setCurrentProgram (random.nextInt (plugin->getNumPrograms()));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (random.nextInt (3) == 0 ? 30 : 1);
        for (const auto& event : playBlocks (*plugin, transport, 8, 256, incoming))
        {
            const auto& m = event.message;
            ASSERT_TRUE (m.isNoteOnOrOff()) << m.getDescription();
            EXPECT_TRUE (m.getNoteNumber() >= 0 && m.getNoteNumber() < 128);
            EXPECT_GE (event.offsetInBlock, 0);
            EXPECT_LT (event.offsetInBlock, 256);
            active += m.isNoteOn() ? 1 : -1;
        }
    }
    transport.playing = false;
    for (const auto& event : playBlocks (*plugin, transport, 2, 256))
        active += event.message.isNoteOn() ? 1 : -1;
    EXPECT_EQ (active, 0) << "notes left sounding";
    plugin->releaseResources();
}

TEST (Vst3Bundle, PlaysEverySixteenthLockedToTheHost)
{
    const Scenario scenarios[] = {
        { 120.0, 48000.0, 512, 0.0, 8, std::nullopt },
        { 93.0, 44100.0, 256, 2.37, 4, std::nullopt },
        { 174.0, 96000.0, 1000, 13.5, 5, std::nullopt },
        { 120.0, 48000.0, 500, 5.0, 6, std::make_pair (4.0, 12.0) }, // wraps back to bar 2 twice
    };
    for (const auto& scenario : scenarios)
        expectStraightSixteenths (scenario);
}

TEST (Vst3Bundle, StoppedTransportAndIncomingMidiProduceNothingOfTheirOwn)
{
    auto plugin = loadBuiltPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    juce::MidiBuffer incoming;
    incoming.addEvent (juce::MidiMessage::noteOn (3, 70, static_cast<juce::uint8> (99)), 10);
    incoming.addEvent (juce::MidiMessage::noteOff (3, 70), 300);

    HostTransport stopped;
    stopped.playing = false;
    EXPECT_TRUE (playBlocks (*plugin, stopped, 50, 512, incoming).empty());

    HostTransport rolling;
    const auto events = playBlocks (*plugin, rolling, 50, 512, incoming);
    ASSERT_FALSE (events.empty());
    for (const auto& event : events)
    {
        EXPECT_EQ (event.message.getChannel(), 1);
        EXPECT_EQ (event.message.getNoteNumber(), 36);
    }
    plugin->releaseResources();
}
