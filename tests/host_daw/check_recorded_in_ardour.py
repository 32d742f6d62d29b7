#!/usr/bin/env python3
"""Pulsekin in a real DAW: Ardour 7 runs a session headless (Dummy backend, 120 BPM, 48 kHz), plays
the built VST3 and LV2 on a MIDI track and records the track's MIDI output on a second track. Every
recorded note must be the default groove's: note 36 on each sixteenth, 0.225 beats long (90 % of a
sixteenth), none twice; only the note sounding when the transport stops may be shorter.

Usage: check_recorded_in_ardour.py <VST3 bundle> <LV2 bundle> <scratch folder>
"""

import os
import resource
import shutil
import subprocess
import sys

SECONDS = 3.0
BUFFER_SIZES = (256, 1024, 2048)
STEP = 0.25
LENGTH = 0.225
TOLERANCE = 0.01

here = os.path.dirname(os.path.abspath(__file__))


def prepare(scratch, vst3_bundle, lv2_bundle):
    shutil.rmtree(scratch, ignore_errors=True)
    for folder in ("config/ardour7", "cache", "vst3", "lv2"):
        os.makedirs(os.path.join(scratch, folder), exist_ok=True)
    # Ardour hides its Dummy backend unless told otherwise.
    with open(os.path.join(scratch, "config/ardour7/config"), "w") as config:
        config.write('<?xml version="1.0" encoding="UTF-8"?>\n<Ardour><Config>'
                     '<Option name="hide-dummy-backend" value="0"/></Config></Ardour>\n')
    os.symlink(vst3_bundle, os.path.join(scratch, "vst3", "Pulsekin.vst3"))
    os.symlink(lv2_bundle, os.path.join(scratch, "lv2", "Pulsekin.lv2"))

    env = dict(os.environ)
    env.update({
        "HOME": scratch,
        "XDG_CONFIG_HOME": os.path.join(scratch, "config"),
        "XDG_CACHE_HOME": os.path.join(scratch, "cache"),
        "VST3_PATH": os.path.join(scratch, "vst3"),
        "LV2_PATH": os.path.join(scratch, "lv2") + ":/usr/lib/lv2",
        "PULSEKIN_PRESETS_ROOT": os.path.join(scratch, "presets"),
        "LD_LIBRARY_PATH": "/usr/lib/ardour7",
        "PULSEKIN_ARDOUR_HELPERS": os.path.join(here, "ardour_recording.lua"),
    })
    # Ardour's session reads VST3 plug-ins from its scan cache: fill it as Ardour's own scanner does.
    subprocess.run(["/usr/lib/ardour7/ardour-vst3-scanner", "-q", "-f",
                    os.path.join(scratch, "vst3", "Pulsekin.vst3")], env=env, check=True, timeout=120)
    return env


def run_ardour(script, env, where, creates=None):
    """Runs an Ardour session script and returns what it printed. A session Ardour dies in (a
    signal, not a failed check) is printed with its backtrace and run once more: a rare death while
    a session loads or a capture ends shows where it happened without failing the run; a second one
    fails it. A script that creates the session folder `creates` starts again from none."""
    def allow_core():
        resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))

    os.makedirs(where, exist_ok=True)
    core = os.path.join(where, "core")
    for attempt in (1, 2):
        if os.path.exists(core):
            os.remove(core)
        if creates and attempt > 1:
            shutil.rmtree(creates, ignore_errors=True)
        result = subprocess.run(["ardour7-lua", script], env=env, cwd=where, preexec_fn=allow_core,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=180)
        if result.returncode >= 0:
            return result.stdout
        print("ardour7-lua died of signal %d (attempt %d); what it printed:\n%s" % (-result.returncode, attempt, result.stdout))
        if os.path.exists(core) and shutil.which("gdb"):
            trace = subprocess.run(["gdb", "-q", "-batch", "-ex", "thread apply all bt 12", "/usr/lib/ardour7/luasession", core],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
            print(trace.stdout[-12000:])
        if os.path.exists(core):
            os.remove(core)
    return result.stdout + "\nardour7-lua died of signal %d twice\n" % -result.returncode


def record(env, scratch, plugin_format, buffer_size):
    session = os.path.join(scratch, "session-%s-%d" % (plugin_format, buffer_size))
    run_env = dict(env)
    run_env.update({
        "PULSEKIN_ARDOUR_FORMAT": plugin_format,
        "PULSEKIN_ARDOUR_BUFFER": str(buffer_size),
        "PULSEKIN_ARDOUR_SESSION": session,
        "PULSEKIN_ARDOUR_SECONDS": str(SECONDS),
    })
    output = run_ardour(os.path.join(here, "record_in_ardour.lua"), run_env, scratch, creates=session)
    notes = []
    for line in output.splitlines():
        if line.startswith("NOTE "):
            _, pitch, start, length, velocity = line.split()
            notes.append((int(pitch), float(start), float(length), int(velocity)))
    if not any(line.startswith("NOTES ") for line in output.splitlines()):
        print(output)
        raise SystemExit("%s at %d samples: the Ardour session did not finish" % (plugin_format, buffer_size))
    return sorted(notes, key=lambda n: n[1])


def check(notes, what):
    problems = []
    # How many to expect comes from what was recorded: a busy machine may record a little less.
    if len(notes) < 4 or abs(notes[0][1]) > TOLERANCE:
        problems.append("%d notes recorded, the first at %s" % (len(notes), notes[0][1] if notes else None))
    elif len(notes) != round((notes[-1][1] - notes[0][1]) / STEP) + 1:
        problems.append("%d notes from %.4f to %.4f: some are missing" % (len(notes), notes[0][1], notes[-1][1]))
    full_length = sum(1 for n in notes if abs(n[2] - LENGTH) <= TOLERANCE)
    for index, (pitch, start, length, _) in enumerate(notes):
        if pitch != 36:
            problems.append("note %d at %.4f has pitch %d" % (index, start, pitch))
        if index > 0 and abs(start - notes[index - 1][1] - STEP) > TOLERANCE:
            problems.append("note %d starts at %.4f, %.4f beats after the one before"
                            % (index, start, start - notes[index - 1][1]))
        last = index == len(notes) - 1
        if not last and abs(length - LENGTH) > TOLERANCE:
            problems.append("note %d at %.4f lasts %.4f beats" % (index, start, length))
    print("%s: %d notes, %d of them %.3f beats long" % (what, len(notes), full_length, LENGTH))
    return problems


def finish(failures):
    """Prints the failures (the first 40) and exits with the test's result."""
    for failure in failures[:40]:
        print("FAIL " + failure)
    sys.exit(1 if failures else 0)


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    vst3_bundle, lv2_bundle, scratch = (os.path.abspath(a) for a in sys.argv[1:])
    env = prepare(scratch, vst3_bundle, lv2_bundle)
    failures = []
    for plugin_format in ("VST3", "LV2"):
        for buffer_size in BUFFER_SIZES:
            what = "%s, %d-sample buffers" % (plugin_format, buffer_size)
            for problem in check(record(env, scratch, plugin_format, buffer_size), what):
                failures.append("%s: %s" % (what, problem))
    finish(failures)


if __name__ == "__main__":
    main()
