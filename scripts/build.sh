#!/usr/bin/env bash
# Configures and builds everything (plug-in formats, tests, benchmarks, demo) in Release.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${PULSEKIN_BUILD_DIR:-$root/build}"

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --parallel "$(nproc)"
