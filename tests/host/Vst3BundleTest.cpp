// The built VST3 bundle, loaded through JUCE's VST3 hosting and driven like a DAW drives it.

#include "hosting/HostedPlugin.h"

#include <gtest/gtest.h>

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
// lasting 90 % of a sixteenth or until the end of its block.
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

    // Where the host says each block starts, recorded before it is played.
    std::vector<double> blockStartSixteenths;
    {
        HostTransport probe = transport;
        for (int b = 0; b < blocks; ++b)
        {
            blockStartSixteenths.push_back (probe.positionQuarters * 4.0);
            probe.advance (s.blockSize);
        }
    }

    const auto events = playBlocks (*plugin, transport, blocks, s.blockSize);

    int expectedNotes = 0;
    size_t next = 0;
    for (int b = 0; b < blocks; ++b)
    {
        const double start = blockStartSixteenths[static_cast<size_t> (b)];
        const double end = start + s.blockSize / samplesPerSixteenth;
        for (double sixteenth = std::ceil (start); sixteenth < end; sixteenth += 1.0)
        {
            ++expectedNotes;
            const double idealOffset = (sixteenth - start) * samplesPerSixteenth;
            ASSERT_LT (next + 1, events.size()) << "missing note in block " << b;
            const auto& on = events[next];
            const auto& off = events[next + 1];
            next += 2;

            EXPECT_EQ (on.blockIndex, b);
            EXPECT_TRUE (on.message.isNoteOn());
            EXPECT_EQ (on.message.getChannel(), 1);
            EXPECT_EQ (on.message.getNoteNumber(), 36);
            EXPECT_EQ (on.message.getVelocity(), 101);
            EXPECT_NEAR (on.offsetInBlock, idealOffset, 1.0) << "block " << b << " sixteenth " << sixteenth;

            EXPECT_EQ (off.blockIndex, b);
            EXPECT_TRUE (off.message.isNoteOff());
            EXPECT_EQ (off.message.getNoteNumber(), 36);
            const double idealOff = std::min (on.offsetInBlock + std::floor (samplesPerSixteenth * 0.9),
                                              static_cast<double> (s.blockSize - 1));
            EXPECT_NEAR (off.offsetInBlock, idealOff, 1.0);
        }
    }
    EXPECT_EQ (events.size(), static_cast<size_t> (expectedNotes) * 2);
    EXPECT_GE (expectedNotes, s.bars * 16 - 1);
    plugin->releaseResources();
}
} // namespace

TEST (Vst3Bundle, LoadsWithItsIdentityBusesAndNoParameters)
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

    // No automatable parameters: at most the host-side bypass switch every VST3 carries.
    int automatable = 0;
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (64) != "Bypass")
            ++automatable;
    EXPECT_EQ (automatable, 0);
    EXPECT_LE (plugin->getParameters().size(), 1);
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
