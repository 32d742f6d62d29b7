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
// 32767 is the largest resolution a standard MIDI file header can carry in its ticks-per-quarter
// field. The bar arithmetic below counts every event time in these ticks.
constexpr int ticksPerQuarter = 32767;

} // namespace

std::unique_ptr<juce::MidiFile> TactwrightAudioProcessor::createMidiFile() const
{
    // These defaults are the current tempo, the groove's own length (0 bars wanted) and note 36 on
    // channel 1, so no repetition or transposition happens.
    return createMidiFile (currentBPM.load(), 0, 36, 1);
}

std::unique_ptr<juce::MidiFile> TactwrightAudioProcessor::createMidiFile (double bpm, int barsWanted, int note, int channel) const
{
    auto* groove = getCurrentGroove();
    if (groove == nullptr || ! groove->isValid())
    {
        Pulsekin::logFormatted ("No valid groove template for MIDI export\n");
        return nullptr;
    }

    const int stepsPerBar = Pulsekin::stepsPerBarFor (groove->getTimingDivision());
    const int activeSteps = groove->getActiveStepCount();
    // This is a ceiling division clamped to 1..4 bars. With 16 steps per bar, 40 active steps give
    // (40+15)/16 = 3 bars, 0 gives 1 and 100 gives 4.
    const int bars = juce::jlimit (1, 4, (activeSteps + stepsPerBar - 1) / stepsPerBar);

    auto notes = groove->createMidiSequence (bars, stepsPerBar);
    if (notes == nullptr || notes->getNumEvents() == 0)
        return nullptr;

    // Other lengths repeat the pattern (or cut it) bar by bar; another note or channel moves the
    // groove's note 36 on channel 1 there.
    if (barsWanted > 0 && barsWanted != bars)
    {
        const double patternLength = bars * 4.0 * ticksPerQuarter;
        juce::MidiMessageSequence repeated;
        // Each copy is shifted by a whole pattern and everything is cut at the wanted end. For
        // bars 3 and barsWanted 8, copies start at bars 0, 3 and 6, and the third is cut at bar 8.
        // For barsWanted 2, the single copy is cut at bar 2.
        for (int copy = 0; copy * bars < barsWanted; ++copy)
            repeated.addSequence (*notes, copy * patternLength, 0.0, barsWanted * 4.0 * ticksPerQuarter);
        // The copied sequence is relinked so each note-on points at its own note-off again.
        repeated.updateMatchedPairs();
        *notes = repeated;
    }
    if (note != 36 || channel != 1)
        for (int i = 0; i < notes->getNumEvents(); ++i)
        {
            auto& message = notes->getEventPointer (i)->message;
            if (message.isNoteOnOrOff())
            {
                // Notes keep their distance from 36. For example, groove note 38 with note 40
                // becomes 42. Results are clamped to 0..127, and the channel is clamped to 1..16.
                message.setNoteNumber (juce::jlimit (0, 127, note + message.getNoteNumber() - 36));
                message.setChannel (juce::jlimit (1, 16, channel));
            }
        }

    // NaN, infinite, zero or negative tempos fall back to 120 BPM, which gives 500000 microseconds
    // per quarter.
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
    file->addTrack (Pulsekin::inTimeOrderWithNoteOffsFirst (track, true));
    return file;
}

bool TactwrightAudioProcessor::exportMidiToFile (const juce::File& file)
{
    try
    {
        // Exceptions from building or writing are logged below, and the method returns false
        // instead of passing them to the caller.
        const auto midi = createMidiFile();
        if (midi == nullptr)
            return false;

        if (! Pulsekin::writeMidiFileAtomically (*midi, file))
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

    // The file name carries a number from 0 to 9999, chosen afresh on each export.
    const int number = juce::Random::getSystemRandom().nextInt (10000);
    const auto target = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("Pulsekin_Export_" + juce::String (number) + ".mid");

    if (! Pulsekin::writeMidiFileAtomically (*midi, target))
    {
        Pulsekin::logFormatted ("ERROR: Could not create temp file output stream\n");
        return {};
    }
    // Callers get an empty string on any failure, including when there is no groove to export.
    return target.getFullPathName();
}
