#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and the address and undefined-behaviour
# sanitizers, then runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/scripts/setup.sh"
vortan_install_packages

build="$here/build/test"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTAN_WERROR=ON -DVORTAN_SANITIZE=ON
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -LE x11
# The desktop program on Xvfb with openbox as window manager, alone on the machine.
ctest --test-dir "$build" --output-on-failure -L x11
