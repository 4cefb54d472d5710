#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the desktop program's start-up, from its start to its main window drawn, against a bare
# Qt window, pair by pair on one Xvfb screen with openbox, in an empty folder and in a folder of
# many files; prints one Markdown table row with the median ratios.
#
#   bench/startup-bench.sh [BUILD_DIR] [PAIRS] [FILES]
#
# BUILD_DIR defaults to build/release (configured with the benchmarks and built when the programs
# are missing); PAIRS (default 9) timed pairs after one warm-up pair; FILES (default 50000) files
# in the full folder. The program runs with its tune staged beside it, as installed: without one,
# the box that says the tune is missing would come before the window.
set -euo pipefail
shopt -s inherit_errexit # a run that is never drawn ends the bench, not a row of zeros

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_root=$(dirname "$script_dir")
build_dir=${1:-$repo_root/build/release}
[[ $build_dir == /* ]] || build_dir=$PWD/$build_dir
pairs=${2:-9}
files=${3:-50000}

timer=$build_dir/bench/gui/vortan-startup-timer
minimal=$build_dir/bench/gui/vortan-minimal-window
program=$build_dir/bin/vortan
tune=$build_dir/share/vortan/Vortan.mid
if [[ ! -x $timer || ! -x $minimal || ! -x $program || ! -f $tune ]]; then
    echo "startup-bench: building in $build_dir" >&2
    cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVORTAN_BUILD_BENCHMARKS=ON >&2
    cmake --build "$build_dir" --target vortan vortan_tune vortan-startup-timer vortan-minimal-window >&2
fi

# On a screen of its own, with openbox as window manager, as the desktop tests run.
if [[ ${STARTUP_BENCH_INSIDE:-} != 1 ]]; then
    STARTUP_BENCH_INSIDE=1 exec "$repo_root/tests/x11/with-openbox.sh" "$(command -v xvfb-run)" "$(command -v openbox)" \
        "$0" "$build_dir" "$pairs" "$files"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/vortan-startup-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir "$work/empty" "$work/full"
(cd "$work/full" && seq -f 'fichier-%06g.txt' "$files" | xargs touch)

# Median of PAIRS ratios (program / bare window), each pair started in FOLDER, the order swapped
# every other pair.
ratio_in() {
    local folder=$1 ratios=() i program_ms minimal_ms
    for ((i = 0; i <= pairs; i++)); do
        if ((i % 2 == 0)); then
            program_ms=$(cd "$folder" && "$timer" VORTAN "$program")
            minimal_ms=$(cd "$folder" && "$timer" 'Fenêtre minimale' "$minimal")
        else
            minimal_ms=$(cd "$folder" && "$timer" 'Fenêtre minimale' "$minimal")
            program_ms=$(cd "$folder" && "$timer" VORTAN "$program")
        fi
        ((i == 0)) && continue # warm-up
        ratios+=("$(awk -v p="$program_ms" -v m="$minimal_ms" 'BEGIN { printf "%.3f", p / m }')")
        echo "startup-bench: $(basename "$folder") pair $i: $program_ms ms against $minimal_ms ms" >&2
    done
    printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $1 } END { printf "%.2f", (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }'
}

empty=$(ratio_in "$work/empty")
full=$(ratio_in "$work/full")
echo "| start-up to the main window drawn / a bare Qt window (median of $pairs paired runs) | empty folder: ${empty}× | $files files: ${full}× |"
