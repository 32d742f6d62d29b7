#!/usr/bin/env bash
# The LV2 bundle as an LV2 host sees it (lilv): listed under its fixed URI, wherever it is installed,
# with MIDI in and out. Usage: check_lv2_identity.sh BUNDLE_DIR EXPECTED_URI SCRATCH_DIR
set -euo pipefail
bundle="$1" uri="$2" scratch="$3"

fail() { echo "FAIL: $*"; exit 1; }

# Two install locations: the identity must not follow the folder.
for place in first second; do
    rm -rf "${scratch:?}/$place"
    mkdir -p "$scratch/$place"
    cp -R "$bundle" "$scratch/$place/"
    listed="$(LV2_PATH="$scratch/$place" lv2ls)"
    [ "$listed" = "$uri" ] || fail "lv2ls from $place lists '$listed', expected '$uri'"
done

info="$(LV2_PATH="$scratch/second" lv2info "$uri")"
echo "$info"
grep -q "^$uri\$" <<< "$info" || fail "lv2info does not describe $uri"
grep -q "Name: *Pulsekin" <<< "$info" || fail "the plug-in is not named Pulsekin"
# One atom (event) port each way, and both carry MIDI events.
atom_ports="$(awk '/^\tPort [0-9]+:/ { port = $0 } /atom#AtomPort/ { atom[port] = 1 }
                   /lv2core#(Input|Output)Port/ { if (atom[port]) print $NF }' <<< "$info" | sort -u | tr '\n' ' ')"
[ "$atom_ports" = "http://lv2plug.in/ns/lv2core#InputPort http://lv2plug.in/ns/lv2core#OutputPort " ] \
    || fail "expected an atom input and an atom output port, got: $atom_ports"
[ "$(grep -c "midi:MidiEvent" "$scratch/second/$(basename "$bundle")/dsp.ttl")" -ge 2 ] \
    || fail "MIDI events are not supported both ways"
grep -q "file://" <<< "$(LV2_PATH="$scratch/second" lv2ls)" && fail "a file URI is listed"
# Hosts show the author's address: an e-mail address, not a path inside the bundle.
grep -q "Author Email: *mailto:support@marrowfield.example\$" <<< "$info" \
    || fail "the author's e-mail is not a mailto: URI: $(grep "Author Email" <<< "$info")"
echo "LV2 identity OK: $uri"
