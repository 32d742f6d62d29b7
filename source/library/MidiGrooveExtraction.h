#pragma once

#include "groove/GrooveTemplate.h"

// Lays the note-ons of every track of a MIDI file on a 16-steps-per-bar grid of 4 bars: each note
// snaps to the nearest sixteenth, giving that step its velocity and its distance from the grid line;
// steps without a note end silent. sampleRate and bpm are only reported; the mapping uses ticks.
// False, with the template untouched, when the file has no notes or is not timed in ticks.
bool extractTimingFromMidi (const juce::MidiFile& midiFile, GrooveTemplate& groove, double sampleRate, double bpm);
