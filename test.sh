#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds with warnings as errors and the address and undefined-behaviour
# sanitizers, then runs every test and has lintian judge the Debian package.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/scripts/setup.sh"
vortan_install_packages

build="$here/build/test"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTAN_WERROR=ON -DVORTAN_SANITIZE=ON
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -LE "x11|wayland"
# What a sanitized program cannot be run under: vortan-cli with a limit on its memory.
plain="$here/build/plain"
cmake -S "$here" -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORTAN_WERROR=ON >/dev/null
cmake --build "$plain" -j"$(nproc)" --target cli_tests
ctest --test-dir "$plain" --output-on-failure -R '^CliMemoryLimit\.'
# The desktop program on Xvfb with openbox as window manager, alone on the machine.
ctest --test-dir "$build" --output-on-failure -L x11
# The windows under a Wayland compositor (weston, headless).
ctest --test-dir "$build" --output-on-failure -L wayland
# The Debian package, built as README.md says, judged by lintian.
"$here/tests/install/check-package.sh" "$here" "$here/build/package-check"
