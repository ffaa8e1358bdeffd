#!/usr/bin/env bash
# The include check fails on a wrong include planted among the program's
# folders and names it. The folders of the table in include_graph.sh are
# copied to a temporary tree, which must pass the check as it is; then one
# wrong include at a time is appended to the first .cpp file of a folder,
# and the check must fail with that file, that line and its message.
#
# Usage: include_graph_planted_test.sh [SOURCE_ROOT]
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
check="$root/tests/include_graph.sh"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/noimd_include_graph.XXXXXX")" || exit 1
trap 'rm -rf "$tmp"' EXIT

# The top folders of the layer table.
mapfile -t folders < <(sed -n 's/^ *\[\([a-z]*\)\]=.*/\1/p' "$check")
if [ ${#folders[@]} -lt 5 ]; then
    echo "no layer table found in $check"
    exit 1
fi

fresh_copy() {
    rm -rf "$tmp/tree"
    mkdir "$tmp/tree"
    local folder
    for folder in "${folders[@]}"; do cp -r "$root/$folder" "$tmp/tree/"; done
}

failures=0
fresh_copy
if ! out="$(bash "$check" "$tmp/tree" 2>&1)"; then
    echo "FAIL: the copy as it is does not pass:"
    echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
fi

# FOLDER INCLUDE MESSAGE: appends `#include INCLUDE` to the first .cpp file
# of FOLDER (a file in a new folder when FOLDER does not exist) and expects
# the check to fail with FILE:LINE: MESSAGE.
planted() {
    local folder="$1" include="$2" message="$3" file line out status
    fresh_copy
    if [ -d "$tmp/tree/$folder" ]; then
        file="$(cd "$tmp/tree" && find "$folder" -maxdepth 1 -name '*.cpp' | sort | head -n 1)"
    else
        mkdir -p "$tmp/tree/$folder"
        file="$folder/new.cpp"
        : >"$tmp/tree/$file"
    fi
    if [ -z "$file" ]; then
        echo "FAIL: no .cpp file in $folder to plant in"
        failures=$((failures + 1))
        return
    fi
    printf '#include %s\n' "$include" >>"$tmp/tree/$file"
    line="$(wc -l <"$tmp/tree/$file")"
    out="$(bash "$check" "$tmp/tree" 2>&1)"
    status=$?
    if [ "$status" = 1 ] && grep -qF -- "$file:$line: $message" <<<"$out"; then
        echo "ok: $file including $include fails the check"
    else
        echo "FAIL: $file including $include: status $status, expected $file:$line: $message in:"
        echo "$out" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
}

planted store '"cli/command_line.h"' 'store must not include cli'
planted store '"lifetime/program.h"' 'store must not include lifetime'
planted mainscreen '"store/kept_file.h"' 'mainscreen must not include store'
planted lineup '"store/lineup_file.h"' 'lineup must not include store'
planted lineup '"mainscreen/navigation.h"' 'lineup must not include mainscreen'
planted cli '"lifetime/program.h"' 'cli must not include lifetime'
planted calc '"info/blank_screen.h"' 'calc must not include info'
planted console '"calc/saved_values.h"' 'console must not include calc'
planted store '"console/terminal/renderer.h"' 'includes "console/terminal/renderer.h": only lifetime/entry/main.cpp may include'
planted lifetime '<curses.h>' 'includes <curses.h>'
planted newfolder '"store/kept_file.h"' 'file lies in no layer'

if [ "$failures" -gt 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
