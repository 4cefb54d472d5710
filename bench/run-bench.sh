#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Times whole vortan-cli runs against plain copies of the same data, pair by pair, and prints a
# Markdown table with the machine it ran on. Run by hand, on a machine as quiet as can be had.
#
#   bench/run-bench.sh [--size MIB] [--pairs N] [--files N] [--quick] [--only REGEX] [--memory-check] [BUILD_DIR]
#
#   --size MIB      size of the large source file (default 1024; 64 makes a quick run); every kind
#                   is also timed on a 64 MiB source
#   --pairs N       timed pairs per row, after one warm-up pair (default 9, at least 7)
#   --files N       files of 4 KiB in the small-files rows (default 1000, 250 with --quick)
#   --quick         times the kinds against plain dd bs=1M on the 64 MiB source only (against
#                   dd conv=fsync still at both sizes) and makes 250 small files unless --files
#                   says otherwise: about 10 minutes instead of 20
#   --only REGEX    times only the rows whose "COMMAND vs BASELINE" matches REGEX (grep -E), for
#                   instance 'scramble keyed-om, 64 MiB vs dd bs=1M conv=fsync' or 'small files'
#   --memory-check  only scrambles a 64 MiB file and a --size file and checks that the peak memory
#                   is the same for both and at most 16 MiB
#
# Each row runs its command and its baseline in turn (A B A B ...) and gives the median and the
# range of the pair-by-pair ratios: command time / baseline time. vortan-cli writes every file it
# makes to disk before it ends (fdatasync of the file, then fsync of its folder), so each kind,
# scrambling and unscrambling, is timed at both sizes against `dd bs=1M conv=fsync` (the copy, then
# on disk) as well as against `dd bs=1M` (the copy into the page cache only), and the small files
# against `cp` then `sync FILE` for each file as well as against `cp` alone. The other rows use the
# --size source.
#
# A full run with the defaults takes about 20 minutes on two cores and a disk that writes about
# 1 GiB/s, half of it in the two small-files rows (each pair starts 1000 programs on each side,
# 2000 for `cp` then `sync FILE`); the rows on disk take longer on a slower disk.
#
# BUILD_DIR defaults to build/release; when it has no vortan-cli, a Release tree (no sanitizers) is
# configured and built there. VORTAN_CLI=/path/to/program times that program instead (nothing is
# built). Files go to a temporary folder under TMPDIR (or /tmp), which needs room for three files
# of --size MiB and three of 64 MiB.
#
# bench/startup-bench.sh adds the desktop program's start-up against a bare Qt window (with
# --only, when REGEX matches "startup-bench.sh").
#
# When bench/gui-job-bench.sh exists and is executable, it runs after the other rows (with --only,
# when REGEX matches "gui-job-bench.sh"; without xvfb-run or openbox, it is skipped with a note),
# and the table rows it prints (lines starting with "|") join the table; without it, its rows are
# just left out. It gets BUILD_DIR as its argument, and VORTAN_BENCH_SOURCE (the source file),
# VORTAN_BENCH_KEY_FILE, VORTAN_BENCH_WORK (a folder of its own), VORTAN_BENCH_BUILD_DIR,
# VORTAN_BENCH_SIZE_MIB and VORTAN_BENCH_PAIRS in its environment, and can source
# bench/paired-timing.sh to time its rows the same way.

# The commands are snippets that bash -c expands later: the single quotes are meant.
# shellcheck disable=SC2016
# shellcheck source-path=SCRIPTDIR

set -euo pipefail

readonly KINDS=(simple-cs simple-om keyed-cs keyed-om)
# The second size of the kind rows, and the small file of the memory check.
readonly SMALL_SOURCE_MIB=64
readonly MEMORY_LIMIT_KIB=$((16 * 1024))
readonly MIN_PAIRS=7
readonly SMALL_FILE_BYTES=4096
readonly SMALL_FILES=1000 QUICK_SMALL_FILES=250
# The baselines of the kind rows, as they show in the table; what follows "dd " are its options.
readonly PLAIN_DD='dd bs=1M' FSYNC_DD='dd bs=1M conv=fsync'
# Fixed AES key and IV: one pair makes the random-looking source, the other is the openssl row's.
readonly FILL_KEY=000102030405060708090a0b0c0d0e0f
readonly FILL_IV=00000000000000000000000000000000
readonly OPENSSL_KEY=2b7e151628aed2a6abf7158809cf4f3c
readonly OPENSSL_IV=f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff

usage() {
    sed -n '2,/^$/s/^# \{0,1\}//p' "$0"
}

die() {
    echo "run-bench: $*" >&2
    exit 1
}

note() {
    echo "run-bench: $*" >&2
}

whole_number() { # name value
    [[ $2 =~ ^[1-9][0-9]*$ ]] || die "$1 must be a positive whole number, got '$2'"
}

# ---------------------------------------------------------------------------------------------------
# Arguments

memory_check=0
quick=0
size_mib=1024
pairs=9
small_files=
only=
positional=()
while (($# > 0)); do
    case "$1" in
    --memory-check) memory_check=1 ;;
    --quick) quick=1 ;;
    --size | --pairs | --files | --only)
        (($# >= 2)) || die "$1 needs a value (see --help)"
        case "$1" in
        --size) size_mib=$2 ;;
        --pairs) pairs=$2 ;;
        --files) small_files=$2 ;;
        --only) only=$2 ;;
        esac
        shift
        ;;
    --size=*) size_mib=${1#*=} ;;
    --pairs=*) pairs=${1#*=} ;;
    --files=*) small_files=${1#*=} ;;
    --only=*) only=${1#*=} ;;
    -h | --help)
        usage
        exit 0
        ;;
    -*) die "unknown option $1 (see --help)" ;;
    *) positional+=("$1") ;;
    esac
    shift
done
((${#positional[@]} <= 1)) || die "too many arguments (see --help)"
[[ -n $small_files ]] || small_files=$((quick ? QUICK_SMALL_FILES : SMALL_FILES))
whole_number --size "$size_mib"
whole_number --pairs "$pairs"
whole_number --files "$small_files"
((pairs >= MIN_PAIRS)) || die "--pairs must be at least $MIN_PAIRS for a median that means something"

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_root=$(dirname "$script_dir")
source "$script_dir/paired-timing.sh"

build_dir=${positional[0]:-$repo_root/build/release}
[[ $build_dir == /* ]] || build_dir=$PWD/$build_dir

# ---------------------------------------------------------------------------------------------------
# Tools

if ! /usr/bin/time --version 2>&1 | grep -q 'GNU'; then
    die "GNU time is needed as /usr/bin/time (Debian package 'time')"
fi
command -v openssl >/dev/null || die "openssl is needed"

if [[ -n ${VORTAN_CLI:-} ]]; then
    CLI=$VORTAN_CLI
    [[ -x $CLI ]] || CLI=$(command -v "$CLI") || die "VORTAN_CLI=$VORTAN_CLI is not a program"
    note "using VORTAN_CLI=$CLI"
else
    CLI=$build_dir/apps/vortan-cli/vortan-cli
    if [[ ! -x $CLI ]]; then
        note "no $CLI yet: building a Release tree in $build_dir"
        cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
            -DVORTAN_BUILD_BENCHMARKS=ON -DVORTAN_SANITIZE=OFF >&2
        cmake --build "$build_dir" --target vortan-cli >&2
        [[ -x $CLI ]] || die "the build did not produce $CLI"
    fi
fi
export CLI

# ---------------------------------------------------------------------------------------------------
# Work folder and input files

work=$(mktemp -d "${TMPDIR:-/tmp}/vortan-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
export PAIRED_WORK=$work PAIRED_PAIRS=$pairs

# Both sources, a scrambled copy and an output exist together at most.
needed_kib=$((3 * (size_mib + SMALL_SOURCE_MIB) * 1024 + 2 * small_files * SMALL_FILE_BYTES / 1024 + 64 * 1024))
available_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if ((available_kib < needed_kib)); then
    die "$work has $((available_kib / 1024)) MiB free, $((needed_kib / 1024)) MiB needed"
fi

# AES-CTR over zeros: as good as /dev/urandom for this and much faster.
make_random_file() { # file size_mib
    head -c "$(($2 * 1024 * 1024))" /dev/zero | openssl enc -aes-128-ctr -K "$FILL_KEY" -iv "$FILL_IV" >"$1"
}

export SRC=$work/source.bin SRC_64=$work/source-64.bin OUT=$work/out.bin KEY=$work/key.txt
export SCRAMBLED=$work/scrambled.bin SMALL_IN=$work/small-in SMALL_OUT=$work/small-out

note "making a $size_mib MiB source file in $work"
make_random_file "$SRC" "$size_mib"
if ((size_mib == SMALL_SOURCE_MIB)); then
    SRC_64=$SRC
else
    make_random_file "$SRC_64" "$SMALL_SOURCE_MIB"
fi

# The sizes of the kind rows, smaller first, and the variable that holds each one's source.
if ((size_mib < SMALL_SOURCE_MIB)); then
    sizes=("$size_mib" "$SMALL_SOURCE_MIB")
elif ((size_mib == SMALL_SOURCE_MIB)); then
    sizes=("$size_mib")
else
    sizes=("$SMALL_SOURCE_MIB" "$size_mib")
fi
source_variable() { # size_mib
    if (($1 == size_mib)); then echo SRC; else echo SRC_64; fi
}

# Sixteen characters that any key dialog accepts; no line end.
key_chars=$(head -c 4096 /dev/urandom | LC_ALL=C tr -dc 'A-Za-z0-9')
printf '%s' "${key_chars:0:16}" >"$KEY"

key_args() { # kind
    case "$1" in
    keyed-*) printf '%s' ' --key-file "$KEY"' ;;
    esac
}

mib() { # kib
    awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'
}

# ---------------------------------------------------------------------------------------------------
# Memory check

if ((memory_check)); then
    cat "$SRC_64" "$SRC" >/dev/null
    paired_run_once 'rm -f "$OUT"' '"$CLI" scramble --kind keyed-om --quiet --key-file "$KEY" "$SRC_64" "$OUT"'
    small_kib=$paired_kib
    paired_run_once 'rm -f "$OUT"' '"$CLI" scramble --kind keyed-om --quiet --key-file "$KEY" "$SRC" "$OUT"'
    large_kib=$paired_kib
    rm -f "$OUT"
    echo "Peak resident memory of vortan-cli scramble --kind keyed-om:"
    echo "- $SMALL_SOURCE_MIB MiB file: $(mib "$small_kib") MiB"
    echo "- $size_mib MiB file: $(mib "$large_kib") MiB"
    # Allow a little noise: a quarter more or 4 MiB, whichever is larger.
    margin_kib=$((small_kib / 4 > 4096 ? small_kib / 4 : 4096))
    if ((large_kib > small_kib + margin_kib)); then
        echo "Memory grows with the file size."
        exit 1
    fi
    if ((large_kib > MEMORY_LIMIT_KIB)); then
        echo "Memory does not grow with the file size, but is above $(mib "$MEMORY_LIMIT_KIB") MiB."
        exit 1
    fi
    echo "Memory does not grow with the file size and stays within $(mib "$MEMORY_LIMIT_KIB") MiB."
    exit 0
fi

# ---------------------------------------------------------------------------------------------------
# Rows

wanted() { # label [baseline_label]
    local name=$1
    (($# < 2)) || name+=" vs $2"
    [[ -z $only ]] || grep -Eq -- "$only" <<<"$name"
}

rows=()
failures=()
round_trips=0

row() { # label baseline_label cleanup command baseline
    wanted "$1" "$2" || return 0
    local line started=$SECONDS
    line=$(paired_row "$@") || exit 1
    rows+=("$line")
    note "  $((SECONDS - started)) s"
}

readonly DD_1M_OF_SRC='dd if="$SRC" of="$OUT" bs=1M status=none'
readonly REMOVE_OUT='rm -f "$OUT"'

# Sets baselines to the dd baselines of the kind rows at a size: --quick leaves plain dd to the
# small source, where it costs little; conv=fsync does the same work as vortan-cli and always runs.
kind_baselines() { # size_mib
    baselines=("$FSYNC_DD")
    if ((!quick || $1 == SMALL_SOURCE_MIB)); then
        baselines=("$PLAIN_DD" "$FSYNC_DD")
    fi
}

# The kind rows of one command, one per dd baseline, reading the file that the variable holds.
kind_rows() { # label size_mib input_variable command
    local baseline baselines
    kind_baselines "$2"
    for baseline in "${baselines[@]}"; do
        row "$1" "$baseline" "$REMOVE_OUT" "$4" "dd if=\"\$$3\" of=\"\$OUT\" status=none ${baseline#dd }"
    done
}

kind_rows_wanted() { # label size_mib
    local baseline baselines
    kind_baselines "$2"
    for baseline in "${baselines[@]}"; do
        wanted "$1" "$baseline" && return 0
    done
    return 1
}

machine_line() {
    local cpu cores fs
    cpu=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
    cores=$(nproc)
    fs=$(df -PT "$work" | awk 'NR == 2 { print $2 }')
    echo "Machine: ${cpu:-unknown CPU}, $cores cores, $(awk '/^MemTotal/ { printf "%.0f", $2 / 1048576 }' \
        /proc/meminfo) GiB RAM, Linux $(uname -r); files on $fs ($(dirname "$work")); $(date -u '+%Y-%m-%d %H:%M UTC')."
}

load_now() {
    cut -d ' ' -f 1-3 /proc/loadavg
}

machine=$(machine_line)
load_at_start=$(load_now)
note "$machine"
note "load average at start: $load_at_start"

note "warming the page cache"
cat "$SRC" "$SRC_64" >/dev/null

for size in "${sizes[@]}"; do
    input=$(source_variable "$size")
    for kind in "${KINDS[@]}"; do
        options="--kind $kind --quiet$(key_args "$kind")"
        kind_rows "vortan-cli scramble $kind, $size MiB" "$size" "$input" \
            "\"\$CLI\" scramble $options \"\$$input\" \"\$OUT\""
        label="vortan-cli unscramble $kind, $size MiB"
        kind_rows_wanted "$label" "$size" || continue
        # The input of the unscramble rows is made untimed; the last run's output must be the source.
        eval "\"\$CLI\" scramble $options \"\$$input\" \"\$SCRAMBLED\""
        unscramble="\"\$CLI\" unscramble $options \"\$SCRAMBLED\" \"\$OUT\""
        kind_rows "$label" "$size" SCRAMBLED "$unscramble"
        bash -c "$unscramble"
        cmp -s "${!input}" "$OUT" || failures+=("unscramble $kind does not give back the $size MiB source")
        ((++round_trips))
        rm -f "$SCRAMBLED" "$OUT"
    done
done

row "cat | vortan-cli scramble keyed-om - - | cat" "cat | cat" "$REMOVE_OUT" \
    'cat "$SRC" | "$CLI" scramble --kind keyed-om --quiet --key-file "$KEY" - - | cat >"$OUT"' \
    'cat "$SRC" | cat >"$OUT"'

# Both rows run the same loop of vortan-cli; each of its jobs syncs its file, as `sync FILE` does
# for the copy of the second baseline (GNU coreutils: fsync of that file only).
small_label="vortan-cli scramble keyed-om, $small_files small files of 4 KiB"
small_command='for f in "$SMALL_IN"/*; do "$CLI" scramble --kind keyed-om --quiet --key-file "$KEY" "$f" "$SMALL_OUT/${f##*/}"; done'
small_cleanup='rm -rf "$SMALL_OUT" && mkdir "$SMALL_OUT"'
if wanted "$small_label" "cp, same loop" || wanted "$small_label" "cp then sync FILE, same loop"; then
    mkdir -p "$SMALL_IN"
    head -c "$((small_files * SMALL_FILE_BYTES))" "$SRC" | split -b "$SMALL_FILE_BYTES" -a 6 -d - "$SMALL_IN/f"
    row "$small_label" "cp, same loop" "$small_cleanup" "$small_command" \
        'for f in "$SMALL_IN"/*; do cp "$f" "$SMALL_OUT/${f##*/}"; done'
    row "$small_label" "cp then sync FILE, same loop" "$small_cleanup" "$small_command" \
        'for f in "$SMALL_IN"/*; do cp "$f" "$SMALL_OUT/${f##*/}" && sync "$SMALL_OUT/${f##*/}"; done'
    rm -rf "$SMALL_IN" "$SMALL_OUT"
fi

row "openssl enc -aes-128-ctr" "dd bs=1M" "$REMOVE_OUT" \
    "openssl enc -aes-128-ctr -K $OPENSSL_KEY -iv $OPENSSL_IV -in \"\$SRC\" -out \"\$OUT\"" "$DD_1M_OF_SRC"
row "dd bs=2048" "dd bs=1M" "$REMOVE_OUT" 'dd if="$SRC" of="$OUT" bs=2048 status=none' "$DD_1M_OF_SRC"
row "cp" "dd bs=1M" "$REMOVE_OUT" 'cp "$SRC" "$OUT"' "$DD_1M_OF_SRC"

gui_bench=$script_dir/gui-job-bench.sh
if ! wanted "gui-job-bench.sh"; then
    :
elif [[ ! -x $gui_bench ]]; then
    note "no executable $gui_bench: no desktop program row"
elif ! command -v xvfb-run >/dev/null || ! command -v openbox >/dev/null; then
    note "no xvfb-run or no openbox: no desktop program row"
else
    note "running $gui_bench"
    gui_work=$work/gui
    mkdir -p "$gui_work"
    started=$SECONDS
    if gui_output=$(VORTAN_BENCH_SOURCE=$SRC VORTAN_BENCH_KEY_FILE=$KEY VORTAN_BENCH_WORK=$gui_work \
        VORTAN_BENCH_BUILD_DIR=$build_dir VORTAN_BENCH_SIZE_MIB=$size_mib VORTAN_BENCH_PAIRS=$pairs \
        "$gui_bench" "$build_dir"); then
        while IFS= read -r line; do
            [[ $line == '|'* ]] && rows+=("$line")
        done <<<"$gui_output"
    else
        failures+=("$gui_bench failed (status $?): its rows are missing")
    fi
    note "  $((SECONDS - started)) s"
    rm -rf "$gui_work"
fi

# The desktop program's start-up against a bare Qt window, in an empty folder and a full one.
startup_bench=$script_dir/startup-bench.sh
if ! wanted "startup-bench.sh"; then
    :
elif ! command -v xvfb-run >/dev/null || ! command -v openbox >/dev/null; then
    note "no xvfb-run or no openbox: no start-up row"
else
    note "running $startup_bench"
    started=$SECONDS
    if startup_output=$("$startup_bench" "$build_dir" "$pairs"); then
        while IFS= read -r line; do
            [[ $line == '|'* ]] && rows+=("$line")
        done <<<"$startup_output"
    else
        failures+=("$startup_bench failed (status $?): its row is missing")
    fi
    note "  $((SECONDS - started)) s"
fi

# ---------------------------------------------------------------------------------------------------
# Report

echo "$machine"
echo "Load average (1, 5, 15 min): $load_at_start at the start, $(load_now) at the end."
if ((${#sizes[@]} > 1)); then
    sources="Sources: ${sizes[0]} MiB and ${sizes[1]} MiB of random bytes, in the page cache; the rows without a size read the $size_mib MiB one."
else
    sources="Source: $size_mib MiB of random bytes, in the page cache."
fi
fmt -w 100 <<EOF
$sources vortan-cli writes every file it makes to disk before it ends (fdatasync of the file, then fsync of its folder); \`dd bs=1M conv=fsync\` and \`cp\` then \`sync FILE\` write their copy to disk too (fsync of the file), \`dd bs=1M\` and \`cp\` alone leave it in the page cache. Each row: one warm-up pair, then $pairs pairs of runs, command then baseline; ratio = command time / baseline time of the same pair.
EOF
echo
echo "$PAIRED_TABLE_HEADER"
printf '%s\n' "${rows[@]}"
echo
status=0
if ((${#failures[@]} > 0)); then
    printf -- '- %s\n' "${failures[@]}"
    status=1
elif ((round_trips > 0)); then
    echo "- Every unscramble row gave back the source (cmp)."
fi
note "the whole run took $((SECONDS / 60)) min $((SECONDS % 60)) s"
exit "$status"
