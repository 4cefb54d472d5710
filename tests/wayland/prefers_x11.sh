#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# With both a Wayland compositor and an X server offered and no platform named, the program's
# main window appears on the X server.
#   prefers_x11.sh VORTAN   (with WAYLAND_DISPLAY and DISPLAY set)
set -euo pipefail
program=$1
[[ -n ${WAYLAND_DISPLAY:-} && -n ${DISPLAY:-} ]] || { echo "prefers_x11: needs both displays" >&2; exit 2; }
unset QT_QPA_PLATFORM

work=$(mktemp -d "${TMPDIR:-/tmp}/vortan-prefers-x11.XXXXXX")
cd "$work"
"$program" >"$work/log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
found=
for _ in $(seq 300); do
    # By the window's class, which is ASCII: its title is printed only in the caller's locale.
    if xwininfo -root -tree 2>/dev/null | grep -qi '("vortan" "vortan")'; then
        found=1
        break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
if [[ -z $found ]]; then
    echo "prefers_x11: no window of the program on the X server" >&2
    cat "$work/log" >&2
    exit 1
fi
echo "prefers_x11: the main window is on the X server"
