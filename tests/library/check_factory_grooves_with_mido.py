#!/usr/bin/env python3
"""Reads every factory groove with mido (not JUCE) and checks it against its family's row, then
checks that the generator in tools/ still reproduces the committed files byte for byte."""

import filecmp
import pathlib
import subprocess
import sys
import tempfile

import mido

# family: (numbers, ppqn, note, delay of the second sixteenth by number, or None where only the
# ends of the range are fixed)
FAMILIES = {
    "12BitClassic": (range(50, 68), 96, 36, None),
    "90sSampler": (range(50, 68), 96, 36, None),
    "AnalogDrumBox": ([50, 52, 54, 56, 58, 60, 62, 65, 67], 96, 36, None),
    "ClassicSeq": (range(1, 6), 96, 36, dict(zip(range(1, 6), [-1, 1, 3, 5, 7]))),
    "ModernSeq": (range(50, 60), 960, 29, {50: -4, 51: -4, 52: -4, 53: 7, 54: 16, 55: 16, 56: 26, 57: 26, 58: 36, 59: 36}),
    "NuclearDrumMachine": (range(1, 7), 96, 36, dict(zip(range(1, 7), [0, 1, 3, 5, 7, 9]))),
    "VintageSampler": ([50, 54, 58, 62, 67], 96, 36, {50: -1, 54: 1, 58: 3, 62: 5, 67: 7}),
}
RANGE_ENDS = {"12BitClassic": {50: 0, 53: 0, 67: 7}, "90sSampler": {50: 0, 53: 0, 66: 8, 67: 8},
              "AnalogDrumBox": {50: 0, 67: 8}}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def check_file(path, family, number, ppqn, note, expected_delay):
    midi = mido.MidiFile(str(path))
    name = path.stem
    check(midi.type == 0 and len(midi.tracks) == 1, f"{name}: not format 0 with one track")
    check(midi.ticks_per_beat == ppqn, f"{name}: PPQN {midi.ticks_per_beat}, expected {ppqn}")

    tick, events = 0, []
    for message in midi.tracks[0]:
        tick += message.time
        events.append((tick, message))

    head = [m for t, m in events if t == 0 and m.is_meta]
    check(head and head[0].type == "track_name" and head[0].name == name, f"{name}: track name missing")
    signatures = [m for m in head if m.type == "time_signature"]
    check(len(signatures) == 2 and all((m.numerator, m.denominator) == (4, 4) for m in signatures),
          f"{name}: expected 4/4 twice at tick 0")

    is_off = lambda m: m.type == "note_off" or (m.type == "note_on" and m.velocity == 0)
    on_indices = [i for i, (_, m) in enumerate(events) if m.type == "note_on" and m.velocity > 0]
    ons = [events[i] for i in on_indices]
    check(len(ons) == 64, f"{name}: {len(ons)} notes, expected 64")
    check(all(m.note == note and m.channel == 0 and m.velocity == 110 for _, m in ons),
          f"{name}: notes must be note {note}, channel 1, velocity 110")

    sixteenth = ppqn // 4
    for index, event_index in enumerate(on_indices):
        t, m = events[event_index]
        after = [x for _, x in events[event_index + 1:] if x.type in ("note_on", "note_off")]
        check(after and is_off(after[0]) and after[0].note == m.note, f"{name}: note {index} is not followed by its note-off")
        offset = t - index * sixteenth
        if index % 2 == 0:
            check(-5 <= offset <= 0, f"{name}: first sixteenth {index} is {offset} ticks off its grid line")
    check(events[-1][1].type == "end_of_track" and events[-1][0] <= 64 * sixteenth, f"{name}: ends past four bars")

    delays = {t - i * sixteenth for i, (t, _) in enumerate(ons) if i % 2 == 1}
    check(len(delays) == 1, f"{name}: second sixteenths are not delayed evenly")
    delay = delays.pop() if len(delays) == 1 else None
    if expected_delay is not None:
        check(delay == expected_delay, f"{name}: delay {delay}, expected {expected_delay}")
    return delay


def main():
    repo = pathlib.Path(sys.argv[1])
    folder = repo / "resources" / "factory_grooves"
    files = sorted(folder.glob("*.mid"))
    check(len(files) == 71, f"{len(files)} factory files, expected 71")

    for family, (numbers, ppqn, note, table) in FAMILIES.items():
        delays = []
        for number in numbers:
            path = folder / f"{family}{number}.mid"
            if not path.exists():
                failures.append(f"missing {path.name}")
                continue
            delays.append((number, check_file(path, family, number, ppqn, note, table and table[number])))
        for number, expected in RANGE_ENDS.get(family, {}).items():
            check(dict(delays).get(number) == expected, f"{family}{number}: delay {dict(delays).get(number)}, expected {expected}")
        values = [d for _, d in delays]
        check(values == sorted(values), f"{family}: delays must rise with the swing number")

    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run([sys.executable, str(repo / "tools" / "factory_grooves" / "generate_factory_grooves.py"), scratch],
                       check=True, stdout=subprocess.DEVNULL)
        for path in files:
            check(filecmp.cmp(path, pathlib.Path(scratch) / path.name, shallow=False),
                  f"{path.name} differs from what the generator writes")

    for failure in failures:
        print("FAIL:", failure)
    print(f"checked {len(files)} factory grooves, {len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
