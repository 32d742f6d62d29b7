#!/usr/bin/env bash
# Configures and builds everything (plug-in formats, tests, benchmarks, demo) in Release.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${PULSEKIN_BUILD_DIR:-$root/build}"

# The build runs the plug-in once (the LV2 manifest generator): keep its preset tree out of the
# user's own folder.
export PULSEKIN_PRESETS_ROOT="${PULSEKIN_PRESETS_ROOT:-$build_dir/scratch-presets}"

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --parallel "$(nproc)"
