#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# check-package.sh SOURCE_DIR BUILD_DIR
# Builds the Debian package as README.md says and has lintian judge it: any error or warning fails,
# overridden or not, and so does any other tag that data/lintian-overrides does not override.
set -euo pipefail
source_dir=$1 build=$2

# Dated as dpkg-buildpackage dates a package, from its changelog, so that two builds match.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$source_dir/data/changelog" -STimestamp)
export SOURCE_DATE_EPOCH
quietly() { # COMMAND...: its output only when it fails
    local output
    output=$("$@" 2>&1) || { echo "ÉCHEC : $*" >&2; echo "$output" >&2; return 1; }
}
quietly cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF
quietly cmake --build "$build" -j"$(nproc)"
rm -f "$build"/*.deb
quietly cpack -B "$build" --config "$build/CPackConfig.cmake" -G DEB
deb=("$build"/vortan_*.deb)
[[ ${#deb[@]} == 1 && -f ${deb[0]} ]] || { echo "ÉCHEC : pas un seul paquet dans $build" >&2; exit 1; }

# The same tree packed twice gives the same bytes.
cp "${deb[0]}" "$build/first.deb.tmp"
quietly cpack -B "$build" --config "$build/CPackConfig.cmake" -G DEB
cmp "$build/first.deb.tmp" "${deb[0]}" || { echo "ÉCHEC : le paquet n'est pas reproductible" >&2; exit 1; }
rm "$build/first.deb.tmp"

lintian=(lintian --display-experimental --display-info --display-level +pedantic --color never)
"${lintian[@]}" --no-override --fail-on error,warning "${deb[0]}" >/dev/null ||
    { echo "ÉCHEC : lintian donne une erreur ou un avertissement (même remplacés) :" >&2; "${lintian[@]}" --no-override "${deb[0]}" >&2; exit 1; }
"${lintian[@]}" --fail-on error,warning,info,pedantic "${deb[0]}" ||
    { echo "ÉCHEC : lintian donne des étiquettes que data/lintian-overrides ne remplace pas" >&2; exit 1; }
echo "paquet ${deb[0]##*/} accepté par lintian"
