#!/usr/bin/env python3
"""Pulsekin as users play it in Ardour 7 (headless, Dummy backend, 48 kHz, 120 BPM), through the
built VST3 and LV2 at 256 and 1024-sample buffers, one case per run:

  start   the transport started at beat 1.1, off the step grid: the first note at 1.25, every note
          on the grid, 0.225 beats long;
  locate  a locate to beat 17.1 while rolling from 0 (recorded from there on, as Ardour ends a
          recording at a locate): every note on the grid from 17.25, 0.225 beats long;
  tempo   120 BPM to 90 BPM at beat 8: every note on the grid and 0.225 beats long in each tempo;
  loop    looping beats 0 to 7.9 (off the grid), recorded as one take per pass: every pass on the
          grid from 0, the note at 7.75 ended at the loop end (0.15 beats), nothing past it;
  swing   Generate with every offbeat 0.3 of a step late: the notes there, and none sounding over
          the next (the late note ends where the next begins);
  input   Groove the input on straight sixteenths whose pitches go 60..63 in turn, with a groove
          whose step 5 is 0.4 of a step late and step 10 0.3 early: every note moved by exactly its
          own step's offset, lengths kept. The VST3 is switched to the mode through its host
          parameters; Ardour shows JUCE's LV2 parameters as properties its Lua API cannot set, so
          the LV2's saved project holds the mode.
  presets every factory groove listed among the plug-in's presets, in the program order the LV2
          manifest gives (the VST3's program numbers and the LV2's preset URIs both follow it), and
          none that is not a factory groove; then 12BitClassic67 loaded through Ardour's Lua API:
          every offbeat 7/24 of a step late (that groove's own timing), the downbeats on the grid,
          and the VST3 and the LV2 recordings alike;
  automation  Swing set to 50 % through ARDOUR.LuaAPI.set_processor_param while playing: the notes
          before on the straight grid, from the change on every offbeat an eighth of a step late
          (VST3 only: Ardour's Lua API cannot set the LV2's parameters, which JUCE makes properties).

How many notes to expect comes from what was recorded (its first and last note), so a busy machine
that records a little less does not fail the test; a missing note in between does.

Usage: check_cases_in_ardour.py <case> <VST3 bundle> <LV2 bundle> <scratch folder>
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_recorded_in_ardour import finish, prepare, run_ardour  # noqa: E402
from pulsekin_session_state import edit_pulsekin_state, with_attributes, with_step_timings  # noqa: E402

BUFFER_SIZES = (256, 1024)
STEP = 0.25
LENGTH = 0.225
EXACT = 0.0011  # beats: Ardour keeps times in 1/1920 beat; a note is where it belongs or it is not
SWING = 0.3
INPUT_TIMINGS = {5: 0.4, 10: -0.3}
PRESET_TO_LOAD = "12BitClassic67"
PRESET_OFFBEAT = 7.0 / 24.0  # 12BitClassic67's offbeats, in steps
AUTOMATED_SWING = 0.125       # Swing at 50 %: a quarter step at 100 %

here = os.path.dirname(os.path.abspath(__file__))


def preset_names(lv2_bundle):
    """The programs in order, as the LV2 manifest (written from them) lists its presets."""
    with open(os.path.join(lv2_bundle, "manifest.ttl")) as f:
        text = f.read()
    found = re.findall(r'<[^>]*:preset(\d+)>\s*a pset:Preset ;.*?rdfs:label "([^"]*)"', text, re.S)
    return [label for _, label in sorted(found, key=lambda p: int(p[0]))]


def run(env, case, phase, plugin_format, session, buffer_size):
    run_env = dict(env)
    run_env.update({"PULSEKIN_ARDOUR_PHASE": phase, "PULSEKIN_ARDOUR_CASE": case, "PULSEKIN_ARDOUR_FORMAT": plugin_format,
                    "PULSEKIN_ARDOUR_BUFFER": str(buffer_size), "PULSEKIN_ARDOUR_SESSION": session})
    return run_ardour(os.path.join(here, "play_case_in_ardour.lua"), run_env, os.path.dirname(session),
                      creates=session if phase == "create" else None)


def notes_in(output):
    notes = [tuple(t(v) for t, v in zip((int, float, float, int), line.split()[1:]))
             for line in output.splitlines() if line.startswith("NOTE ")]
    return sorted(notes, key=lambda n: n[1])


def takes_in(output):
    takes = []
    for line in output.splitlines():
        if line.startswith("TAKE "):
            takes.append([])
        elif line.startswith("NOTE ") and takes:
            takes[-1].append(notes_in(line)[0])
    return [sorted(t, key=lambda n: n[1]) for t in takes if t]


def make_loop(session):
    """The saved range becomes the session's loop, as a user's loop range is saved."""
    session_file = os.path.join(session, "pulsekin.ardour")
    with open(session_file) as f:
        text = f.read()
    text, count = re.subn(r'(<Location [^>]*flags=")IsRangeMarker(")', r"\1IsAutoLoop\2", text)
    assert count == 1, "no range to loop in the session"
    with open(session_file, "w") as f:
        f.write(text)


def check_loop(takes):
    if len(takes) < 2:
        return ["%d takes recorded, expected a pass and more" % len(takes)]
    problems = []
    for number, notes in enumerate(takes, 1):
        problems += ["pass %d: %s" % (number, p) for p in check_grid(notes[:-1] if number == 1 else notes, first_expected=0.0)]
    first = takes[0]
    if abs(first[-1][1] - 7.75) > EXACT or abs(first[-1][2] - 0.15) > EXACT:
        problems.append("the first pass ends with a note at %.4f lasting %.4f, expected 7.75 ended at the loop end (0.15)"
                        % (first[-1][1], first[-1][2]))
    if len(first) != 32:
        problems.append("the first pass has %d notes, expected 32" % len(first))
    return problems


def off_grid(start, grid_offset=lambda step: 0.0):
    step = round(start / STEP)
    return abs(start - step * STEP - grid_offset(step) * STEP)


def check_grid(notes, first_expected):
    """Every note on a sixteenth, 0.25 beats after the one before, full length but the last."""
    problems = []
    if first_expected is not None and notes and abs(notes[0][1] - first_expected) > EXACT:
        problems.append("first note at %.4f, expected %.4f" % (notes[0][1], first_expected))
    for i, (pitch, start, length, _) in enumerate(notes):
        if pitch != 36:
            problems.append("note at %.4f has pitch %d" % (start, pitch))
        if off_grid(start) > EXACT:
            problems.append("note at %.4f is off the step grid" % start)
        if i > 0 and abs(start - notes[i - 1][1] - STEP) > EXACT:
            problems.append("note at %.4f follows the one at %.4f" % (start, notes[i - 1][1]))
        if i + 1 < len(notes) and abs(length - LENGTH) > EXACT:
            problems.append("note at %.4f lasts %.4f beats" % (start, length))
    return problems


def check_no_overlap(notes):
    return ["note at %.4f (%.4f long) still sounds when the next starts at %.4f" % (a[1], a[2], b[1])
            for a, b in zip(notes, notes[1:]) if a[1] + a[2] > b[1] + EXACT]


def check_swing(notes):
    problems = check_no_overlap(notes)
    for pitch, start, length, _ in notes:
        step = round((start - (SWING * STEP if round(start / STEP - SWING) % 2 else 0.0)) / STEP)
        expected_start = step * STEP + (SWING * STEP if step % 2 else 0.0)
        expected_length = STEP - SWING * STEP if step % 2 else LENGTH  # an offbeat ends where the next begins
        if abs(start - expected_start) > EXACT:
            problems.append("note at %.4f is not on its swung step" % start)
        elif abs(length - expected_length) > EXACT and start != notes[-1][1]:
            problems.append("note at %.4f lasts %.4f, expected %.4f" % (start, length, expected_length))
    first, last = notes[0][1], notes[-1][1]
    expected = sum(1 for k in range(0, 200) if first - EXACT <= k * STEP + (SWING * STEP if k % 2 else 0) <= last + EXACT)
    if len(notes) != expected:
        problems.append("%d notes between %.4f and %.4f, expected %d" % (len(notes), first, last, expected))
    return problems


def check_input(notes):
    problems = []
    matched = set()
    for pitch, start, length, velocity in notes:
        candidates = [k for k in range(32) if k % 4 == pitch - 60]
        if not candidates:
            problems.append("note at %.4f has pitch %d" % (start, pitch))
            continue
        step = min(candidates, key=lambda k: abs(start - (k + INPUT_TIMINGS.get(k, 0.0)) * STEP))
        expected = (step + INPUT_TIMINGS.get(step, 0.0)) * STEP
        written = step * STEP
        if abs(start - expected) > EXACT:
            problems.append("pitch %d written at %.4f came out at %.4f (moved %+.4f), expected %.4f"
                            % (pitch, written, start, start - written, expected))
        if abs(length - 0.125) > EXACT:
            problems.append("note at %.4f lasts %.4f beats" % (start, length))
        matched.add(step)
    if matched and matched != set(range(min(matched), max(matched) + 1)):
        problems.append("steps missing: %s" % sorted(set(range(min(matched), max(matched) + 1)) - matched))
    if not {0, 5, 10} <= matched:
        problems.append("the first, the late or the early step was not recorded (the first is played in the host's pre-roll)")
    return problems


def check_offbeats(notes, offbeat_steps):
    """Downbeats on the grid, every offbeat `offbeat_steps` of a step late."""
    problems = []
    for _, start, _, _ in notes:
        step = round(start / STEP - offbeat_steps / 2)
        expected = (step + (offbeat_steps if step % 2 else 0.0)) * STEP
        if abs(start - expected) > EXACT:
            problems.append("note at %.4f, expected %.4f" % (start, expected))
    return problems


def check_presets(output, names, plugin_format):
    listed = dict(line.split()[1:3] for line in output.splitlines() if line.startswith("PRESET "))
    problems = []
    for index, name in enumerate(names):
        uri = listed.get(name, "-")
        number = re.search(r"(\d+)$", uri)
        # The VST3's program numbers count from 0, the LV2's preset URIs from 1.
        expected = index if plugin_format == "VST3" else index + 1
        if not number or int(number.group(1)) != expected:
            problems.append("preset %s listed as %s, expected number %d" % (name, uri, expected))
    if listed.get("Straight", "-") != "-":
        problems.append("Straight, not a factory groove, is listed as a preset")
    if len(names) != 71:
        problems.append("%d programs in the manifest, expected 71" % len(names))
    return problems


def check_automation(notes):
    swung = [n for n in notes if off_grid(n[1]) > EXACT]
    if not swung:
        return ["no note moved after Swing was set"]
    change = swung[0][1]
    problems = check_grid([n for n in notes if n[1] < change], first_expected=0.0)
    problems += check_offbeats([n for n in notes if n[1] >= change - STEP], AUTOMATED_SWING)
    # A change while a note sounds must not cut it: each lasts its length or until the next begins.
    for a, b in zip(notes, notes[1:]):
        if abs(a[2] - min(LENGTH, b[1] - a[1])) > EXACT:
            problems.append("note at %.4f lasts %.4f, the next begins at %.4f" % (a[1], a[2], b[1]))
    if not 2.0 <= change <= 5.0:
        problems.append("the first swung note is at %.4f, expected about 1.5 s (beat 3) into the roll" % change)
    return problems


def check(case, notes):
    if len(notes) < 4:
        return ["%d notes recorded" % len(notes)]
    if case == "start":
        return check_grid(notes, first_expected=1.25)
    if case == "locate":
        problems = check_grid(notes, first_expected=None)
        if not 17.25 - EXACT <= notes[0][1] <= 17.5 + EXACT:
            problems.append("the first note recorded after the locate is at %.4f, expected 17.25 or 17.5" % notes[0][1])
        return problems
    if case == "tempo":
        problems = check_grid(notes, first_expected=0.0)
        if notes[-1][1] < 9.0:
            problems.append("the recording ends at %.4f, before the new tempo played a beat" % notes[-1][1])
        return problems
    if case == "swing":
        return check_swing(notes)
    return check_input(notes)


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    case = sys.argv[1]
    vst3_bundle, lv2_bundle, scratch = (os.path.abspath(a) for a in sys.argv[2:])
    env = prepare(scratch, vst3_bundle, lv2_bundle)
    names = preset_names(lv2_bundle)
    env.update({"PULSEKIN_PRESET_NAMES": "|".join(names), "PULSEKIN_PRESET_TO_LOAD": PRESET_TO_LOAD})
    loaded = []
    failures = []
    for plugin_format in ("VST3", "LV2"):
        for buffer_size in BUFFER_SIZES:
            what = "%s %s, %d-sample buffers" % (case, plugin_format, buffer_size)
            session = os.path.join(scratch, "%s-%s-%d" % (case, plugin_format, buffer_size))
            created = run(env, case, "create", plugin_format, session, buffer_size)
            if "CREATED" not in created:
                print(created)
                failures.append("%s: the session was not created" % what)
                continue
            if case == "automation" and plugin_format == "LV2":
                continue
            if case == "loop":
                make_loop(session)
            elif case == "swing":
                edit_pulsekin_state(session, plugin_format, with_step_timings({s: SWING for s in range(1, 64, 2)}))
            elif case == "input":
                edit_pulsekin_state(session, plugin_format, with_step_timings(INPUT_TIMINGS))
                if plugin_format == "LV2":
                    edit_pulsekin_state(session, plugin_format, with_attributes(
                        {"playbackMode": "grooveInput", "inputQuantize": 100, "inputTiming": 100, "inputVelocity": 0}))
            output = run(env, case, "play", plugin_format, session, buffer_size)
            if not any(line.startswith("NOTES ") for line in output.splitlines()):
                print(output)
                failures.append("%s: the Ardour session did not finish" % what)
                continue
            notes = notes_in(output)
            if case == "loop":
                problems = check_loop(takes_in(output))
            elif case == "presets":
                problems = check_presets(output, names, plugin_format) + check_offbeats(notes, PRESET_OFFBEAT)
                if len(notes) < 16:
                    problems.append("%d notes recorded" % len(notes))
                loaded.append(notes)
            elif case == "automation":
                problems = check_automation(notes)
            else:
                problems = check(case, notes)
            print("%s: %d notes from %.4f to %.4f, %d problems" % (what, len(notes), notes[0][1] if notes else -1,
                                                                   notes[-1][1] if notes else -1, len(problems)))
            shown = notes[:10]
            if case == "automation":  # around the change
                first_swung = next((i for i, n in enumerate(notes) if off_grid(n[1]) > EXACT), 0)
                shown = notes[max(0, first_swung - 4):first_swung + 4]
            print("  " + ", ".join("%d@%.4f/%.4f" % (n[0], n[1], n[2]) for n in shown))
            failures += ["%s: %s" % (what, p) for p in problems]
    # The same preset plays the same in both formats over what both recorded.
    if len(loaded) > 1:
        common = min(len(n) for n in loaded)
        for other in loaded[1:]:
            for a, b in zip(loaded[0][:common], other[:common]):
                if abs(a[1] - b[1]) > EXACT:
                    failures.append("presets: the formats differ at %.4f / %.4f" % (a[1], b[1]))
                    break
    finish(failures)


if __name__ == "__main__":
    main()
