#pragma once

#include "hosting/HostTransport.h"

#include <memory>
#include <vector>

// Loads a VST3 bundle through JUCE's VST3 hosting and prepares it with stereo buses.
std::unique_ptr<juce::AudioPluginInstance> loadVst3Plugin (const juce::File& bundle, double sampleRate,
                                                           int blockSize, juce::String& error);

// The plug-in's own state block inside the hosting layer's VST3 state, and back.
juce::MemoryBlock hostedComponentState (juce::AudioPluginInstance& plugin);
void setHostedComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& component);

struct HostedMidiEvent
{
    juce::int64 sample = 0; // since playback started
    int blockIndex = 0;
    int offsetInBlock = 0;
    juce::MidiMessage message;
};

// Runs the plug-in for `numBlocks` blocks, feeding `incoming` into every block's MIDI buffer,
// and collects what it emits with absolute sample times.
std::vector<HostedMidiEvent> playBlocks (juce::AudioProcessor& plugin, HostTransport& transport, int numBlocks,
                                         int blockSize, const juce::MidiBuffer& incoming = {});

// Writes emitted events to a standard MIDI file (960 ticks per quarter) at the given tempo.
bool writeEventsAsMidiFile (const std::vector<HostedMidiEvent>& events, double sampleRate, double bpm,
                            const juce::File& target);
