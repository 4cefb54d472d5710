#!/usr/bin/env bash
# Installs what is missing, builds Vortan and starts it.
#   ./run.sh            build, then show the command-line tool's help
#   ./run.sh cli ARGS   build, then run vortan-cli ARGS
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/scripts/setup.sh"
vortan_install_packages

build="$here/build/release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORTAN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

cli="$build/apps/vortan-cli/vortan-cli"
if [ "${1:-}" = "cli" ]; then
    shift
    exec "$cli" "$@"
fi
exec "$cli" --help
