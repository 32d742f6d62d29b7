#!/usr/bin/env python3
"""Reads Pulsekin's exported MIDI files with mido (not JUCE) and checks them against the groove
they were made from, computed here independently."""

import math
import struct
import subprocess
import sys
from pathlib import Path

import mido

TICKS_PER_QUARTER = 32767
TICKS_PER_BAR = 4 * TICKS_PER_QUARTER


def nearest(value):
    """Nearest whole tick, halves away from zero (Python's round() would go to even)."""
    return math.floor(value + 0.5)


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def read(path):
    midi = mido.MidiFile(str(path))
    assert midi.type == 1, f"{path.name}: format {midi.type}"
    assert midi.ticks_per_beat == TICKS_PER_QUARTER, midi.ticks_per_beat
    assert len(midi.tracks) == 1, len(midi.tracks)
    events, tick = [], 0
    for message in midi.tracks[0]:
        tick += message.time
        events.append((tick, message))
    assert events[-1][1].type == "end_of_track"
    return events


def check_header_and_pairs(events, total_ticks):
    first_types = [m.type for t, m in events if t == 0][:2]
    assert first_types == ["set_tempo", "time_signature"], first_types
    tempo = next(m for t, m in events if m.type == "set_tempo")
    assert tempo.tempo == 500000, tempo.tempo
    signature = next(m for t, m in events if m.type == "time_signature")
    assert (signature.numerator, signature.denominator) == (4, 4)
    assert (signature.clocks_per_click, signature.notated_32nd_notes_per_beat) == (24, 8), signature

    cc = [(t, m) for t, m in events if m.type == "control_change"]
    assert [(t, m.control, m.value, m.channel) for t, m in cc] == [(total_ticks, 123, 0, 0)], cc

    notes, open_note = [], None
    for tick, message in events:
        if message.type == "note_on" and message.velocity > 0:
            assert open_note is None, f"overlapping note at {tick}"
            assert message.note == 36 and message.channel == 0
            open_note = (tick, message.velocity)
        elif message.type == "note_off" or (message.type == "note_on" and message.velocity == 0):
            assert open_note is not None, f"note-off without note-on at {tick}"
            assert tick > open_note[0] and tick <= total_ticks
            notes.append((open_note[0], tick, open_note[1]))
            open_note = None
    assert open_note is None
    return notes


def expect_notes(actual, expected, name):
    assert len(actual) == len(expected), f"{name}: {len(actual)} notes, expected {len(expected)}"
    for got, want in zip(actual, expected):
        assert got == want, f"{name}: got {got}, expected {want}"


def default_groove():
    width = TICKS_PER_BAR / 16
    return [(nearest(p * width), nearest(p * width + 0.5 * width), 101) for p in range(64)]


def triplets_with_block():
    width = TICKS_PER_BAR / 24
    notes = []
    for p in range(96):
        if 8 <= p <= 11:
            continue
        timing = f32(0.02) if (p % 24) % 3 == 1 else 0.0
        on = (timing + p) * width
        velocity = 127 if p == 5 else 101
        notes.append((nearest(on), nearest(on + 0.5 * width), velocity))
    start, length = 8 * width, 4 * width
    for k in range(6):
        position = f32(k / 6)
        on = start + length * position
        following = f32((k + 1) / 6) if k < 5 else 1.0
        notes.append((nearest(on), nearest(on + (following - position) * length), int(f32(0.5) * 127)))
    return sorted(notes)


def blocks_beyond_the_bar():
    """One bar of the default groove; the block over steps 14..17 keeps only its four notes inside
    the bar, the last one ending a tick before the bar line; the block over 20..23 is left out."""
    width = TICKS_PER_BAR / 16
    notes = [(nearest(p * width), nearest(p * width + 0.5 * width), 101) for p in range(14)]
    for k in range(4):
        on = 14 * width + 4 * width * f32(k / 8)
        off = min(on + 0.5 * width, TICKS_PER_BAR - 1)
        notes.append((nearest(on), nearest(off), 101))
    return sorted(notes)


def main():
    writer, folder = sys.argv[1], Path(sys.argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    subprocess.run([writer, str(folder)], check=True, stdout=subprocess.DEVNULL)

    default_notes = check_header_and_pairs(read(folder / "default.mid"), 4 * TICKS_PER_BAR)
    expect_notes(default_notes, default_groove(), "default.mid")

    triplet_notes = check_header_and_pairs(read(folder / "triplets_block.mid"), 4 * TICKS_PER_BAR)
    expect_notes(sorted(triplet_notes), triplets_with_block(), "triplets_block.mid")

    beyond_notes = check_header_and_pairs(read(folder / "blocks_beyond_the_bar.mid"), TICKS_PER_BAR)
    expect_notes(sorted(beyond_notes), blocks_beyond_the_bar(), "blocks_beyond_the_bar.mid")

    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
