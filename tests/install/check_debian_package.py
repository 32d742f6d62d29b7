#!/usr/bin/env python3
"""The Debian package: CPack builds it from the install rules; dpkg-deb shows its fields and
contents; Debian's checker lintian finds no errors (warnings and infos are printed).
Exits with 77 (skipped) when cpack, dpkg-deb or lintian is missing.

Usage: check_debian_package.py <cpack> <build folder> <scratch folder>
"""

import glob
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_install_layout import expected_files  # noqa: E402

SKIPPED = 77


def field(deb, name):
    return subprocess.run(["dpkg-deb", "--field", deb, name], stdout=subprocess.PIPE, text=True, check=True).stdout.strip()


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    cpack, build, scratch = sys.argv[1:]
    for tool in ("dpkg-deb", "lintian", "dpkg-shlibdeps"):
        if shutil.which(tool) is None:
            print("%s is missing: the package is not checked" % tool)
            sys.exit(SKIPPED)
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    made = subprocess.run([cpack, "-G", "DEB", "-B", scratch, "--config", os.path.join(build, "CPackConfig.cmake")],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    debs = glob.glob(os.path.join(scratch, "*.deb"))
    if made.returncode != 0 or len(debs) != 1:
        print(made.stdout)
        raise SystemExit("cpack made no package")
    deb = debs[0]

    problems = []
    expected_fields = {"Package": "pulsekin", "Version": "1.0.0", "Section": "sound", "Priority": "optional",
                       "Architecture": "amd64", "Maintainer": "Marrowfield <support@marrowfield.example>"}
    for name, value in expected_fields.items():
        if field(deb, name) != value:
            problems.append("%s is %r, expected %r" % (name, field(deb, name), value))
    depends = [d.strip().split()[0] for d in field(deb, "Depends").split(",")]
    for library in ("libc6", "libstdc++6", "libasound2", "libfreetype6"):
        if library not in depends:
            problems.append("Depends lacks %s: %s" % (library, field(deb, "Depends")))
    description = field(deb, "Description").splitlines()
    if len(description) < 4 or not description[0].startswith("MIDI groove generator"):
        problems.append("description: %r" % description[:2])
    if field(deb, "Homepage"):
        problems.append("a homepage where there is none")

    listing = subprocess.run(["dpkg-deb", "--contents", deb], stdout=subprocess.PIPE, text=True, check=True).stdout
    files = set()
    for line in listing.splitlines():
        parts = line.split()
        if parts and parts[0].startswith("-"):
            files.add(parts[5][2:] if parts[5].startswith("./") else parts[5])
        if parts and parts[1] != "root/root":
            problems.append("not owned by root: " + line)
    expected = expected_files(build)
    if files != expected:
        problems.append("contents differ from the install layout: missing %s, extra %s"
                        % (sorted(expected - files), sorted(files - expected)))

    checked = subprocess.run(["lintian", "--display-info", deb], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    print("lintian:\n" + checked.stdout)
    errors = [line for line in checked.stdout.splitlines() if line.startswith("E: ")]
    problems += ["lintian: " + line for line in errors]

    print("package %s: %d bytes, %d files, Installed-Size %s KiB" % (os.path.basename(deb), os.path.getsize(deb),
                                                                   len(files), field(deb, "Installed-Size")))
    for problem in problems:
        print("FAIL " + problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
