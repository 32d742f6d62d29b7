#!/usr/bin/env python3
"""Runs the built pulsekin-groove program and checks what it writes with mido (not JUCE)."""

import json
import math
import os
import random
import struct
import subprocess
import sys
import wave
from pathlib import Path

import mido

CLI = Path(sys.argv[1])
WORK = Path(sys.argv[2])
PRESETS = WORK / "presets"


def run(*args, expect=0):
    env = dict(os.environ, PULSEKIN_PRESETS_ROOT=str(PRESETS))
    result = subprocess.run([str(CLI), *map(str, args)], capture_output=True, text=True, env=env, timeout=300)
    if expect is not None:
        ok = result.returncode == expect if expect >= 0 else result.returncode != 0
        assert ok, f"{args}: exit {result.returncode}\n{result.stdout}\n{result.stderr}"
    return result


# --- fixtures -------------------------------------------------------------------------------------

def sixteenth_midi(path, late_every=4, late_ticks=40):
    """64 sixteenths at 480 ppq; every fourth one (from the third) late by late_ticks."""
    midi = mido.MidiFile(ticks_per_beat=480)
    track = mido.MidiTrack()
    midi.tracks.append(track)
    events = []
    for step in range(64):
        tick = step * 120 + (late_ticks if step % late_every == 2 else 0)
        events += [(tick, "note_on", 90), (tick + 60, "note_off", 0)]
    events.sort(key=lambda e: (e[0], e[1] == "note_on"))
    now = 0
    for tick, kind, velocity in events:
        track.append(mido.Message(kind, note=36, velocity=velocity, channel=9, time=tick - now))
        now = tick
    midi.save(str(path))


def drum_loop_wav(path, rate=44100, bpm=120.0, bars=4):
    """Decaying noise hits on every sixteenth, 16-bit mono."""
    random.seed(1)
    step = rate * 60.0 / bpm / 4.0
    samples = [0.0] * int(bars * 16 * step + rate // 10)
    for hit in range(bars * 16):
        start = int(hit * step)
        amplitude = 0.9 if hit % 4 == 0 else 0.5
        for n in range(int(0.03 * rate)):
            samples[start + n] += amplitude * math.exp(-5.0 * n / (0.03 * rate)) * random.uniform(-1.0, 1.0)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples))


def multitrack_midi(path):
    """Tempo change, time signature, controllers, pitch bend, overlapping notes on two tracks."""
    midi = mido.MidiFile(ticks_per_beat=480)
    conductor = mido.MidiTrack()
    conductor.append(mido.MetaMessage("track_name", name="Conductor", time=0))
    conductor.append(mido.MetaMessage("set_tempo", tempo=500000, time=0))
    conductor.append(mido.MetaMessage("time_signature", numerator=4, denominator=4, time=0))
    conductor.append(mido.MetaMessage("set_tempo", tempo=666667, time=1920))
    midi.tracks.append(conductor)

    notes = [  # (on tick, length, note, velocity, channel)
        (10, 100, 36, 100, 9), (125, 100, 38, 70, 9), (250, 300, 42, 80, 9), (355, 90, 36, 110, 9),
        (480, 200, 60, 64, 0), (600, 200, 64, 64, 0), (700, 60, 60, 90, 0), (1000, 240, 67, 50, 0),
    ]
    events = []
    for on, length, note, velocity, channel in notes:
        events.append((on, 1, mido.Message("note_on", note=note, velocity=velocity, channel=channel)))
        events.append((on + length, 0, mido.Message("note_off", note=note, velocity=0, channel=channel)))
    events.append((0, 0, mido.Message("control_change", control=7, value=100, channel=0)))
    events.append((300, 0, mido.Message("control_change", control=64, value=127, channel=0)))
    events.append((900, 0, mido.Message("pitchwheel", pitch=2000, channel=0)))
    events.append((1300, 0, mido.Message("control_change", control=64, value=0, channel=0)))
    events.sort(key=lambda e: (e[0], e[1]))
    track = mido.MidiTrack()
    track.append(mido.MetaMessage("track_name", name="Drums and keys", time=0))
    now = 0
    for tick, _, message in events:
        track.append(message.copy(time=tick - now))
        now = tick
    midi.tracks.append(track)
    midi.save(str(path))
    return notes


def absolute(track):
    now = 0
    for message in track:
        now += message.time
        yield now, message


def pairs(track):
    """Note-ons with their own note-offs, first-in first-out per channel and note."""
    open_notes, result = {}, []
    for tick, message in absolute(track):
        if message.type == "note_on" and message.velocity > 0:
            open_notes.setdefault((message.channel, message.note), []).append((tick, message.velocity))
        elif message.type in ("note_off", "note_on"):
            on, velocity = open_notes[(message.channel, message.note)].pop(0)
            result.append((on, tick, message.note, message.channel, velocity))
    assert all(not waiting for waiting in open_notes.values()), "a note is never ended"
    return sorted(result)


def other_events(midi):
    return [[(tick, str(message.copy(time=0))) for tick, message in absolute(track)
             if message.type not in ("note_on", "note_off", "end_of_track")] for track in midi.tracks]


# --- list -----------------------------------------------------------------------------------------

def check_list():
    entries = json.loads(run("list", "--json").stdout)
    names = {entry["name"] for entry in entries}
    assert {"Straight", "Swing67"} <= names, names
    assert all(set(entry) == {"name", "category", "division", "steps", "author"} for entry in entries)
    straight = next(entry for entry in entries if entry["name"] == "Straight")
    assert straight["steps"] == 64 and straight["division"] == "1/16 Notes" and straight["author"] == "Pulsekin", straight
    hybrid = json.loads(run("list", "--json", "--category", straight["category"]).stdout)
    assert hybrid and all(entry["category"] == straight["category"] for entry in hybrid)
    run("list", "--category", "No Such Category", expect=1)
    assert "NAME" in run("list").stdout


# --- extract --------------------------------------------------------------------------------------

def check_extract():
    loops = WORK / "loops"
    (loops / "deeper").mkdir(parents=True, exist_ok=True)
    sixteenth_midi(loops / "Good Beat.mid")
    drum_loop_wav(loops / "deeper" / "Loop.wav")
    (loops / "Damaged.mid").write_bytes(b"MThd\x00\x00\x00\x06\x00\x01\x00\x05\x01\xe0MTrk\xff\xff\xff\xff")
    (loops / "notes.txt").write_text("not a groove")

    result = run("extract", loops, "--json", "--dry-run", expect=1)
    assert not (PRESETS / "User").exists(), "a dry run wrote presets"

    result = run("extract", loops, "--json", expect=1)  # the damaged file fails the batch
    rows = {Path(row["file"]).name: row for row in json.loads(result.stdout)}
    assert set(rows) == {"Good Beat.mid", "Loop.wav", "Damaged.mid", "notes.txt"}, rows
    good, loop = rows["Good Beat.mid"], rows["Loop.wav"]
    assert good["ok"] and good["stepsFound"] == 64 and good["division"] == "1/16 Notes", good
    assert loop["ok"] and loop["stepsFound"] == 64, loop
    assert not rows["Damaged.mid"]["ok"] and rows["Damaged.mid"]["result"].startswith("failed"), rows["Damaged.mid"]
    assert rows["notes.txt"]["skipped"], rows["notes.txt"]
    assert (PRESETS / "User" / "Imported" / "Good_Beat.groove").is_file()
    assert (PRESETS / "User" / "Imported" / "Loop.groove").is_file()
    assert not list(PRESETS.rglob("Damaged*")), "a preset for the damaged file"

    # The extracted timing: every fourth step a third of a step late.
    import xml.etree.ElementTree as ET
    steps = ET.parse(PRESETS / "User" / "Imported" / "Good_Beat.groove").getroot().iter("Step")
    timings = {int(s.get("index")): float(s.get("timing", 0)) for s in steps}
    assert abs(timings[2] - 40 / 120) < 0.01 and abs(timings[3]) < 0.01, (timings[2], timings[3])

    # A plain line per file when not on a terminal, then the table.
    out = run("extract", loops / "Good Beat.mid", "--out", WORK / "elsewhere", "--category", "Loops")
    assert "[1/1] Good Beat.mid" in out.stderr and "CONFIDENCE" in out.stdout, out
    assert (WORK / "elsewhere" / "Good_Beat.groove").is_file()

    listed = json.loads(run("list", "--json").stdout)
    assert any(entry["name"] in ("Good Beat", "Good_Beat") and entry["author"] == "User" for entry in listed), "the new preset is not listed"


# --- apply ----------------------------------------------------------------------------------------

def expected_tick(tick, amount, ticks_per_step=120.0, offset_of_odd_steps=40.0):
    line = round(tick / ticks_per_step)
    grid = line * ticks_per_step
    grooved = grid + (offset_of_odd_steps if line % 2 == 1 else 0.0)
    quantised = tick + (grid - tick) * amount
    return quantised + (grooved - quantised) * amount


def check_apply():
    source = WORK / "song.mid"
    notes = multitrack_midi(source)
    original = mido.MidiFile(str(source))
    file_end = max(sum(m.time for m in track) for track in original.tracks)
    swing = next(e for e in json.loads(run("list", "--json").stdout) if e["name"] == "Swing67")
    assert swing["division"] == "1/16 Notes"

    for percent in (0, 50, 100):
        out = WORK / f"song-{percent}.mid"
        run("apply", "--groove", "Swing67", "--timing", percent, "--velocity", percent, "--quantize", percent, source, "-o", out)
        grooved = mido.MidiFile(str(out))
        assert grooved.ticks_per_beat == 480 and len(grooved.tracks) == len(original.tracks)
        assert other_events(grooved) == other_events(original), f"{percent}%: non-note events changed"

        moved = pairs(grooved.tracks[1])
        before = pairs(original.tracks[1])
        assert len(moved) == len(before)
        by_note = {}
        for on, off, note, channel, velocity in moved:
            by_note.setdefault((note, channel), []).append((on, off, velocity))
        for on, length, note, velocity, channel in notes:
            expected_on = min(max(0, round(expected_tick(on, percent / 100.0))), file_end - length)
            target_velocity = 0.8 * 127
            expected_velocity = max(1, min(127, round(velocity + (target_velocity - velocity) * percent / 100.0)))
            candidates = by_note[(note, channel)]
            match = min(candidates, key=lambda c: abs(c[0] - expected_on))
            assert abs(match[0] - expected_on) <= 1, f"{percent}%: note {note} at {on} went to {match[0]}, expected {expected_on}"
            assert match[1] - match[0] == length, f"{percent}%: note {note} changed length"
            assert abs(match[2] - expected_velocity) <= 1, f"{percent}%: velocity {match[2]}, expected {expected_velocity}"
            assert 0 <= match[0] and match[1] <= file_end, f"{percent}%: note {note} leaves the file"
            candidates.remove(match)

    # Several files into a folder; an input is never overwritten without --in-place.
    run("apply", "--groove", "Swing67", source, WORK / "song-0.mid", "--out-dir", WORK / "batch")
    assert (WORK / "batch" / "song.mid").is_file() and (WORK / "batch" / "song-0.mid").is_file()
    before = source.read_bytes()
    result = run("apply", "--groove", "Swing67", source, "-o", source, expect=1)
    assert "in-place" in result.stderr and source.read_bytes() == before
    run("apply", "--groove", "Swing67", "--quantize", 100, "--timing", 0, "--velocity", 0, source, "--in-place")
    assert pairs(mido.MidiFile(str(source)).tracks[1])[0][0] == 0  # tick 10 quantised onto the grid


# --- render ---------------------------------------------------------------------------------------

def check_render():
    out = WORK / "render.mid"
    run("render", "Swing67", "-o", out)
    midi = mido.MidiFile(str(out))
    ons = [(tick, m) for tick, m in absolute(midi.tracks[0]) if m.type == "note_on" and m.velocity > 0]
    assert len(ons) == 64 and all(m.note == 36 and m.channel == 0 for _, m in ons)
    step = midi.ticks_per_beat / 4
    assert abs(ons[0][0]) < 1 and abs(ons[1][0] - step * (1 + 1 / 3)) < 2, (ons[0][0], ons[1][0], step)

    run("render", "Swing67", "--bars", 8, "--note", 38, "--channel", 10, "--bpm", 96, "-o", out)
    midi = mido.MidiFile(str(out))
    ons = [m for _, m in absolute(midi.tracks[0]) if m.type == "note_on" and m.velocity > 0]
    assert len(ons) == 128 and all(m.note == 38 and m.channel == 9 for m in ons)
    tempos = [m.tempo for _, m in absolute(midi.tracks[0]) if m.type == "set_tempo"]
    assert tempos == [625000], tempos


# --- errors and help ------------------------------------------------------------------------------

def check_errors_and_help():
    for command in ("list", "extract", "apply", "render"):
        text = run(command, "--help").stdout
        assert "Usage" in text and command in text, command
    assert "unknown groove" in run("render", "Nope", "-o", WORK / "x.mid", expect=-1).stderr
    assert "unknown groove" in run("apply", "--groove", "Nope", WORK / "song.mid", "-o", WORK / "x.mid", expect=-1).stderr
    run("apply", "--groove", "Swing67", "--timing", 150, WORK / "song.mid", "-o", WORK / "x.mid", expect=-1)
    run("render", "Swing67", "--channel", 17, "-o", WORK / "x.mid", expect=-1)
    missing = run("apply", "--groove", "Swing67", WORK / "missing.mid", "-o", WORK / "x.mid", expect=1)
    assert "missing.mid" in missing.stderr and not (WORK / "x.mid").exists(), missing.stderr


if __name__ == "__main__":
    import shutil
    shutil.rmtree(WORK, ignore_errors=True)  # every run starts from nothing
    WORK.mkdir(parents=True)
    for name in ("check_list", "check_extract", "check_apply", "check_render", "check_errors_and_help"):
        globals()[name]()
        print(f"{name}: ok")
