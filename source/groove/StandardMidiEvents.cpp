/*
 * Rebuilds a MIDI sequence in an order suited to writing a file, and writes MIDI files through a
 * temporary file placed beside the target.
 */
#include "groove/StandardMidiEvents.h"

#include "groove/ExactComparison.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Pulsekin
{
juce::MidiMessageSequence inTimeOrderWithNoteOffsFirst (const juce::MidiMessageSequence& source, bool wholeTicks)
{
    std::vector<juce::MidiMessage> messages;
    for (int i = 0; i < source.getNumEvents(); ++i)
    {
        auto message = source.getEventPointer (i)->message;
        if (wholeTicks)
            message.setTimeStamp (std::round (message.getTimeStamp()));
        messages.push_back (message);
    }

    // Meta 0, note-off 1, other events 2, note-on 3; JUCE's isNoteOff counts a velocity-0 note-on
    // by default, so such an event ranks as a note-off.
    const auto rank = [] (const juce::MidiMessage& m) { return m.isMetaEvent() ? 0 : m.isNoteOff() ? 1 : m.isNoteOn() ? 3 : 2; };
    // stable_sort keeps the source order among events with equal time and rank.
    std::stable_sort (messages.begin(), messages.end(), [&rank] (const juce::MidiMessage& a, const juce::MidiMessage& b)
    {
        if (! exactlyEqual (a.getTimeStamp(), b.getTimeStamp()))
            return a.getTimeStamp() < b.getTimeStamp();
        return rank (a) < rank (b);
    });

    juce::MidiMessageSequence ordered;
    for (const auto& message : messages)
        ordered.addEvent (message);
    // Relinks note-ons to their note-offs after the reordering.
    ordered.updateMatchedPairs();
    return ordered;
}

bool writeMidiFileAtomically (const juce::MidiFile& midi, const juce::File& target, int format)
{
    if (target.isDirectory())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream stream (temporary.getFile(), 16384);
        if (! stream.openedOk() || ! midi.writeTo (stream, format))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace Pulsekin
