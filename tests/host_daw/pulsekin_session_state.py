"""Pulsekin's saved state inside an Ardour session, read and rewritten as a user's project file would
be: the VST3 preset chunk in the session file (base64) or the LV2 state file the session points to
(JUCE's own base64 variant). Both hold JUCE's binary XML: "VC2!", a 32-bit size, the XML text."""

import base64
import os
import re
import struct

# JUCE's MemoryBlock text form: "<size>." then six bits per character, least significant first.
_ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def _juce_decode(text):
    size, _, chars = text.partition(".")
    value = 0
    for i, c in enumerate(chars):
        value |= _ALPHABET.index(c) << (6 * i)
    return value.to_bytes(int(size), "little") if int(size) else b""


def _juce_encode(data):
    value = int.from_bytes(data, "little")
    chars = ((len(data) * 8) + 5) // 6
    return "%d.%s" % (len(data), "".join(_ALPHABET[(value >> (6 * i)) & 63] for i in range(chars)))


def _split_binary_xml(block):
    assert block[:4] == b"VC2!", "not JUCE's binary XML"
    size = struct.unpack("<I", block[4:8])[0]
    return block[8:8 + size].rstrip(b"\0").decode("utf-8"), block[8 + size:]


def _join_binary_xml(xml, rest):
    data = xml.encode("utf-8") + b"\0"
    return b"VC2!" + struct.pack("<I", len(data)) + data + rest


def _edit_vst3(session_file, edit):
    with open(session_file) as f:
        text = f.read()
    match = re.search(r"<chunk>([^<]*)</chunk>", text)
    assert match, "no VST3 state in the session"
    chunk = base64.b64decode(match.group(1))
    assert chunk[:4] == b"VST3" and chunk[48:52] == b"VC2!", "unexpected preset chunk"
    list_offset = struct.unpack("<q", chunk[40:48])[0]
    xml, rest = _split_binary_xml(chunk[48:list_offset])
    component = _join_binary_xml(edit(xml), rest)
    new_list = b"List" + struct.pack("<i", 1) + b"Comp" + struct.pack("<qq", 48, len(component))
    chunk = chunk[:40] + struct.pack("<q", 48 + len(component)) + component + new_list
    text = text[:match.start(1)] + base64.b64encode(chunk).decode("ascii") + text[match.end(1):]
    with open(session_file, "w") as f:
        f.write(text)


def _edit_lv2(session_folder, session_file, edit):
    with open(session_file) as f:
        text = f.read()
    match = re.search(r'state-dir="([^"]+)"', text)
    assert match, "no LV2 state in the session"
    plugins = os.path.join(session_folder, "plugins")
    files = [os.path.join(root, "state.ttl") for root, _, names in os.walk(plugins)
             if os.path.basename(root) == match.group(1) and "state.ttl" in names]
    assert len(files) == 1, "state file not found: %s" % files
    with open(files[0]) as f:
        ttl = f.read()
    found = re.search(r'(pulsekin:StateString> ")([^"]*)(")', ttl)
    assert found, "no Pulsekin state string in " + files[0]
    xml, rest = _split_binary_xml(_juce_decode(found.group(2)))
    encoded = _juce_encode(_join_binary_xml(edit(xml), rest))
    with open(files[0], "w") as f:
        f.write(ttl[:found.start(2)] + encoded + ttl[found.end(2):])


def edit_pulsekin_state(session_folder, plugin_format, edit):
    """Rewrites the saved Pulsekin state with edit(xml) -> xml."""
    session_file = os.path.join(session_folder, "pulsekin.ardour")
    if plugin_format == "LV2":
        _edit_lv2(session_folder, session_file, edit)
    else:
        _edit_vst3(session_file, edit)


def with_step_timings(timings):
    """An edit giving the listed steps ({step: timing}) their timing, as a user's edited groove."""
    def edit(xml):
        for step, timing in timings.items():
            xml, count = re.subn(r'stepTiming_%d="[^"]*"' % step, 'stepTiming_%d="%s"' % (step, timing), xml)
            assert count == 1, "no stepTiming_%d in the state" % step
        return re.sub(r'hasCustomGroove="[^"]*"', 'hasCustomGroove="1"', xml)
    return edit


def with_attributes(values):
    """An edit setting top-level state attributes ({name: text}), as a saved project holds them."""
    def edit(xml):
        for name, value in values.items():
            xml, count = re.subn(r'\b%s="[^"]*"' % name, '%s="%s"' % (name, value), xml, count=1)
            assert count == 1, "no %s in the state" % name
        return xml
    return edit
