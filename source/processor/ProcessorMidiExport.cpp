// The live groove as a standard MIDI file. Files are written to a temporary sibling and moved into
// place, so a failed write never leaves a half-written or mixed file behind.

#include "diagnostics/DiagnosticLog.h"
#include "groove/ExactComparison.h"
#include "processor/TactwrightAudioProcessor.h"

#include "groove/StandardMidiEvents.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int ticksPerQuarter = 32767;

// Ticks become whole numbers here, as the file stores them. Where a note ends on the tick the next
// one starts, the note-off must come first: real-valued ticks a hair apart can otherwise round to
// one tick in the wrong order, and readers would pair the new note-on with the old note-off.
juce::MidiMessageSequence onWholeTicksWithNoteOffsFirst (const juce::MidiMessageSequence& source)
{
    std::vector<juce::MidiMessage> messages;
    for (int i = 0; i < source.getNumEvents(); ++i)
    {
        auto message = source.getEventPointer (i)->message;
        message.setTimeStamp (std::round (message.getTimeStamp()));
        messages.push_back (message);
    }

    const auto rank = [] (const juce::MidiMessage& m) { return m.isMetaEvent() ? 0 : m.isNoteOff() ? 1 : m.isNoteOn() ? 3 : 2; };
    std::stable_sort (messages.begin(), messages.end(), [&rank] (const juce::MidiMessage& a, const juce::MidiMessage& b)
    {
        if (! Pulsekin::exactlyEqual (a.getTimeStamp(), b.getTimeStamp()))
            return a.getTimeStamp() < b.getTimeStamp();
        return rank (a) < rank (b);
    });

    juce::MidiMessageSequence ordered;
    for (const auto& message : messages)
        ordered.addEvent (message);
    ordered.updateMatchedPairs();
    return ordered;
}

bool writeMidiFileAtomically (const juce::MidiFile& midi, const juce::File& target)
{
    if (target.isDirectory()) // never replace a folder, even an empty one, with an export
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream stream (temporary.getFile(), 16384);
        if (! stream.openedOk())
            return false;
        if (! midi.writeTo (stream, 1))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

std::unique_ptr<juce::MidiFile> TactwrightAudioProcessor::createMidiFile() const
{
    auto* groove = getCurrentGroove();
    if (groove == nullptr || ! groove->isValid())
    {
        Pulsekin::logFormatted ("No valid groove template for MIDI export\n");
        return nullptr;
    }

    const int stepsPerBar = Pulsekin::stepsPerBarFor (groove->getTimingDivision());
    const int activeSteps = groove->getActiveStepCount();
    const int bars = juce::jlimit (1, 4, (activeSteps + stepsPerBar - 1) / stepsPerBar);

    auto notes = groove->createMidiSequence (bars, stepsPerBar);
    if (notes == nullptr || notes->getNumEvents() == 0)
        return nullptr;

    const double bpm = currentBPM.load();
    const double tempo = std::isfinite (bpm) && bpm > 0.0 ? bpm : 120.0;
    const auto microsecondsPerQuarter = static_cast<int> (60000000.0 / tempo);

    // Tempo and time signature go first so they precede any note at tick 0.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarter), 0.0);
    const auto timeSignature = Pulsekin::standardTimeSignatureMetaEvent();
    track.addEvent (timeSignature, 0.0);
    track.addSequence (*notes, 0.0);

    auto file = std::make_unique<juce::MidiFile>();
    file->setTicksPerQuarterNote (ticksPerQuarter);
    file->addTrack (onWholeTicksWithNoteOffsFirst (track));
    return file;
}

bool TactwrightAudioProcessor::exportMidiToFile (const juce::File& file)
{
    try
    {
        const auto midi = createMidiFile();
        if (midi == nullptr)
            return false;

        if (! writeMidiFileAtomically (*midi, file))
        {
            Pulsekin::logFormatted ("ERROR: Could not create output stream for file: %s\n", file.getFullPathName().toRawUTF8());
            return false;
        }

        Pulsekin::logFormatted (" MIDI exported to: %s\n", file.getFullPathName().toRawUTF8());
        return true;
    }
    catch (const std::exception& e)
    {
        Pulsekin::logFormatted ("EXCEPTION in exportMidiToFile: %s\n", e.what());
    }
    catch (...)
    {
        Pulsekin::logFormatted ("UNKNOWN EXCEPTION in exportMidiToFile\n");
    }
    return false;
}

juce::String TactwrightAudioProcessor::exportMidiToTempFile()
{
    const auto midi = createMidiFile();
    if (midi == nullptr)
        return {};

    const int number = juce::Random::getSystemRandom().nextInt (10000);
    const auto target = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("Pulsekin_Export_" + juce::String (number) + ".mid");

    if (! writeMidiFileAtomically (*midi, target))
    {
        Pulsekin::logFormatted ("ERROR: Could not create temp file output stream\n");
        return {};
    }
    return target.getFullPathName();
}
