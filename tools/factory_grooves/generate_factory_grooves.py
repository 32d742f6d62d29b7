#!/usr/bin/env python3
"""Writes the 71 factory grooves as standard MIDI files.

The committed .mid files under resources/factory_grooves are the source of truth; this program
records how they were made and can re-create them byte for byte:

    python3 tools/factory_grooves/generate_factory_grooves.py resources/factory_grooves

Every file: format 0, one track; at tick 0 the track name, then a 4/4 time signature twice; then
64 sixteenth notes over four bars on channel 1 at velocity 110, each note-on followed by its
note-off; the end of the track on the four-bar line. The second sixteenth of every pair is delayed
by the family's swing amount in ticks (negative = early).
"""

import math
import pathlib
import sys

VELOCITY = 110
STEPS = 64


def round_half_up(x):
    return int(math.floor(x + 0.5))


def twelve_bit_delay(n):          # 0 at 50-53, rising to 7 at 67
    return max(0, math.ceil((n - 53) / 2))


def sampler_delay(n):             # 0 at 50-53, rising to 8 at 66-67
    return min(8, max(0, round_half_up((n - 53) * 8 / 13)))


def drum_box_delay(n):            # 0 at 50, rising to 8 at 67
    return round_half_up((n - 50) * 8 / 17)


MODERN_SEQ_DELAYS = {50: -4, 51: -4, 52: -4, 53: 7, 54: 16, 55: 16, 56: 26, 57: 26, 58: 36, 59: 36}

# family, numbers, ppqn, note, note lengths (first, second sixteenth of a pair), delay(number),
# how early the first sixteenth of a pair sits at each position within the bar (ticks)
FAMILIES = [
    ("12BitClassic", range(50, 68), 96, 36, (6, 6), twelve_bit_delay, {}),
    ("90sSampler", range(50, 68), 96, 36, (12, 13), sampler_delay, {}),
    ("AnalogDrumBox", [50, 52, 54, 56, 58, 60, 62, 65, 67], 96, 36, (6, 6), drum_box_delay, {}),
    ("ClassicSeq", range(1, 6), 96, 36, (6, 6), lambda n: [-1, 1, 3, 5, 7][n - 1], {}),
    # A modern sequencer's humanised grid: the "and" of each beat leans a few ticks ahead.
    ("ModernSeq", range(50, 60), 960, 29, (48, 48), MODERN_SEQ_DELAYS.__getitem__, {2: 2, 10: 5}),
    ("NuclearDrumMachine", range(1, 7), 96, 36, (6, 6), lambda n: [0, 1, 3, 5, 7, 9][n - 1], {}),
    # An old sampler's slightly hurried backbeat: beats 2 and 4 land one tick early.
    ("VintageSampler", [50, 54, 58, 62, 67], 96, 36, (6, 6), lambda n: {50: -1, 54: 1, 58: 3, 62: 5, 67: 7}[n], {4: 1, 12: 1}),
]


def variable_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def track_bytes(name, ppqn, note, lengths, delay, early_firsts):
    ticks_per_step = ppqn // 4
    events = []  # (tick, order, bytes); order keeps note-offs before note-ons at one tick
    events.append((0, 0, b"\xFF\x03" + variable_length(len(name)) + name.encode("ascii")))
    for _ in range(2):
        events.append((0, 0, b"\xFF\x58\x04\x04\x02\x24\x08"))

    for step in range(STEPS):
        grid = step * ticks_per_step
        if step % 2 == 1:
            tick, length = grid + delay, lengths[1]
        else:
            tick, length = grid - early_firsts.get(step % 16, 0), lengths[0]
        tick = max(0, tick)
        events.append((tick, 2, bytes([0x90, note, VELOCITY])))
        events.append((tick + length, 1, bytes([0x80, note, 0x40])))

    end = STEPS * ticks_per_step
    events.sort(key=lambda e: (e[0], e[1]))
    assert events[-1][0] < end
    events.append((end, 3, b"\xFF\x2F\x00"))

    data, now = bytearray(), 0
    for tick, _, payload in events:
        data += variable_length(tick - now) + payload
        now = tick
    return bytes(data)


def midi_file(name, ppqn, note, lengths, delay, early_firsts):
    track = track_bytes(name, ppqn, note, lengths, delay, early_firsts)
    header = b"MThd" + (6).to_bytes(4, "big") + (0).to_bytes(2, "big") + (1).to_bytes(2, "big") + ppqn.to_bytes(2, "big")
    return header + b"MTrk" + len(track).to_bytes(4, "big") + track


def main():
    target = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "resources/factory_grooves")
    target.mkdir(parents=True, exist_ok=True)
    count = 0
    for family, numbers, ppqn, note, lengths, delay_of, early_firsts in FAMILIES:
        for n in numbers:
            name = f"{family}{n}"
            (target / f"{name}.mid").write_bytes(midi_file(name, ppqn, note, lengths, delay_of(n), early_firsts))
            count += 1
    print(f"wrote {count} factory grooves to {target}")


if __name__ == "__main__":
    main()
