/*
 * Runs a VST3 plug-in without a DAW. loadVst3Plugin creates and prepares an instance, playBlocks
 * drives it block by block through a HostTransport and gathers its MIDI output with absolute
 * sample times, and writeEventsAsMidiFile turns those events into a MIDI file at a fixed tempo.
 * hostedComponentState and setHostedComponentState unwrap and rewrap the plug-in's own state
 * inside the XML that JUCE's VST3 hosting keeps, and are meant to be used as a pair.
 */
#include "hosting/HostedPlugin.h"

#include "groove/StandardMidiEvents.h"

std::unique_ptr<juce::AudioPluginInstance> loadVst3Plugin (const juce::File& bundle, double sampleRate,
                                                           int blockSize, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, bundle.getFullPathName());
    if (descriptions.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    // Only the first plug-in type found in the bundle is instantiated.
    auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        return nullptr;

    // The buses are enabled and the rate and block size are set before prepareToPlay, so the
    // plug-in is prepared with its full channel layout.
    instance->enableAllBuses();
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

std::vector<HostedMidiEvent> playBlocks (juce::AudioProcessor& plugin, HostTransport& transport, int numBlocks,
                                         int blockSize, const juce::MidiBuffer& incoming)
{
    std::vector<HostedMidiEvent> events;
    // The buffer gets the larger of the input and output channel counts, and never fewer than two.
    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels(), 2);
    juce::AudioBuffer<float> audio (channels, blockSize);
    juce::MidiBuffer midi;
    // Room is reserved up front so events added during a block don't make the buffer grow.
    midi.ensureSize (8192);

    // The play head is set only for the run and cleared afterwards, so the plug-in is not left
    // pointing at a transport that may go out of scope.
    plugin.setPlayHead (&transport);
    for (int block = 0; block < numBlocks; ++block)
    {
        audio.clear();
        midi.clear();
        // The same incoming events are copied into every block at their own offsets; only events
        // in [0, blockSize) are copied.
        midi.addEvents (incoming, 0, blockSize, 0);

        // The block start is read before advance, so an event at offset 100 in block 2 with
        // 512-sample blocks gets sample 1124.
        const auto blockStart = transport.getSamplePosition();
        plugin.processBlock (audio, midi);

        for (const auto metadata : midi)
            events.push_back ({ blockStart + metadata.samplePosition, block, metadata.samplePosition, metadata.getMessage() });

        transport.advance (blockSize);
    }
    plugin.setPlayHead (nullptr);
    return events;
}

bool writeEventsAsMidiFile (const std::vector<HostedMidiEvent>& events, double sampleRate, double bpm,
                            const juce::File& target)
{
    constexpr int ticksPerQuarter = 960;
    // At 48 kHz and 120 bpm a quarter is 24000 samples, so this is 960/24000 = 0.04 ticks per
    // sample, and sample 24000 lands on tick 960.
    const double ticksPerSample = ticksPerQuarter / (sampleRate * 60.0 / bpm);

    juce::MidiMessageSequence track;
    // Tempo is stored as microseconds per quarter, e.g. 60000000/120 = 500000.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60000000.0 / bpm)), 0.0);
    track.addEvent (Pulsekin::standardTimeSignatureMetaEvent(), 0.0);
    // addEvent adds its second argument to the message's own timestamp (its place in its block),
    // so the message is given its absolute time instead.
    for (const auto& event : events)
        track.addEvent (event.message.withTimeStamp (std::round (static_cast<double> (event.sample) * ticksPerSample)));
    // Note-ons are paired with their note-offs before the track is written.
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);

    // The old file is deleted first because FileOutputStream appends to a file that already
    // exists.
    target.deleteFile();
    juce::FileOutputStream stream (target);
    // The file is written as MIDI file type 1.
    return stream.openedOk() && file.writeTo (stream, 1);
}

juce::MemoryBlock hostedComponentState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    juce::MemoryBlock component;
    // If the host state is not XML or has no IComponent child, an empty block is returned.
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
        if (const auto* child = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());
    return component;
}

void setHostedComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& component)
{
    // Builds the same shape hostedComponentState reads: a VST3PluginState root whose IComponent
    // child holds the state as base64.
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (hostState, block);
    plugin.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}
