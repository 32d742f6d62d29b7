#!/usr/bin/env bash
# The whole test suite: install what is missing, build, run every test with CTest, then the
# ThreadSanitizer stress run and the short fuzzing runs in their own instrumented trees.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${PULSEKIN_BUILD_DIR:-$root/build}"

started=$SECONDS
stage() { echo "=== $1: $((SECONDS - started)) s"; started=$SECONDS; }

"$root/scripts/install-deps.sh"
stage "Packages"
"$root/scripts/build.sh"
stage "Build"
# The real-time sessions (a DAW playing) run after the rest, side by side only with each other.
(cd "$build_dir" && ctest --output-on-failure --parallel "$(nproc)" --timeout 300 --label-exclude realtime)
stage "Tests"
(cd "$build_dir" && ctest --output-on-failure --parallel "$(nproc)" --timeout 300 --label-regex realtime)
stage "Tests in a real DAW"
"$root/scripts/sanitizer-checks.sh"
stage "Instrumented trees (ThreadSanitizer and fuzzing)"
