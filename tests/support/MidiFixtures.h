#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

struct FixtureNote
{
    int tick = 0;
    int velocity = 100;
    int note = 36;
    int channel = 1;
    int lengthTicks = 6;
};

using FixtureTrack = std::vector<FixtureNote>;

// A format-1 MIDI file (JUCE's writer) with one track per list.
juce::MemoryBlock makeMidiFileBytes (int ppqn, const std::vector<FixtureTrack>& tracks);
juce::File writeMidiFile (const juce::File& file, int ppqn, const std::vector<FixtureTrack>& tracks);
juce::File writeBytes (const juce::File& file, const void* data, size_t size);

// 64 sixteenth notes over four bars.
FixtureTrack sixteenthNotes (int ppqn, int velocity = 100);
