# Helpers for the suites that run the program in real terminal emulators on
# a virtual X display of their own (Xvfb), typing real key events with
# xdotool and reading colours back from screenshots. Source it, then:
#   emu_display                   starts Xvfb on a free display number
#   emu_launch CMD...             starts an emulator (CMD... ends in the
#                                 emulator's option that runs a command,
#                                 then bash "$EMU_SHELL" DIR NOIMD), waits
#                                 for its window and focuses it
#   emu_key KEY... / emu_type TEXT   real key events into that window
#   emu_hash                      a hash of the window's pixels
#   emu_wait_changed HASH         until the window differs from HASH and settles
#   emu_wait_settled              until three screenshots in a row are equal
#   emu_wait_background RGB       until the window's most common colour is RGB
#   emu_shot FILE                 the window as a PNG
#   emu_colour FILE R1 C1 R2 C2 [background|foreground]
#                                 the most common colour of those cells (or
#                                 the most common one that is not the
#                                 background), as "r,g,b"
# Waits poll with a time limit and never sleep for a fixed time alone.

# shellcheck source=tests/e2e/require.sh
. "$(dirname "${BASH_SOURCE[0]}")/require.sh"
# Before anything is made: the display, the key events and the screenshots.
e2e_require mktemp Xvfb xdotool import

# shellcheck source=tests/e2e/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
# Every directory of the suite lies in one, removed at the end.
EMU_ROOT="$(mktemp -d "${TMPDIR:-/tmp}/noimd_emu.XXXXXX")" || { echo "emulator: cannot make a temporary directory"; exit 1; }
e2e_tmpdir() { mktemp -d "$EMU_ROOT/dir.XXXXXX"; }
# Until the file $1 exists.
e2e_wait_file() {
    local deadline
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        [ -e "$1" ] && return 0
        sleep 0.05
    done
    echo "    timed out waiting for $1" >&2
    return 1
}

EMU_SHELL="$(dirname "$(realpath "${BASH_SOURCE[0]}")")/emulator_shell.sh"
EMU_PIDS=""
EMU_WINDOW=""
E2E_TIMEOUT_S="${E2E_TIMEOUT_S:-20}"

emu_cleanup() {
    local pid
    for pid in $EMU_PIDS; do kill "$pid" 2>/dev/null; done
    for pid in $EMU_PIDS; do wait "$pid" 2>/dev/null; done
    if [ -n "${KEEP_EMU_DIRS:-}" ]; then echo "kept: $EMU_ROOT"; return; fi
    rm -rf "$EMU_ROOT"
}
trap emu_cleanup EXIT

# Xvfb picks the display number itself (-displayfd), so suites can run at
# the same time.
emu_display() {
    local dir fifo number=""
    dir="$(e2e_tmpdir)"
    E2E_LOG_DIR="$dir"
    fifo="$dir/displayfd"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >"$dir/xvfb.log" 2>&1 &
    EMU_PIDS="$EMU_PIDS $!"
    read -r -t "$E2E_TIMEOUT_S" number <"$fifo"
    if [ -z "$number" ]; then
        echo "Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$number"
    # What the emulators inherit must not decide the colours for them.
    unset COLORTERM STY TMUX TMUX_PANE WINDOWID
    export LC_ALL=C.UTF-8 LANG=C.UTF-8
}

# Starts CMD... in the background and waits for its window (there is no
# other on this display), then gives it the keyboard focus.
emu_launch() {
    local log="$E2E_LOG_DIR/emulator.log"
    "$@" >"$log" 2>&1 &
    EMU_PIDS="$EMU_PIDS $!"
    EMU_WINDOW="$(timeout "$E2E_TIMEOUT_S" xdotool search --sync --onlyvisible --name '.' 2>/dev/null | head -n 1)"
    if [ -z "$EMU_WINDOW" ]; then
        echo "    no window appeared; the emulator said:" >&2
        sed 's/^/    | /' "$log" >&2
        return 1
    fi
    # No window manager here: focus is given directly.
    xdotool windowfocus --sync "$EMU_WINDOW"
}

emu_key() { xdotool key --delay 40 "$@"; }
emu_type() { xdotool type --delay 40 -- "$1"; }

emu_hash() { import -window "$EMU_WINDOW" rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }
emu_shot() { import -window "$EMU_WINDOW" "$1" 2>/dev/null; }

# Three equal screenshots in a row, over 100 ms or more: the program has
# drawn what it was given.
emu_wait_settled() {
    local deadline previous="" current same=0
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        current="$(emu_hash)"
        if [ "$current" = "$previous" ]; then same=$((same + 1)); else same=0; fi
        [ "$same" -ge 2 ] && return 0
        previous="$current"
        sleep 0.05
    done
    echo "    the window did not settle" >&2
    return 1
}

emu_wait_changed() {
    local before="$1" deadline previous="" current
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        current="$(emu_hash)"
        [ "$current" != "$before" ] && [ "$current" = "$previous" ] && return 0
        previous="$current"
        sleep 0.05
    done
    echo "    the window did not change" >&2
    return 1
}

# Until the window's most common colour is $1 ("r,g,b") and it has settled.
emu_wait_background() {
    local want="$1" deadline previous="" current file="$E2E_LOG_DIR/wait.png"
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        current="$(emu_hash)"
        if [ "$current" = "$previous" ]; then
            emu_shot "$file"
            [ "$(emu_colour "$file" 1 1 30 80)" = "$want" ] && return 0
        fi
        previous="$current"
        sleep 0.05
    done
    echo "    the window's background is $(emu_colour "$file" 1 1 30 80), expected $want" >&2
    return 1
}

# Until the window's most common colour is another than $1 and it has
# settled (the program's notice in the emulator's own colours).
emu_wait_background_not() {
    local avoid="$1" deadline previous="" current file="$E2E_LOG_DIR/wait.png"
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        current="$(emu_hash)"
        if [ "$current" = "$previous" ]; then
            emu_shot "$file"
            [ "$(emu_colour "$file" 1 1 30 80)" != "$avoid" ] && return 0
        fi
        previous="$current"
        sleep 0.05
    done
    echo "    the window still shows the background $avoid" >&2
    return 1
}

# The window's size in pixels: "width height".
emu_size() { xdotool getwindowgeometry "$EMU_WINDOW" | sed -n 's/^ *Geometry: \([0-9]*\)x\([0-9]*\)$/\1 \2/p'; }

# Cells R1..R2, C1..C2 of the 80 x 30 grid in FILE: the cell size comes from
# the picture's size, any padding is split evenly round the grid.
emu_colour() {
    local file="$1" r1="$2" c1="$3" r2="$4" c2="$5" which="${6:-background}" size w h cw ch x0 y0
    size="$(identify -format '%w %h' "$file")"
    read -r w h <<<"$size"
    cw=$((w / 80)) ch=$((h / 30))
    x0=$(((w - 80 * cw) / 2)) y0=$(((h - 30 * ch) / 2))
    convert "$file" -crop "$(((c2 - c1 + 1) * cw))x$(((r2 - r1 + 1) * ch))+$((x0 + (c1 - 1) * cw))+$((y0 + (r1 - 1) * ch))" \
        +repage -depth 8 -format %c histogram:info:- 2>/dev/null |
        sed -n 's/^ *\([0-9]*\): *( *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)[,)].*/\1 \2,\3,\4/p' | sort -rn |
        awk -v which="$which" 'NR == 1 && which == "background" { print $2; exit }
                               NR == 2 && which == "foreground" { print $2; exit }
                               END { if (NR == 0) print "none" }'
}

# Whether two "r,g,b" colours lie within $3 of each other in every channel.
colour_near() {
    local a b tolerance="$3" i
    IFS=, read -ra a <<<"$1"
    IFS=, read -ra b <<<"$2"
    [ "${#a[@]}" = 3 ] && [ "${#b[@]}" = 3 ] || return 1
    for i in 0 1 2; do
        [ $((a[i] - b[i])) -le "$tolerance" ] && [ $((b[i] - a[i])) -le "$tolerance" ] || return 1
    done
}
