#!/usr/bin/env bash
# JUCE's LV2 manifest generator runs the plug-in during every build. With a fresh home and no
# preset folder set, it must leave the home untouched: creating an instance writes no files.
# Usage: check_lv2_manifest_writes_nothing.sh MANIFEST_HELPER LV2_BUNDLE SCRATCH_DIR
set -euo pipefail
helper="$1" bundle="$2" scratch="$3"

rm -rf "${scratch:?}"
mkdir -p "$scratch/home" "$scratch/bundle"
cp "$bundle"/*.so "$scratch/bundle/"
env -u PULSEKIN_PRESETS_ROOT HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
    "$helper" "$(ls "$scratch"/bundle/*.so)"

[ -f "$scratch/bundle/manifest.ttl" ] || { echo "FAIL: the helper wrote no manifest"; exit 1; }
# JUCE's Desktop asks the dconf tool whether dark mode is on when the first window component
# appears (the manifest run opens the editor to see whether it resizes); that tool keeps its own
# cache under ~/.cache/dconf. Only that may appear.
written="$(find "$scratch/home" -mindepth 1 -not -path "$scratch/home/.cache" -not -path "$scratch/home/.cache/dconf*")"
if [ -n "$written" ]; then
    echo "FAIL: the build's plug-in run wrote into the home folder:"
    echo "$written"
    exit 1
fi
echo "The manifest run wrote nothing into the home folder"
