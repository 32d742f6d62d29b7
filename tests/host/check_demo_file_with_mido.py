#!/usr/bin/env python3
"""Runs the main job's demo (the built VST3 bundle played for four bars at 120 BPM) and reads the
MIDI file it writes with mido (not JUCE): every note on its sixteenth, lasting 90 % of a step."""

import subprocess
import sys
from pathlib import Path

import mido

TICKS_PER_QUARTER = 960
TICKS_PER_SIXTEENTH = TICKS_PER_QUARTER // 4
NOTE_LENGTH = 216  # 5400 samples of 6000 per sixteenth at 120 BPM and 48 kHz


def main():
    demo, bundle, folder = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    folder.mkdir(parents=True, exist_ok=True)
    target = folder / "pulsekin-demo.mid"
    target.unlink(missing_ok=True)
    subprocess.run([demo, bundle, str(target)], check=True, stdout=subprocess.DEVNULL,
                   env={"PULSEKIN_PRESETS_ROOT": str(folder / "presets"), "HOME": str(folder)})

    midi = mido.MidiFile(str(target))
    assert midi.ticks_per_beat == TICKS_PER_QUARTER, midi.ticks_per_beat
    events, tick = [], 0
    for message in midi.tracks[0]:
        tick += message.time
        events.append((tick, message))

    signature = next(m for t, m in events if m.type == "time_signature")
    assert (signature.numerator, signature.denominator) == (4, 4)
    assert (signature.clocks_per_click, signature.notated_32nd_notes_per_beat) == (24, 8), signature
    assert next(m for t, m in events if m.type == "set_tempo").tempo == 500000

    ons = [t for t, m in events if m.type == "note_on" and m.velocity > 0]
    offs = [t for t, m in events if m.type == "note_off" or (m.type == "note_on" and m.velocity == 0)]
    assert ons == [k * TICKS_PER_SIXTEENTH for k in range(64)], ons[:8]
    assert offs == [t + NOTE_LENGTH for t in ons], offs[:8]
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
