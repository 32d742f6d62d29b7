#!/usr/bin/env bash
# The main job: install what is missing, build, install the plug-in, and show it working in a host.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${PULSEKIN_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

artefacts="$build_dir/Pulsekin_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Pulsekin.vst3"
cp -R "$artefacts/VST3/Pulsekin.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Pulsekin.vst3"
if [ -d "$artefacts/LV2/Pulsekin.lv2" ]; then
    mkdir -p "$HOME/.lv2"
    rm -rf "$HOME/.lv2/Pulsekin.lv2"
    cp -R "$artefacts/LV2/Pulsekin.lv2" "$HOME/.lv2/"
    echo "Installed $HOME/.lv2/Pulsekin.lv2"
    if command -v lv2ls > /dev/null; then
        echo "LV2 hosts list it as: $(LV2_PATH="$HOME/.lv2" lv2ls | grep -i pulsekin)"
    fi
fi

mkdir -p "$HOME/.local/bin"
install -m 755 "$build_dir/tools/pulsekin-groove" "$HOME/.local/bin/pulsekin-groove"
echo "Installed $HOME/.local/bin/pulsekin-groove"

# The demo's plug-in instance keeps its preset tree in the build folder, not in the user's.
PULSEKIN_PRESETS_ROOT="$build_dir/demo-presets" \
    "$build_dir/tools/pulsekin_demo" "$HOME/.vst3/Pulsekin.vst3" "$root/pulsekin-demo.mid"

# The command-line program on the same grooves: a groove rendered, then laid over the demo's file.
PULSEKIN_PRESETS_ROOT="$build_dir/demo-presets" "$HOME/.local/bin/pulsekin-groove" render Swing67 --bars 2 \
    -o "$build_dir/demo-swing67.mid"
PULSEKIN_PRESETS_ROOT="$build_dir/demo-presets" "$HOME/.local/bin/pulsekin-groove" apply --groove Swing67 \
    --timing 60 "$root/pulsekin-demo.mid" -o "$root/pulsekin-demo-swung.mid"
