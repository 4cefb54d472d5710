#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a program on a fresh Xvfb screen of 1280 x 1024 with openbox as window manager.
#   with-openbox.sh XVFB_RUN OPENBOX PROGRAM [ARGS...]
set -euo pipefail
xvfb_run=$1
openbox=$2
shift 2

if [[ ${1:-} != --inside ]]; then
    exec "$xvfb_run" -a -s '-screen 0 1280x1024x24 -nolisten tcp' "$0" "$xvfb_run" "$openbox" --inside "$@"
fi
shift

"$openbox" --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
# The window manager is ready once it announces itself on the root window.
for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done
"$@"
