# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Paired timing for the benchmark scripts; sourced, not run. A row times a command against a
# baseline in turn (warm-up pair, then A B A B ...) and prints one Markdown table row:
#
#   | `label` | `baseline label` | median ratio | min–max ratio | median s | baseline median s |
#   median CPU s of the command | peak MiB |
#
# The ratios are command time / baseline time, pair by pair, so slow phases of a shared machine hit
# both sides of a pair alike. Before every run, untimed, the row's cleanup runs (it removes the
# outputs: an existing output makes the next writer pay for freeing it) and dirty pages are flushed,
# so that one run's write-back does not land in the next.
#
# The caller sets:
#   PAIRED_PAIRS      timed pairs per row (the warm-up pair comes on top)
#   PAIRED_WORK       a folder for the helper files
# Commands are bash snippets run with `bash -o pipefail -c`, so pipes and loops work; what they
# need (paths, programs) they take from exported variables.

# shellcheck disable=SC2034 # for the scripts that source this file
PAIRED_TABLE_HEADER='| Command | Baseline | Ratio (median) | Ratio (min–max) | Command (s) | Baseline (s) | Command CPU (s) | Peak RSS (MiB) |
|---|---|---:|---:|---:|---:|---:|---:|'

# Runs one snippet after its cleanup; sets paired_usec (wall time), paired_cpu (user + system
# seconds of all its processes) and paired_kib (peak RSS of the largest process it ran). Stops the script, with the command's output, when the command fails.
paired_run_once() { # cleanup snippet
    bash -c "$1"
    sync
    local start=${EPOCHREALTIME//[.,]/}
    if ! /usr/bin/time -f '%M %U %S' -o "$PAIRED_WORK/paired-time.txt" \
        bash -o pipefail -c "$2" >"$PAIRED_WORK/paired-log.txt" 2>&1; then
        echo "failed: $2" >&2
        cat "$PAIRED_WORK/paired-log.txt" >&2
        exit 1
    fi
    local end=${EPOCHREALTIME//[.,]/}
    paired_usec=$((end - start))
    local user system
    read -r paired_kib user system < <(tail -n 1 "$PAIRED_WORK/paired-time.txt")
    paired_cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')
}

# Median, minimum and maximum of numbers, one a line: "median min max".
paired_stats() {
    sort -g | awk '{ v[NR] = $1 }
        END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'
}

# Times `command` against `baseline` and prints the table row.
paired_row() { # label baseline_label cleanup command baseline
    # A bar would end the table cell: escape it.
    local label=${1//|/\\|} baseline_label=${2//|/\\|} cleanup=$3 command=$4 baseline=$5
    local ratios=() command_times=() command_cpu=() baseline_times=() peak=0 pair a
    echo "timing: $label (vs $baseline_label)" >&2
    for ((pair = 0; pair <= PAIRED_PAIRS; ++pair)); do
        paired_run_once "$cleanup" "$command"
        a=$paired_usec
        command_cpu+=("$paired_cpu")
        ((paired_kib > peak)) && peak=$paired_kib
        paired_run_once "$cleanup" "$baseline"
        ((pair == 0)) && continue # warm-up
        ratios+=("$(awk -v a="$a" -v b="$paired_usec" 'BEGIN { printf "%.4f", a / b }')")
        command_times+=("$a")
        baseline_times+=("$paired_usec")
    done
    bash -c "$cleanup"
    local ratio_median ratio_min ratio_max command_median baseline_median cpu_median
    read -r ratio_median ratio_min ratio_max < <(printf '%s\n' "${ratios[@]}" | paired_stats)
    read -r command_median _ _ < <(printf '%s\n' "${command_times[@]}" | paired_stats)
    read -r baseline_median _ _ < <(printf '%s\n' "${baseline_times[@]}" | paired_stats)
    read -r cpu_median _ _ < <(printf '%s\n' "${command_cpu[@]:1}" | paired_stats)
    # awk would take the backslashes of the labels as escapes: it only formats the numbers.
    # shellcheck disable=SC2016
    printf '| `%s` | `%s` | %s |\n' "$label" "$baseline_label" "$(awk -v r="$ratio_median" -v lo="$ratio_min" \
        -v hi="$ratio_max" -v c="$command_median" -v b="$baseline_median" -v u="$cpu_median" -v k="$peak" \
        'BEGIN { printf "%.2f× | %.2f–%.2f× | %.3f | %.3f | %.2f | %.1f", r, lo, hi, c / 1e6, b / 1e6, u, k / 1024 }')"
}
