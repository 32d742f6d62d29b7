#!/usr/bin/env bash
# Runs a command on a virtual desktop: an Xvfb display with a window manager, as a host's windows
# would have. Usage: with_virtual_desktop.sh COMMAND [ARGS...]
set -euo pipefail

# Xvfb picks a free display itself and writes its number once it accepts connections, so
# desktops started side by side (parallel tests) never collide.
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3> "$display_file" > /dev/null 2>&1 &
xvfb_pid=$!
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2> /dev/null || true
    kill "$xvfb_pid" 2> /dev/null || true
    wait 2> /dev/null || true
    rm -f "$display_file"
}
trap cleanup EXIT

for _ in $(seq 200); do
    [ -s "$display_file" ] && break
    sleep 0.05
done
[ -s "$display_file" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"

openbox --sm-disable > /dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break
    sleep 0.05
done

"$@"
