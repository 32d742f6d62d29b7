#!/usr/bin/env bash
# Runs a command on a virtual desktop: an Xvfb display with a window manager, as a host's windows
# would have. Usage: with_virtual_desktop.sh COMMAND [ARGS...]
set -euo pipefail

display_number=$((90 + RANDOM % 400))
while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
    display_number=$((display_number + 1))
done
export DISPLAY=":$display_number"

Xvfb "$DISPLAY" -screen 0 1400x900x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2> /dev/null || true
    kill "$xvfb_pid" 2> /dev/null || true
    wait 2> /dev/null || true
}
trap cleanup EXIT

for _ in $(seq 100); do
    xdpyinfo > /dev/null 2>&1 && break
    sleep 0.05
done

openbox --sm-disable > /dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break
    sleep 0.05
done

"$@"
