#!/usr/bin/env python3
"""`cmake --install` into a scratch DESTDIR puts each file where it belongs and nothing else, and what
it installed works from there: pulsekin-groove answers --help and --version, the installed VST3
bundle loads and plays through JUCE's VST3 hosting (pulsekin_demo), the desktop entry is valid.

Usage: check_install_layout.py <cmake> <build folder> <pulsekin_demo> <scratch folder>
"""

import os
import shutil
import subprocess
import sys

EXPECTED = {
    "usr/bin/pulsekin",
    "usr/bin/pulsekin-groove",
    "usr/lib/vst3/Pulsekin.vst3/Contents/x86_64-linux/Pulsekin.so",
    "usr/lib/lv2/Pulsekin.lv2/manifest.ttl",
    "usr/lib/lv2/Pulsekin.lv2/dsp.ttl",
    "usr/lib/lv2/Pulsekin.lv2/ui.ttl",
    "usr/lib/lv2/Pulsekin.lv2/libPulsekin.so",
    "usr/share/applications/pulsekin.desktop",
    "usr/share/icons/hicolor/scalable/apps/pulsekin.svg",
    "usr/share/man/man1/pulsekin.1.gz",
    "usr/share/man/man1/pulsekin-groove.1.gz",
    "usr/share/doc/pulsekin/copyright",
    "usr/share/doc/pulsekin/changelog.gz",
}


def expected_files(build):
    """EXPECTED, and whatever else the built VST3 bundle holds (JUCE 8 adds
    Contents/Resources/moduleinfo.json): the bundle installs whole."""
    bundle = os.path.join(build, "Pulsekin_artefacts", "Release", "VST3", "Pulsekin.vst3")
    found = {os.path.join("usr/lib/vst3/Pulsekin.vst3", path) for path in installed_files(bundle)}
    return EXPECTED | found


def installed_files(root):
    found = set()
    for folder, _, files in os.walk(root):
        for name in files:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    cmake, build, demo, scratch = sys.argv[1:]
    shutil.rmtree(scratch, ignore_errors=True)
    destdir = os.path.join(scratch, "destdir")
    env = dict(os.environ, DESTDIR=destdir)
    subprocess.run([cmake, "--install", build, "--prefix", "/usr"], env=env, check=True,
                   stdout=subprocess.DEVNULL)

    problems = []
    found = installed_files(destdir)
    expected = expected_files(build)
    for path in sorted(expected - found):
        problems.append("missing: " + path)
    for path in sorted(found - expected):
        problems.append("not ours to install: " + path)

    prefix = os.path.join(destdir, "usr")
    cli = os.path.join(prefix, "bin", "pulsekin-groove")
    run_env = dict(os.environ, PULSEKIN_PRESETS_ROOT=os.path.join(scratch, "presets"))
    helped = subprocess.run([cli, "--help"], env=run_env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if helped.returncode != 0 or "apply" not in helped.stdout or "Usage: pulsekin-groove" not in helped.stdout:
        problems.append("installed pulsekin-groove --help: exit %d\n%s" % (helped.returncode, helped.stdout))
    version = subprocess.run([cli, "--version"], stdout=subprocess.PIPE, text=True)
    if version.stdout.strip() != "pulsekin-groove 1.0.0":
        problems.append("installed pulsekin-groove --version said %r" % version.stdout)

    played = subprocess.run([demo, os.path.join(prefix, "lib", "vst3", "Pulsekin.vst3"), os.path.join(scratch, "played.mid")],
                            env=run_env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
    if played.returncode != 0 or "Notes:     64 (note 36" not in played.stdout:
        problems.append("the installed VST3 bundle did not play four bars of sixteenths:\n" + played.stdout)

    if shutil.which("desktop-file-validate"):
        valid = subprocess.run(["desktop-file-validate", os.path.join(prefix, "share", "applications", "pulsekin.desktop")],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if valid.returncode != 0 or valid.stdout.strip():
            problems.append("desktop entry: " + valid.stdout)

    print("installed %d files under %s" % (len(found), destdir))
    for problem in problems:
        print("FAIL " + problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
