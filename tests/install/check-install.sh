#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# check-install.sh BUILD_DIR STAGE_DIR STARTUP_CHECK APP_ID VERSION
# Installs BUILD_DIR into STAGE_DIR and checks what a desktop finds there, then starts the staged
# program (its start-up check build, placed beside it) from other folders.
set -euo pipefail
build=$1 stage=$2 startup_check=$3 id=$4 version=$5

failures=0
fail() {
    echo "ÉCHEC : $*" >&2
    failures=$((failures + 1))
}

rm -rf "$stage"
cmake --install "$build" --prefix "$stage" >/dev/null
stage=$(realpath "$stage")
data=$stage/share/vortan

# The layout.
for file in bin/vortan bin/vortan-cli share/vortan/vortan.HLP share/vortan/Vortan.mid \
    "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
    share/bash-completion/completions/vortan-cli "share/icons/hicolor/scalable/apps/$id.svg" \
    share/doc/vortan/copyright share/doc/vortan/changelog.gz share/lintian/overrides/vortan; do
    [[ -f $stage/$file ]] || fail "$file n'est pas installé"
done
for size in 16 24 32 48 64 128 256; do
    png=$stage/share/icons/hicolor/${size}x${size}/apps/$id.png
    if [[ ! -f $png ]]; then
        fail "l'icône de $size px n'est pas installée"
        continue
    fi
    # Width and height are the big-endian words at bytes 16 and 20 of a PNG file.
    read -r width height < <(od -An -v -tu1 -j16 -N8 "$png" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
    [[ $width == "$size" && $height == "$size" ]] || fail "l'icône de $size px mesure ${width}x$height"
done
grep -q '<svg' "$stage/share/icons/hicolor/scalable/apps/$id.svg" || fail "l'icône vectorielle n'est pas du SVG"

# The desktop entry and the metainfo, as the desktop's own tools judge them.
desktop=$stage/share/applications/$id.desktop
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate a échoué"
[[ -z $report ]] || fail "desktop-file-validate : $report"
grep -qx 'Exec=vortan %f' "$desktop" || fail "l'entrée ne lance pas « vortan %f »"
grep -qx "Icon=$id" "$desktop" || fail "l'entrée ne nomme pas l'icône $id"
! grep -q '^Path=' "$desktop" || fail "l'entrée fixe encore le dossier de départ (Path=)"
appstreamcli validate --no-net "$stage/share/metainfo/$id.metainfo.xml" >/dev/null 2>&1 ||
    fail "appstreamcli validate : $(appstreamcli validate --no-net "$stage/share/metainfo/$id.metainfo.xml" 2>&1)"
grep -q "<release version=\"$version\"" "$stage/share/metainfo/$id.metainfo.xml" ||
    fail "la metainfo ne décrit pas la version $version"

# The manual pages, English and French, where man finds them for each language (-L stands for a
# French locale, which the machine may not have generated); no groff warning at the strictest level,
# the version in the title line.
for page in vortan vortan-cli; do
    for language in C:man1 fr_FR.UTF-8:fr/man1; do
        man=$stage/share/man/${language#*:}/$page.1.gz
        found=$(MANPATH=$stage/share/man man -L "${language%%:*}" -w "$page" 2>/dev/null) || true
        if [[ $found != "$man" ]]; then
            fail "man -L ${language%%:*} $page trouve « $found », pas $man"
            continue
        fi
        warnings=$(zcat "$man" | groff -k -ww -z -man 2>&1) || fail "groff refuse $man"
        [[ -z $warnings ]] || fail "groff sur $man : $warnings"
        zcat "$man" | grep -q "^\.TH .*\"Vortan $version\"" || fail "$man ne porte pas la version $version"
    done
done

# --help and --version answer without a display: the xcb platform would abort the program.
headless=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb)
output=$("${headless[@]}" "$stage/bin/vortan" --help) || fail "vortan --help a échoué"
[[ $output == "Utilisation : vortan [FICHIER]"* ]] || fail "vortan --help : $output"
output=$("${headless[@]}" "$stage/bin/vortan" --version) || fail "vortan --version a échoué"
[[ $output == "vortan $version" ]] || fail "vortan --version : $output"
# A mistyped option is a usage error (2), on a desktop as where no display is open.
for where in offscreen headless; do
    if [[ $where == offscreen ]]; then launcher=(env QT_QPA_PLATFORM=offscreen); else launcher=("${headless[@]}"); fi
    status=0
    output=$("${launcher[@]}" "$stage/bin/vortan" --inconnue 2>&1) || status=$?
    [[ $status == 2 && $output == *"option inconnue « --inconnue »"* ]] || fail "vortan --inconnue, $where ($status) : $output"
done

# The start-up, from folders other than the data folder, with the check build beside the program.
# A home of its own gives the sound library the null device, as a machine without a sound card
# would need; every box (a tune or a help file not found, no sound) fails the check build.
cp "$startup_check" "$stage/bin/vortan-startup-check"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
home=$(realpath "$home")
printf 'pcm.!default { type null }\n' >"$home/.asoundrc"
mkdir "$home/ailleurs" "$home/propre"
echo "une lettre" >"$home/ailleurs/lettre.txt"
cp "$data/vortan.HLP" "$data/Vortan.mid" "$home/propre/"

start() { # FOLDER [ARGUMENT]: the check build's report, started in FOLDER
    (cd "$1" && HOME=$home QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$home "$stage/bin/vortan-startup-check" "${@:2}")
}
expect() { # NAME REPORT LINE...
    local name=$1 report=$2 line
    shift 2
    for line in "$@"; do
        grep -qxF "$line" <<<"$report" || fail "$name : « $line » manque dans
$report"
    done
}

if report=$(start "$home/ailleurs"); then
    expect "démarrage ailleurs" "$report" "aide=$data/vortan.HLP" "musique=$data/Vortan.mid" "musique ouverte=oui" \
        "dossier source=$home/ailleurs" "filesource=" "fenêtre d'aide=oui"
else
    fail "démarrage ailleurs : le programme s'est arrêté"
fi
if report=$(start "$home/propre"); then
    expect "démarrage dans un dossier qui a ses fichiers" "$report" "aide=$home/propre/vortan.HLP" \
        "musique=Vortan.mid" "musique ouverte=oui" "fenêtre d'aide=oui"
else
    fail "démarrage dans un dossier qui a ses fichiers : le programme s'est arrêté"
fi
if report=$(start "$home" ailleurs/lettre.txt); then
    expect "vortan FICHIER" "$report" "dossier source=$home/ailleurs" "filesource=$home/ailleurs/lettre.txt" \
        "aide=$data/vortan.HLP"
else
    fail "vortan FICHIER : le programme s'est arrêté"
fi

((failures == 0)) || exit 1
echo "installation vérifiée dans $stage"
