#!/usr/bin/env bash
# Times whole vortan-cli runs against plain copies of the same file (dd, cp, openssl) and prints a
# Markdown table. Run by hand on a quiet machine; it takes a few minutes with the default 1 GiB file.
#
#   bench/run-bench.sh [--memory-check] [BUILD_DIR] [SIZE_MIB]
#
# BUILD_DIR defaults to build/release in the source tree and SIZE_MIB to 1024. When
# BUILD_DIR/apps/vortan-cli/vortan-cli does not exist, a Release tree is configured and built there.
# VORTAN_CLI=/path/to/program runs that program instead of the built one (nothing is built then);
# it must take the same arguments as vortan-cli. Files go to a temporary folder under TMPDIR (or
# /tmp), which needs room for three files of SIZE_MIB and is removed at the end.
#
# --memory-check only scrambles a 64 MiB file and a SIZE_MIB file once each and prints the two peak
# resident set sizes: they should be about the same whatever the file size.

set -euo pipefail

readonly RUNS=3
readonly KINDS=(simple-cs simple-om keyed-cs keyed-om)
readonly MEMORY_CHECK_SMALL_MIB=64
# Fixed AES key and IV: one pair makes the random-looking source, the other is the openssl row's.
readonly FILL_KEY=000102030405060708090a0b0c0d0e0f
readonly FILL_IV=00000000000000000000000000000000
readonly OPENSSL_KEY=2b7e151628aed2a6abf7158809cf4f3c
readonly OPENSSL_IV=f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff

usage() {
    sed -n '2,15s/^# \{0,1\}//p' "$0"
}

die() {
    echo "run-bench: $*" >&2
    exit 1
}

note() {
    echo "run-bench: $*" >&2
}

# ---------------------------------------------------------------------------------------------------
# Arguments

memory_check=0
positional=()
for arg in "$@"; do
    case "$arg" in
    --memory-check) memory_check=1 ;;
    -h | --help)
        usage
        exit 0
        ;;
    -*) die "unknown option $arg (see --help)" ;;
    *) positional+=("$arg") ;;
    esac
done
((${#positional[@]} <= 2)) || die "too many arguments (see --help)"

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_root=$(dirname "$script_dir")

build_dir=${positional[0]:-$repo_root/build/release}
[[ $build_dir == /* ]] || build_dir=$PWD/$build_dir
size_mib=${positional[1]:-1024}
[[ $size_mib =~ ^[1-9][0-9]*$ ]] || die "SIZE_MIB must be a whole number of MiB, got '$size_mib'"

# ---------------------------------------------------------------------------------------------------
# Tools

if ! /usr/bin/time --version 2>&1 | grep -q 'GNU'; then
    die "GNU time is needed as /usr/bin/time (Debian package 'time')"
fi
command -v openssl >/dev/null || die "openssl is needed"

if [[ -n ${VORTAN_CLI:-} ]]; then
    cli=$VORTAN_CLI
    [[ -x $cli ]] || cli=$(command -v "$cli") || die "VORTAN_CLI=$VORTAN_CLI is not a program"
    note "using VORTAN_CLI=$cli"
else
    cli=$build_dir/apps/vortan-cli/vortan-cli
    if [[ ! -x $cli ]]; then
        note "no $cli yet: building a Release tree in $build_dir"
        cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORTAN_BUILD_TESTS=OFF >&2
        cmake --build "$build_dir" --target vortan-cli >&2
        [[ -x $cli ]] || die "the build did not produce $cli"
    fi
fi

# ---------------------------------------------------------------------------------------------------
# Work folder and input files

work=$(mktemp -d "${TMPDIR:-/tmp}/vortan-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# Source, scrambled copy and unscrambled copy exist together at most.
needed_kib=$((3 * size_mib * 1024 + 64 * 1024))
available_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if ((available_kib < needed_kib)); then
    die "$work has $((available_kib / 1024)) MiB free, $((needed_kib / 1024)) MiB needed"
fi

# AES-CTR over zeros: as good as /dev/urandom for this and much faster.
make_random_file() { # file size_mib
    head -c "$(($2 * 1024 * 1024))" /dev/zero | openssl enc -aes-128-ctr -K "$FILL_KEY" -iv "$FILL_IV" >"$1"
}

src=$work/source.bin
dst=$work/out.bin
key_file=$work/key.txt
time_file=$work/time.txt
log_file=$work/command.log

note "making a $size_mib MiB source file in $work"
make_random_file "$src" "$size_mib"

# Sixteen characters that any key dialog accepts; no line end.
key_chars=$(head -c 4096 /dev/urandom | LC_ALL=C tr -dc 'A-Za-z0-9')
printf '%s' "${key_chars:0:16}" >"$key_file"

# Sets key_args to the key arguments of a kind: none for the keyless ones.
set_key_args() { # kind
    key_args=()
    case "$1" in
    keyed-*) key_args=(--key-file "$key_file") ;;
    esac
}

# ---------------------------------------------------------------------------------------------------
# Timing

# Runs a command once under GNU time and sets run_seconds and run_kib. Beforehand, not timed, the
# output file is removed and dirty pages are flushed so that one run's write-back does not land in
# the next. Stops the script, showing the command's output, when the command fails.
run_once() { # output_file command...
    local output=$1
    shift
    rm -f "$output"
    sync
    if ! /usr/bin/time -f '%e %M' -o "$time_file" "$@" >"$log_file" 2>&1; then
        echo "run-bench: failed: $*" >&2
        cat "$log_file" >&2
        exit 1
    fi
    read -r run_seconds run_kib <"$time_file"
}

declare -A median_seconds peak_kib

# Runs a command RUNS times; keeps the median wall time and the highest peak RSS under `label`.
measure() { # label output_file command...
    local label=$1 output=$2
    shift 2
    local times=() peak=0 i
    note "timing: $label"
    for ((i = 0; i < RUNS; ++i)); do
        run_once "$output" "$@"
        times+=("$run_seconds")
        if ((run_kib > peak)); then
            peak=$run_kib
        fi
    done
    median_seconds[$label]=$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((RUNS + 1) / 2))p")
    peak_kib[$label]=$peak
}

mib() { # kib
    awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'
}

# ---------------------------------------------------------------------------------------------------
# Memory check

if ((memory_check)); then
    small=$work/small.bin
    make_random_file "$small" "$MEMORY_CHECK_SMALL_MIB"
    cat "$small" "$src" >/dev/null
    set_key_args keyed-om
    run_once "$dst" "$cli" scramble --kind keyed-om --quiet "${key_args[@]}" "$small" "$dst"
    small_kib=$run_kib
    run_once "$dst" "$cli" scramble --kind keyed-om --quiet "${key_args[@]}" "$src" "$dst"
    large_kib=$run_kib
    rm -f "$dst"
    echo "Peak resident memory of vortan-cli scramble --kind keyed-om:"
    echo "- $MEMORY_CHECK_SMALL_MIB MiB file: $(mib "$small_kib") MiB"
    echo "- $size_mib MiB file: $(mib "$large_kib") MiB"
    # Allow a little noise: a quarter more or 4 MiB, whichever is larger.
    margin_kib=$((small_kib / 4 > 4096 ? small_kib / 4 : 4096))
    if ((large_kib <= small_kib + margin_kib)); then
        echo "Memory does not grow with the file size."
    else
        echo "Memory grows with the file size."
        exit 1
    fi
    exit 0
fi

# ---------------------------------------------------------------------------------------------------
# Whole runs

note "warming the page cache"
cat "$src" >/dev/null

measure "dd bs=1M" "$dst" dd if="$src" of="$dst" bs=1M
measure "dd bs=2048" "$dst" dd if="$src" of="$dst" bs=2048
measure "cp" "$dst" cp "$src" "$dst"
measure "openssl enc -aes-128-ctr" "$dst" openssl enc -aes-128-ctr -K "$OPENSSL_KEY" -iv "$OPENSSL_IV" \
    -in "$src" -out "$dst"

scrambled=$work/scrambled.bin
declare -A round_trip
for kind in "${KINDS[@]}"; do
    set_key_args "$kind"
    # The scrambled file of the last timed run is the input of the unscramble runs.
    measure "vortan-cli scramble $kind" "$scrambled" \
        "$cli" scramble --kind "$kind" --quiet "${key_args[@]}" "$src" "$scrambled"
    measure "vortan-cli unscramble $kind" "$dst" \
        "$cli" unscramble --kind "$kind" --quiet "${key_args[@]}" "$scrambled" "$dst"
    if cmp -s "$src" "$dst"; then
        round_trip[$kind]="gives back the source"
    else
        round_trip[$kind]="DOES NOT give back the source"
    fi
    rm -f "$scrambled" "$dst"
done

# ---------------------------------------------------------------------------------------------------
# Report

baseline=${median_seconds["dd bs=1M"]}
cpu=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
fs_type=$(df -PT "$work" | awk 'NR == 2 { print $2 }')

echo "Source: $size_mib MiB of random bytes on $fs_type ($(dirname "$work")); median of $RUNS runs each."
if [[ -n $cpu ]]; then
    echo "CPU: $cpu ($(nproc) threads)."
fi
echo
echo "| Command | Median (s) | vs dd bs=1M | Peak RSS (MiB) |"
echo "|---|---:|---:|---:|"
ordered=()
for kind in "${KINDS[@]}"; do
    ordered+=("vortan-cli scramble $kind")
done
for kind in "${KINDS[@]}"; do
    ordered+=("vortan-cli unscramble $kind")
done
ordered+=("dd bs=1M" "dd bs=2048" "cp" "openssl enc -aes-128-ctr")
for label in "${ordered[@]}"; do
    seconds=${median_seconds[$label]}
    ratio=$(awk -v s="$seconds" -v b="$baseline" 'BEGIN { if (b > 0) printf "%.2f", s / b; else print "n/a" }')
    echo "| \`$label\` | $seconds | $ratio | $(mib "${peak_kib[$label]}") |"
done
echo

failed=0
for kind in "${KINDS[@]}"; do
    echo "- unscramble $kind ${round_trip[$kind]} (cmp)."
    [[ ${round_trip[$kind]} == "gives back the source" ]] || failed=1
done
exit "$failed"
