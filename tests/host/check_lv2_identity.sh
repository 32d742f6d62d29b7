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
# lilv lists a port's types in no fixed order: the direction is taken per port, after all of them.
atom_ports="$(awk '/^\tPort [0-9]+:/ { port = $0 } /atom#AtomPort/ { atom[port] = 1 }
                   /lv2core#(Input|Output)Port/ { direction[port] = $NF }
                   END { for (p in atom) print direction[p] }' <<< "$info" | sort -u | tr '\n' ' ')"
[ "$atom_ports" = "http://lv2plug.in/ns/lv2core#InputPort http://lv2plug.in/ns/lv2core#OutputPort " ] \
    || fail "expected an atom input and an atom output port, got: $atom_ports"
[ "$(grep -c "midi:MidiEvent" "$scratch/second/$(basename "$bundle")/dsp.ttl")" -ge 2 ] \
    || fail "MIDI events are not supported both ways"
grep -q "file://" <<< "$(LV2_PATH="$scratch/second" lv2ls)" && fail "a file URI is listed"
# Hosts show the author's address: an e-mail address, not a path inside the bundle.
grep -q "Author Email: *mailto:support@marrowfield.example\$" <<< "$info" \
    || fail "the author's e-mail is not a mailto: URI: $(grep "Author Email" <<< "$info")"
# The factory grooves as the host's presets (lilv lists them by label, in its own order).
presets="$(awk '/^\tPresets:/ { on = 1; next } on && /^\t         [^ ]/ { sub(/^\t +/, ""); print; next } on { on = 0 }' <<< "$info")"
[ "$(grep -c . <<< "$presets")" -eq 71 ] || fail "expected 71 presets, lv2info lists: $presets"
for name in 12BitClassic50 ModernSeq53 VintageSampler67; do
    grep -qx "$name" <<< "$presets" || fail "the preset $name is not listed"
done
grep -qx "Straight" <<< "$presets" && fail "Straight, not a factory groove, is listed as a preset"
echo "LV2 identity OK: $uri, 71 presets"
