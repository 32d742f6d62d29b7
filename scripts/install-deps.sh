#!/usr/bin/env bash
# Installs the Debian packages the build, tests and demo need, when any is missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev
    libxrandr-dev libxcursor-dev libgl-dev libpng-dev libjpeg-dev
    libflac-dev libvorbis-dev libogg-dev
    lv2-dev lilv-utils
    libgtest-dev libbenchmark-dev
    python3 python3-mido libcli11-dev
    xvfb openbox x11-apps x11-utils xdotool netpbm
    clang libclang-rt-14-dev
    ardour gdb hydrogen-drumkits aubio-tools
    help2man dpkg-dev lintian desktop-file-utils
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
