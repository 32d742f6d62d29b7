/*
 * Imports a MIDI file as a four-bar groove. It picks the track with the most sounding note-ons and
 * converts its tick times to samples at the given rate and tempo. Each sixteenth's notes are
 * averaged into that step's velocity and timing offset. Every note is also kept as a
 * high-resolution event, with a duration taken from its next note-off. Reading and measuring
 * happen before the lock is taken; only the rebuild of the template runs under it.
 */
#include "groove/GrooveTemplate.h"
#include "diagnostics/DiagnosticLog.h"
#include "groove/MidiFileReading.h"

#include <array>
#include <cmath>
#include <limits>

namespace
{
// Four bars of sixteenths.
constexpr int gridSteps = 64;


int toSampleCount (double samples) noexcept
{
    // Clamping to the int range keeps the cast defined for sample positions far into a long file.
    constexpr double largest = static_cast<double> (std::numeric_limits<int>::max());
    return static_cast<int> (juce::jlimit (-largest, largest, samples));
}

// For every event of the track, the index of the first later note-off of the same note number (any
// channel), or -1. One backward pass instead of a forward search per note, so a long track of
// unmatched note-ons cannot turn an import quadratic.
std::vector<int> nextNoteOffIndices (const juce::MidiMessageSequence& track)
{
    std::vector<int> result (static_cast<size_t> (track.getNumEvents()), -1);
    std::array<int, 128> nextOff;
    nextOff.fill (-1);

    // Walking backwards, nextOff holds, for each note number, the nearest later note-off seen so
    // far. result is written before nextOff is updated, so a note-off points to the note-off after
    // it, not to itself.
    for (int i = track.getNumEvents() - 1; i >= 0; --i)
    {
        const auto& message = track.getEventPointer (i)->message;
        if (message.isNoteOnOrOff())
        {
            // The mask keeps the index inside the 128 slots.
            const int note = message.getNoteNumber() & 0x7f;
            result[static_cast<size_t> (i)] = nextOff[static_cast<size_t> (note)];
            if (Pulsekin::isNoteOff (message))
                nextOff[static_cast<size_t> (note)] = i;
        }
    }
    return result;
}

int countNoteOns (const juce::MidiMessageSequence& track)
{
    int count = 0;
    for (const auto* holder : track)
        if (Pulsekin::isSoundingNoteOn (holder->message))
            ++count;
    return count;
}
} // namespace

bool GrooveTemplate::loadFromMidiFile (const juce::String& path, double sampleRate, double bpm)
{
    juce::MidiFile midiFile;
    if (const auto problem = Pulsekin::readGrooveMidiFile (Pulsekin::fileFromUserPath (path), midiFile); problem.isNotEmpty())
    {
        Pulsekin::logLine ("Failed to read MIDI file: " + path + " (" + problem + ")");
        return false;
    }
    return loadFromMidi (midiFile, sampleRate, bpm, path);
}

bool GrooveTemplate::loadFromMidi (const juce::MidiFile& midiFile, double sampleRate, double bpm, const juce::String& path)
{
    if (midiFile.getNumTracks() == 0)
    {
        Pulsekin::logLine ("MIDI file has no tracks: " + path);
        return false;
    }
    // Without a usable rate, tempo and tick length every note would land on an undefined step.
    if (! (sampleRate >= 8000.0 && sampleRate <= 1.0e6 && bpm > 0.0 && bpm <= 1000.0 && midiFile.getTimeFormat() > 0))
    {
        Pulsekin::logLine (juce::String::formatted ("Cannot measure MIDI file at %.1f Hz and %.1f BPM: ", sampleRate, bpm) + path);
        return false;
    }

    const double ppqn = midiFile.getTimeFormat();
    const double samplesPerBeat = sampleRate / (bpm / 60.0);
    const double samplesPerTick = samplesPerBeat / ppqn;
    const double samplesPer16th = samplesPerBeat * 0.25;

    int primaryTrack = -1;
    int mostNotes = 0;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        const int notes = countNoteOns (*midiFile.getTrack (t));
        // The strict comparison gives ties to the earlier track. A file without any sounding
        // note-on leaves primaryTrack at -1.
        if (notes > mostNotes)
        {
            mostNotes = notes;
            primaryTrack = t;
        }
    }
    if (primaryTrack < 0)
    {
        Pulsekin::logLine ("No note events found in MIDI file: " + path);
        return false;
    }

    const auto& track = *midiFile.getTrack (primaryTrack);
    const auto noteOffs = nextNoteOffIndices (track);

    struct StepNotes { double fractionSum = 0.0; double velocitySum = 0.0; int count = 0; };
    std::array<StepNotes, gridSteps> steps {};
    std::vector<HighResEvent> events;

    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& message = track.getEventPointer (i)->message;
        if (! Pulsekin::isSoundingNoteOn (message))
            continue;

        const double pos = message.getTimeStamp() * samplesPerTick;
        // This value is the bar number, at sixteen sixteenths per bar. A note at sixteenth 70
        // gives bar 4 and is skipped.
        if (static_cast<long long> (pos / samplesPer16th * 0.0625) > 3)
            continue; // starts after bar 4

        const double stepPosition = std::floor (pos / samplesPer16th);
        // Drops negative positions and anything at or past sixteenth 64.
        if (stepPosition < 0.0 || stepPosition >= gridSteps)
            continue;
        const int step = static_cast<int> (stepPosition);

        // The offset from the step's line as a fraction of a sixteenth. A note 30 samples into a
        // 120-sample sixteenth gives 0.25. The floor keeps it below 1, and the clamp caps it at
        // 0.99.
        const double fraction = juce::jlimit (-0.5, 0.99, (pos - step * samplesPer16th) / samplesPer16th);
        const float velocity = message.getFloatVelocity();
        auto& slot = steps[static_cast<size_t> (step)];
        slot.fractionSum += fraction;
        slot.velocitySum += velocity;
        ++slot.count;

        HighResEvent event;
        event.samplePosition = toSampleCount (pos);
        event.channel = message.getChannel();
        event.noteNumber = message.getNoteNumber();
        event.velocity = velocity;
        // Half a beat is the duration when no later note-off of that note exists.
        event.durationSamples = toSampleCount (samplesPerBeat * 0.5);
        event.gridOffsetSamples = static_cast<float> (pos - step * samplesPer16th);
        if (const int off = noteOffs[static_cast<size_t> (i)]; off >= 0)
        {
            const double offSamples = track.getEventPointer (off)->message.getTimeStamp() * samplesPerTick;
            // The end is floored to a whole sample, and the duration is never below one sample.
            event.durationSamples = std::max (1, toSampleCount (std::floor (offSamples)) - event.samplePosition);
        }
        events.push_back (event);
    }

    // Everything from here on changes the template, so it runs under the lock.
    const GrooveLock::ScopedLockType l (lock);
    resetForImport();
    highResEvents.clear();
    // The baselines are saved from the freshly reset and sized vectors, before the averaged steps
    // are written over them.
    setNumBars (4); // also sizes the step vectors to four bars
    saveUnmodulatedTimings();
    invalidate();

    for (int step = 0; step < gridSteps; ++step)
    {
        const auto& slot = steps[static_cast<size_t> (step)];
        if (slot.count == 0)
            continue;
        // Several notes in one sixteenth average out: velocities 0.6 and 0.8 give 0.7.
        setStepVelocity (step, static_cast<float> (slot.velocitySum / slot.count));
        setStepTiming (step, static_cast<float> (slot.fractionSum / slot.count));
    }

    highResEvents = std::move (events);
    // Records the rate that the events' sample positions were measured at.
    extractionSampleRate = sampleRate;
    return true;
}
