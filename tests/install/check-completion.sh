#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# check-completion.sh COMPLETION_FILE
# Completes vortan-cli command lines with bash-completion's own helpers and compares the choices.
set -uo pipefail
source /usr/share/bash-completion/bash_completion
source "$1"
compopt() { :; } # outside a real completion there are no options to set

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" && touch clef.txt notes.vtn

failures=0
# LINE EXPECTED: the words offered when TAB is pressed at the end of LINE, sorted, one blank apart.
check() {
    local line=$1 expected=$2
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -ra COMP_WORDS <<<"${line//=/ = }" # bash breaks words at "=" too
    [[ $line == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _vortan_cli vortan-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
    if [[ $got != "$expected" ]]; then
        echo "ÉCHEC : « $line » propose « $got » au lieu de « $expected »" >&2
        failures=$((failures + 1))
    fi
}

check 'vortan-cli ' 'help scramble unscramble'
check 'vortan-cli un' 'unscramble'
check 'vortan-cli --v' '--version'
check 'vortan-cli scramble --kind ' 'keyed-cs keyed-om simple-cs simple-om'
check 'vortan-cli unscramble --kind=keyed' 'keyed-cs keyed-om'
check 'vortan-cli scramble --kind keyed-om --key-file ' 'clef.txt notes.vtn'
check 'vortan-cli scramble --kind keyed-om --key-file=cl' 'clef.txt'
check 'vortan-cli unscramble --kind simple-cs n' 'notes.vtn'
check 'vortan-cli scramble --q' '--quiet'
check 'vortan-cli scramble --k' '--key-file= --kind='
check 'vortan-cli scramble -- -' ''
exit $((failures > 0))
