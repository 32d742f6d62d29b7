#!/usr/bin/env python3
"""Groove the input in a real DAW: Ardour 7 (headless, Dummy backend, 120 BPM, 48 kHz) plays a MIDI
region of straight sixteenths (note 42, 0.125 beats long, two bars) through the built VST3 on its
track; the session's Pulsekin state holds a swing groove (every offbeat sixteenth 0.3 of a step
late), and the mode and amounts are set through the host parameters (Groove the input, Quantize
and Timing 100 %, Velocity 0 %). The track's MIDI output is recorded on a second track. Ardour
compensates the latency Pulsekin reports, so every recorded note must sit at its grooved position
(on-beat sixteenths as they were, offbeats 0.075 beats late), all shifted alike by what Ardour's
compensation does to a recording of another track, with every length kept.

Usage: check_groove_input_in_ardour.py <VST3 bundle> <LV2 bundle> <scratch folder>
"""

import base64
import os
import re
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_recorded_in_ardour import finish, prepare  # noqa: E402

BUFFER_SIZES = (256, 1024)
SECONDS = 4.5
OFFBEAT_TIMING = 0.3
TOLERANCE = 0.005  # beats: 5 ms at 120 BPM

here = os.path.dirname(os.path.abspath(__file__))


def run(env, phase, session, buffer_size):
    run_env = dict(env)
    run_env.update({"PULSEKIN_ARDOUR_PHASE": phase, "PULSEKIN_ARDOUR_BUFFER": str(buffer_size),
                    "PULSEKIN_ARDOUR_SESSION": session, "PULSEKIN_ARDOUR_SECONDS": str(SECONDS)})
    result = subprocess.run(["ardour7-lua", os.path.join(here, "groove_input_in_ardour.lua")], env=run_env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=180)
    return result.stdout


def give_swing(session_file):
    """The saved Pulsekin state (JUCE's binary XML inside Ardour's VST3 preset chunk) gets a swing."""
    with open(session_file) as f:
        text = f.read()
    match = re.search(r"<chunk>([^<]*)</chunk>", text)
    if match is None:
        raise SystemExit("no VST3 state in the session")
    chunk = base64.b64decode(match.group(1))
    assert chunk[:4] == b"VST3" and chunk[48:52] == b"VC2!", "unexpected preset chunk"
    list_offset = struct.unpack("<q", chunk[40:48])[0]
    xml_size = struct.unpack("<I", chunk[52:56])[0]
    xml = chunk[56:56 + xml_size].rstrip(b"\0").decode("utf-8")
    rest = chunk[56 + xml_size:list_offset]
    for step in range(1, 64, 2):
        xml = re.sub(r'stepTiming_%d="[^"]*"' % step, 'stepTiming_%d="%s"' % (step, OFFBEAT_TIMING), xml)
    xml = re.sub(r'hasCustomGroove="[^"]*"', 'hasCustomGroove="1"', xml)
    data = xml.encode("utf-8") + b"\0"
    component = b"VC2!" + struct.pack("<I", len(data)) + data + rest
    new_list = b"List" + struct.pack("<i", 1) + b"Comp" + struct.pack("<qq", 48, len(component))
    chunk = chunk[:40] + struct.pack("<q", 48 + len(component)) + component + new_list
    text = text[:match.start(1)] + base64.b64encode(chunk).decode("ascii") + text[match.end(1):]
    with open(session_file, "w") as f:
        f.write(text)


def check(output, what):
    notes = []
    latency = None
    for line in output.splitlines():
        if line.startswith("NOTE "):
            _, pitch, start, length, velocity = line.split()
            notes.append((int(pitch), float(start), float(length), int(velocity)))
        elif line.startswith("LATENCY "):
            latency = int(line.split()[1])
    if not any(line.startswith("NOTES ") for line in output.splitlines()):
        print(output)
        return ["the Ardour session did not finish"]
    notes.sort(key=lambda n: n[1])
    problems = []
    if latency != 6000:
        problems.append("reported latency %s, expected 6000 samples (a sixteenth at 120 BPM)" % latency)
    played = int(SECONDS * 2 / 0.25)  # sixteenths within the time played
    if len(notes) < min(32, played) - 3:
        problems.append("%d notes recorded" % len(notes))
    # Where the recording sits relative to the grooved positions: Ardour 7.3 lines the source
    # track's output up with the timeline by the reported latency and then aligns the recording
    # track's capture by that latency once more, so the recording lands one look-ahead early
    # (-0.25 beats); a host that compensates once would record it in place (0).
    def grooved(start):
        step = round(start / 0.25)
        candidates = [(abs(start - (k * 0.25 + (OFFBEAT_TIMING * 0.25 if k % 2 else 0.0))), k)
                      for k in (step - 1, step, step + 1)]
        return min(candidates)
    shift = None
    for candidate in (0.0, -0.25):
        if notes and all(grooved(n[1] - candidate)[0] <= TOLERANCE for n in notes):
            shift = candidate
            break
    largest = max((grooved(n[1] - (shift or 0.0))[0] for n in notes), default=0.0)
    if shift is None:
        problems.append("the notes are not at the grooved positions: " + ", ".join("%.4f" % n[1] for n in notes[:8]))
    for pitch, start, length, velocity in notes:
        if pitch != 42 or velocity != 100:
            problems.append("note at %.4f: pitch %d velocity %d" % (start, pitch, velocity))
        if abs(length - 0.125) > TOLERANCE:
            problems.append("note at %.4f lasts %.4f beats" % (start, length))
    print("%s: latency %s samples, %d notes, all %s beats from their grooved positions (within %.4f)"
          % (what, latency, len(notes), shift, largest))
    print("  first notes: " + ", ".join("%.4f" % n[1] for n in notes[:6]))
    return problems


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    vst3_bundle, lv2_bundle, scratch = (os.path.abspath(a) for a in sys.argv[1:])
    env = prepare(scratch, vst3_bundle, lv2_bundle)
    failures = []
    for buffer_size in BUFFER_SIZES:
        what = "VST3, %d-sample buffers" % buffer_size
        session = os.path.join(scratch, "groove-input-%d" % buffer_size)
        created = run(env, "create", session, buffer_size)
        if "CREATED" not in created:
            print(created)
            failures.append("%s: the session was not created" % what)
            continue
        give_swing(os.path.join(session, "pulsekin.ardour"))
        failures += ["%s: %s" % (what, p) for p in check(run(env, "play", session, buffer_size), what)]
    finish(failures)


if __name__ == "__main__":
    main()
