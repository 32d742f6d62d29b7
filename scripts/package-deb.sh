#!/usr/bin/env bash
# Builds the Debian package (pulsekin_<version>_<arch>.deb) from the same install rules as
# `cmake --install`, into the build folder, and checks it with lintian.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${PULSEKIN_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cpack -G DEB -B "$build_dir/package" --config "$build_dir/CPackConfig.cmake"
deb="$(ls "$build_dir"/package/pulsekin_*.deb)"
lintian "$deb" || true
echo "Built $deb ($(du -h "$deb" | cut -f1)); install it with: sudo apt install $deb"
