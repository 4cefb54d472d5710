# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by run.sh and test.sh: installs the Debian packages the build needs when they are missing.

VORTAN_PACKAGES=(
    cmake
    ninja-build
    g++
    pkg-config
    libgtest-dev
    libbenchmark-dev
    qt6-base-dev
    libfontconfig-dev
    qt6-tools-dev
    qt6-tools-dev-tools
    qt6-translations-l10n
    libgl-dev
    fonts-liberation2
    fonts-dejavu-core
    xvfb
    xauth
    openbox
    x11-utils
    libx11-dev
    libxcb1-dev
    libxtst-dev
    libfluidsynth-dev
    timgm6mb-soundfont
    qt6-svg-dev
    gzip
    desktop-file-utils
    appstream
    groff-base
    man-db
    bash-completion
    dpkg-dev
    lintian
    file
    time
    fusefat
    dosfstools
    bindfs
    fuse3
    python3-pyatspi
    at-spi2-core
    dbus-bin
    dbus-daemon
    weston
    qt6-wayland
)

vortan_install_packages() {
    local missing=()
    local package
    for package in "${VORTAN_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installation des paquets manquants : ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
