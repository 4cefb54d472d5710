#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Vortan and starts it.
#   ./run.sh [FICHIER]  build, then start the desktop program in the current folder
#   ./run.sh cli ARGS   build, then run vortan-cli ARGS in the current folder
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/scripts/setup.sh"
vortan_install_packages

build="$here/build/release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

if [ "${1:-}" = "cli" ]; then
    shift
    exec "$build/apps/vortan-cli/vortan-cli" "$@"
fi
# The build lays the program out as an installation does: bin/vortan finds its help file and its
# tune in share/vortan beside it when the current folder has none.
exec "$build/bin/vortan" "$@"
