#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a program under a headless weston of its own, on a private runtime folder.
#   with-weston.sh WESTON PROGRAM [ARGS...]
set -euo pipefail
weston=$1
shift

runtime=$(mktemp -d "${TMPDIR:-/tmp}/vortan-weston.XXXXXX")
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
"$weston" --backend=headless-backend.so --socket=vortan-test --idle-time=0 --width=1280 --height=1024 \
    >"$runtime/weston.log" 2>&1 &
compositor=$!
trap 'kill "$compositor" 2>/dev/null || true; wait "$compositor" 2>/dev/null || true; rm -rf "$runtime"' EXIT
for _ in $(seq 200); do
    [[ -S $runtime/vortan-test ]] && break
    sleep 0.05
done
if [[ ! -S $runtime/vortan-test ]]; then
    echo "with-weston: weston did not start" >&2
    cat "$runtime/weston.log" >&2
    exit 1
fi
export WAYLAND_DISPLAY=vortan-test
"$@"
