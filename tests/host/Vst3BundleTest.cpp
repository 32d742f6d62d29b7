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

TEST (Vst3Bundle, LoadsWithItsIdentityBusesAndTheModeParameters)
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

    // The playback mode and its three amounts, and besides them at most the host-side bypass
    // switch every VST3 carries.
    juce::StringArray names;
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (64) != "Bypass")
        {
            names.add (parameter->getName (64));
            EXPECT_TRUE (parameter->isAutomatable()) << parameter->getName (64);
        }
    EXPECT_EQ (names, (juce::StringArray { "Mode", "Quantize", "Timing", "Velocity" }));
    EXPECT_LE (plugin->getParameters().size(), 5);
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
