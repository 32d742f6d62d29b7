#!/usr/bin/env bash
# Checks that need instrumented builds of their own: the stress tests (a restore while the audio
# thread plays, a host's own thread restoring while the message thread's timers run) under
# ThreadSanitizer, and short libFuzzer runs (with AddressSanitizer and UBSan) of the parsers the
# outside world feeds: host state blocks, imported MIDI files, preset files and audio files.
# Saved findings go in fuzz/regressions/<target>/ and are replayed on every run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tsan_dir="${PULSEKIN_TSAN_BUILD_DIR:-$root/build-tsan}"
fuzz_dir="${PULSEKIN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
# By default every fuzz run is deterministic (fixed seed and number of inputs), so the test command
# gives the same answer on every machine; PULSEKIN_FUZZ_SECONDS=N explores freshly for N s instead.
fuzz_seconds="${PULSEKIN_FUZZ_SECONDS:-}"
jobs="$(nproc)"
# The windowing, device and plug-in hosting modules are only linked or barely run here;
# unoptimised, they compile about three times faster under instrumentation.
unoptimised="juce_graphics;juce_gui_basics;juce_gui_extra;juce_audio_devices;juce_audio_utils;juce_audio_processors"
common=(-DCMAKE_BUILD_TYPE=Release -DPULSEKIN_BUILD_BENCHMARKS=OFF -DPULSEKIN_BUILD_LV2=OFF
    "-DPULSEKIN_UNOPTIMISED_JUCE_MODULES=$unoptimised")

echo "=== ThreadSanitizer: the threads a host runs the plug-in on, racing ==="
cmake -S "$root" -B "$tsan_dir" "${common[@]}" -DPULSEKIN_SANITIZER=thread > /dev/null
cmake --build "$tsan_dir" --target pulsekin_stress_tests --parallel "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$tsan_dir/tests/pulsekin_stress_tests" > "$tsan_dir/stress.log" 2>&1 \
    || { tail -n 80 "$tsan_dir/stress.log"; exit 1; }
grep -E "^\[  (PASSED|FAILED)" "$tsan_dir/stress.log"
echo "ThreadSanitizer tree: $SECONDS s"

if ! command -v clang++ > /dev/null; then
    echo "clang++ not found: fuzz targets skipped"
    exit 0
fi

if [ -n "$fuzz_seconds" ]; then
    echo "=== libFuzzer: ${fuzz_seconds} s per target ==="
else
    echo "=== libFuzzer: a fixed number of inputs per target, seed 1 ==="
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_dir" "${common[@]}" -DPULSEKIN_BUILD_TESTS=OFF \
    -DPULSEKIN_SANITIZER=address -DPULSEKIN_BUILD_FUZZERS=ON > /dev/null
cmake --build "$fuzz_dir" --parallel "$jobs" --target pulsekin_fuzz_host_state pulsekin_fuzz_midi_import \
    pulsekin_fuzz_preset_file pulsekin_fuzz_audio_import

run_fuzzer() {
    local target="$1" name="$2" runs="$3"; shift 3
    local budget=(-runs="$runs" -seed=1)
    [ -n "$fuzz_seconds" ] && budget=(-max_total_time="$fuzz_seconds")
    local scratch="$fuzz_dir/corpus-$name" findings="$fuzz_dir/findings-$name"
    mkdir -p "$scratch" "$findings"
    echo "--- $target"
    # The first folder collects new inputs; the rest are seeds and saved findings, replayed first.
    if ! "$fuzz_dir/fuzz/$target" "$scratch" "$@" "$root/fuzz/regressions/$name" \
        "${budget[@]}" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" -print_final_stats=1 > "$fuzz_dir/$name.log" 2>&1; then
        tail -n 60 "$fuzz_dir/$name.log"
        echo "FUZZ FINDING in $target: see $findings (add it to fuzz/regressions/$name)"
        exit 1
    fi
    grep -E "^(Done|stat::number_of_executed_units|INFO: Loaded)" "$fuzz_dir/$name.log" | tail -n 3
}

run_fuzzer pulsekin_fuzz_host_state host_state 8000 "$root/fuzz/corpus/host_state"
run_fuzzer pulsekin_fuzz_midi_import midi_import 300000 "$root/resources/factory_grooves"
run_fuzzer pulsekin_fuzz_preset_file preset_file 200000 "$root/fuzz/corpus/preset_file"
run_fuzzer pulsekin_fuzz_audio_import audio_import 12000 "$root/fuzz/corpus/audio_import"
echo "ThreadSanitizer and fuzz trees together: $SECONDS s"
