#!/usr/bin/env bash
# The Standalone app on a virtual desktop: its window opens, shows the panel (a screenshot that is
# not blank), and a close request from the window manager ends the app cleanly.
# Usage: check_standalone_window.sh STANDALONE_EXECUTABLE SCREENSHOT.png
set -euo pipefail
app="$1"
screenshot="$2"
mkdir -p "$(dirname "$screenshot")"

# A home of its own, so the app's settings file and presets stay out of the user's.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"

"$app" > "$home/app.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 200); do
    window="$(xdotool search --onlyvisible --name '^Pulsekin' 2> /dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2> /dev/null || { echo "the app ended before showing a window"; cat "$home/app.log"; exit 1; }
    sleep 0.1
done
[ -n "$window" ] || { echo "no window appeared"; kill "$app_pid"; exit 1; }
sleep 1.5 # the panel's first paint and its asynchronous start-up

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $window: ${WIDTH}x${HEIGHT}"
xwd -silent -id "$window" | xwdtopnm 2> /dev/null | pnmtopng > "$screenshot"

# A blank or nearly blank window has a handful of colours; the panel has hundreds.
colours="$(pngtopnm "$screenshot" | ppmhist -noheader | wc -l)"
echo "screenshot $screenshot: $colours colours"
[ "$WIDTH" -ge 600 ] && [ "$HEIGHT" -ge 350 ] || { echo "window too small"; kill "$app_pid"; exit 1; }
[ "$colours" -ge 200 ] || { echo "the window looks blank"; kill "$app_pid"; exit 1; }

# Closed the way a user closes it: the window manager asks the window to close.
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 2> /dev/null || xdotool key --window "$window" alt+F4
for _ in $(seq 100); do
    kill -0 "$app_pid" 2> /dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2> /dev/null; then
    echo "the app did not end after its window was closed"
    kill "$app_pid"
    exit 1
fi
wait "$app_pid"
echo "closed cleanly"
