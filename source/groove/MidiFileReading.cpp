/*
 * Reads groove MIDI from a file or from bytes in memory into a juce::MidiFile, returning an empty
 * string on success or the reason for refusal. readGrooveMidiFile checks the file, then hands its
 * bytes to readGrooveMidiData, which checks the size again, so a file that grew past the limit
 * after the first check is still refused.
 */
#include "groove/MidiFileReading.h"

namespace Pulsekin
{
juce::String readGrooveMidiData (const void* data, size_t numBytes, juce::MidiFile& result)
{
    result.clear();
    if (data == nullptr || numBytes == 0)
        return "the file is empty";
    if (numBytes > static_cast<size_t> (maxGrooveMidiFileBytes))
        return "the file is too large to be a groove";

    juce::MemoryInputStream stream (data, numBytes, false);
    if (! result.readFrom (stream, false))
    {
        // Cleared again so a failed parse never leaves partial tracks in the result.
        result.clear();
        return "not a readable standard MIDI file";
    }

    // A positive format is ticks per quarter note; SMPTE timing is stored as a negative value.
    if (result.getTimeFormat() <= 0)
    {
        result.clear();
        return "the file is timed in SMPTE frames, not in ticks per quarter note";
    }

    return {};
}

juce::File fileFromUserPath (const juce::String& path)
{
    if (path.trim().isEmpty())
        return {};
    return juce::File::isAbsolutePath (path) ? juce::File (path)
                                             : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::String readGrooveMidiFile (const juce::File& file, juce::MidiFile& result)
{
    result.clear();
    if (! file.existsAsFile())
        return "the file does not exist";
    if (file.getSize() > maxGrooveMidiFileBytes)
        return "the file is too large to be a groove";

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return "the file cannot be read";

    // One byte past the limit is enough to notice a file that grew after the size check.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, static_cast<int> (maxGrooveMidiFileBytes + 1));

    return readGrooveMidiData (bytes.getData(), bytes.getSize(), result);
}
} // namespace Pulsekin
