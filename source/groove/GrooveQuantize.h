#pragma once

#include "groove/GrooveTemplate.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Pulsekin
{
// How far notes move, each 0-1, as a DAW's groove pool has them: quantise toward the groove's grid,
// then timing and velocity toward the groove.
struct GrooveAmounts
{
    double quantize = 1.0;
    double timing = 1.0;
    double velocity = 1.0;
};

// A grid of the groove (its steps per bar over 4/4 bars, the whole groove repeating) laid over a
// MIDI file in ticks: each note-on goes to its nearest grid line by `quantize`, then toward that
// line plus the groove step's timing offset by `timing`; its velocity moves toward the step's by
// `velocity`. A note keeps its length (its note-off moves with it) and stays within the file: it
// never starts before 0 nor ends after the file's last event. Every other event of every track is
// kept as it was. Empty when the file is not timed in ticks.
std::unique_ptr<juce::MidiFile> applyGrooveToMidiFile (const juce::MidiFile& source, const GrooveTemplate& groove,
                                                       const GrooveAmounts& amounts);

// Where one note-on goes: its new tick and velocity (1-127). The groove repeats every `loopSteps`
// steps (0: all of its steps), as playback repeats it over its active steps.
struct MovedNote
{
    double tick;
    int velocity;
};
// With `live` (the groove's lock held), the steps as they play under feel controls moved since the
// groove was baked.
MovedNote moveNoteTowardGroove (double tick, int velocity, double ticksPerStep, const GrooveTemplate& groove,
                                const GrooveAmounts& amounts, int loopSteps = 0, const GrooveTemplate::LiveFeel* live = nullptr);
} // namespace Pulsekin
