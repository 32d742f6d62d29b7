/*
 * Builds MIDI file fixtures in memory and on disk. Each FixtureTrack becomes one sorted track of
 * note-on and note-off pairs, and JUCE's writer serialises the file. writeMidiFile then passes
 * those bytes to writeBytes.
 */
#include "MidiFixtures.h"

juce::MemoryBlock makeMidiFileBytes (int ppqn, const std::vector<FixtureTrack>& tracks)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ppqn);
    for (const auto& notes : tracks)
    {
        juce::MidiMessageSequence sequence;
        for (const auto& n : notes)
        {
            sequence.addEvent (juce::MidiMessage::noteOn (n.channel, n.note, static_cast<juce::uint8> (n.velocity)), n.tick);
            // The note-off lands lengthTicks after its note-on, so with the default length of 6 a
            // note at tick 0 ends at tick 6; sort() then orders each track's events by tick.
            sequence.addEvent (juce::MidiMessage::noteOff (n.channel, n.note), n.tick + n.lengthTicks);
        }
        sequence.sort();
        file.addTrack (sequence);
    }
    juce::MemoryOutputStream out;
    file.writeTo (out);
    return out.getMemoryBlock();
}

juce::File writeBytes (const juce::File& file, const void* data, size_t size)
{
    file.deleteFile();
    file.replaceWithData (data, size);
    return file;
}

juce::File writeMidiFile (const juce::File& file, int ppqn, const std::vector<FixtureTrack>& tracks)
{
    const auto bytes = makeMidiFileBytes (ppqn, tracks);
    return writeBytes (file, bytes.getData(), bytes.getSize());
}

FixtureTrack sixteenthNotes (int ppqn, int velocity)
{
    FixtureTrack notes;
    for (int i = 0; i < 64; ++i)
        notes.push_back ({ i * ppqn / 4, velocity });
    return notes;
}
