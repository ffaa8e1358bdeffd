#!/usr/bin/env bash
# The include graph of the program's own code runs one way, top to bottom:
#
#   lifetime -> cli -> store -> mainscreen, lineup -> calc, info -> console
#     -> failure
#
# A layer may include its own folder and anything below it, never above and
# never sideways (mainscreen and lineup do not include each other, nor calc
# and info). calc/formulas includes nothing of the project but failure/. The
# real terminal backend, console/terminal, includes only console/ and
# failure/, and only the program's entry (lifetime/entry/main.cpp) includes
# it. No file anywhere in the repository includes <curses.h> or <ncurses.h>:
# the backend needs only <term.h>, and the curses headers define KEY_* macros
# that collide with the key names of console/keys.h.
#
# Usage: include_graph.sh [SOURCE_ROOT]. Prints every offending include as
# file:line: message and exits 1 when there is one.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# Folder -> the folders its files may include (its own is always allowed).
declare -A allowed=(
    [failure]=""
    [console]="failure"
    [console/terminal]="console failure"
    [calc/formulas]="failure"
    [calc]="calc/formulas console failure"
    [info]="console failure"
    [mainscreen]="calc calc/formulas info console failure"
    [lineup]="calc calc/formulas info console failure"
    [store]="lineup calc calc/formulas info console failure"
    [cli]="store mainscreen lineup calc calc/formulas info console failure"
    [lifetime]="cli store mainscreen lineup calc calc/formulas info console failure"
)
# The one file allowed to include the terminal backend.
terminal_user=lifetime/entry/main.cpp
# Folders outside the program itself: they may include what they exercise.
not_program='^(tests|fuzz|bench|testsupport|tools|build[^/]*)/'

# The layer a path belongs to: its deepest folder in the table, so that
# lifetime/entry/main.cpp is lifetime and console/terminal/x.h is
# console/terminal. Sets `layer`, empty when the path lies in no layer.
layer_of() {
    local dir=${1%/*}
    layer=""
    [ "$dir" = "$1" ] && dir=""
    while [ -n "$dir" ]; do
        if [ -n "${allowed[$dir]+set}" ]; then
            layer=$dir
            return
        fi
        [ "${dir%/*}" = "$dir" ] && break
        dir=${dir%/*}
    done
}

quoted_re='"([^"]+)"'
angle_re='[<]([^>]+)[>]'
curses_re='[<]((ncurses[w]?/)?n?curses\.h)[>]'

failures=0
fail() {
    echo "$1: $2"
    failures=$((failures + 1))
}

# Every include line of every C++ file, as path:line:text. One grep keeps the
# whole check well under a second.
mapfile -t lines < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
    --exclude-dir='.git' --exclude-dir='build*' '^[[:space:]]*#[[:space:]]*include' . | sed 's|^\./||')

for entry in "${lines[@]}"; do
    file=${entry%%:*}
    rest=${entry#*:}
    line=${rest%%:*}
    text=${rest#*:}
    where="$file:$line"

    if [[ $text =~ $curses_re ]]; then
        fail "$where" "includes <${BASH_REMATCH[1]}>; the terminal needs only <term.h>"
        continue
    fi
    [[ $file =~ $not_program ]] && continue

    # The included path: quoted, or in angle brackets when it names a
    # project folder.
    if [[ $text =~ $quoted_re ]]; then
        target=${BASH_REMATCH[1]}
    elif [[ $text =~ $angle_re ]]; then
        target=${BASH_REMATCH[1]}
        [ -n "${allowed[${target%%/*}]+set}" ] || continue
    else
        fail "$where" "include not understood: $text"
        continue
    fi

    layer_of "$file"
    from=$layer
    if [ -z "$from" ]; then
        fail "$where" "file lies in no layer of the include graph (tests/include_graph.sh lists them)"
        continue
    fi
    # A path without a folder is relative to the including file.
    if [[ $target != */* ]]; then
        if [ -f "${file%/*}/$target" ]; then
            target=${file%/*}/$target
        else
            fail "$where" "\"$target\" names no folder; includes are written from the source root"
            continue
        fi
    fi
    layer_of "$target"
    to=$layer
    if [ -z "$to" ]; then
        fail "$where" "includes \"$target\", which lies in no layer of the program"
        continue
    fi
    [ "$to" = "$from" ] && continue
    if [ "$to" = console/terminal ]; then
        [ "$file" = "$terminal_user" ] && continue
        fail "$where" "includes \"$target\": only $terminal_user may include console/terminal"
        continue
    fi
    ok=0
    for permitted in ${allowed[$from]}; do
        [ "$permitted" = "$to" ] && ok=1
    done
    [ $ok = 1 ] || fail "$where" "$from must not include $to (\"$target\")"
done

if [ ${#lines[@]} -eq 0 ]; then
    echo "no include lines found under $root"
    exit 1
fi
if [ $failures -gt 0 ]; then
    echo "$failures include(s) against the layer graph"
    exit 1
fi
exit 0
