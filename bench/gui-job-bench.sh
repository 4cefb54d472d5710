#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Times a simple scrambling through the desktop program's windows (the progress window on an Xvfb
# screen with openbox) against the same job through vortan-cli, and prints one Markdown table row:
# the median, over paired runs, of (windows time / vortan-cli time), at 64 MiB and 1 GiB (or at
# VORTAN_BENCH_SIZE_MIB, which bench/run-bench.sh sets to its --size).
#
#   bench/gui-job-bench.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build/release (configured as Release and built when the programs are
# missing); RUNS (default 5) paired runs per size. Needs xvfb-run and openbox; files go to a
# temporary folder under TMPDIR (or /tmp), which needs room for three files of the larger size.
set -euo pipefail

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_root=$(dirname "$script_dir")
build_dir=${1:-$repo_root/build/release}
[[ $build_dir == /* ]] || build_dir=$PWD/$build_dir
runs=${2:-5}
large_mib=${VORTAN_BENCH_SIZE_MIB:-1024}
[[ $large_mib =~ ^[1-9][0-9]*$ ]] || { echo "gui-job-bench: VORTAN_BENCH_SIZE_MIB=$large_mib is not a size" >&2; exit 1; }
# A sanitizer build (for a quick look) reports the toolkit's own leaks at exit; they are not the job's.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

gui=$build_dir/bench/gui/vortan-gui-job-bench
cli=$build_dir/apps/vortan-cli/vortan-cli
if [[ ! -x $gui || ! -x $cli ]]; then
    echo "gui-job-bench: building $gui and $cli" >&2
    cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVORTAN_BUILD_BENCHMARKS=ON >&2
    cmake --build "$build_dir" --target vortan-gui-job-bench vortan-cli >&2
fi

# Inside the X session: one openbox, then the measurements.
if [[ ${GUI_JOB_BENCH_INSIDE:-} != 1 ]]; then
    GUI_JOB_BENCH_INSIDE=1 exec xvfb-run -a -s '-screen 0 1280x1024x24 -nolisten tcp' "$0" "$build_dir" "$runs"
fi
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
work=$(mktemp -d "${TMPDIR:-/tmp}/vortan-gui-bench.XXXXXX")
trap 'kill "$wm" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

now_us() {
    echo $(($(date +%s%N) / 1000))
}

# Median of the ratios of RUNS paired runs on a SIZE_MIB file (the kind byte is random, so the
# outputs are compared from their second byte).
ratio_for() {
    local size_mib=$1 ratios=() i gui_ms cli_us start
    head -c "$((size_mib << 20))" /dev/urandom >"$work/source"
    for ((i = 0; i < runs; i++)); do
        rm -f "$work/gui.out" "$work/cli.out"
        # Every other pair the other way round: the second run of a pair shares the system with the
        # write-back of the first one's output.
        if ((i % 2 == 0)); then
            (cd "$work" && "$gui" "$work/source" "$work/gui.out") >"$work/gui.ms"
        fi
        start=$(now_us)
        "$cli" scramble --kind simple-cs --quiet "$work/source" "$work/cli.out"
        cli_us=$(($(now_us) - start))
        if ((i % 2 == 1)); then
            (cd "$work" && "$gui" "$work/source" "$work/gui.out") >"$work/gui.ms"
        fi
        gui_ms=$(cat "$work/gui.ms")
        cmp -s -i 1 "$work/gui.out" "$work/cli.out" || { echo "gui-job-bench: outputs differ" >&2; exit 1; }
        ratios+=("$(awk -v g="$gui_ms" -v c="$cli_us" 'BEGIN { printf "%.4f", g * 1000 / c }')")
    done
    printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $1 } END { printf "%.3f", (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }'
}

size_label() { # mib
    if (($1 % 1024 == 0)); then echo "$(($1 / 1024)) GiB"; else echo "$1 MiB"; fi
}

cells="64 MiB: $(ratio_for 64) |"
if ((large_mib != 64)); then
    cells+=" $(size_label "$large_mib"): $(ratio_for "$large_mib") |"
fi
echo "| job through the windows / vortan-cli (median of $runs paired runs) | $cells"
