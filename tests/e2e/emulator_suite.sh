# The run every emulator suite makes, on top of emulator_lib.sh. A suite
# sources this, then calls, once per terminal set-up:
#   emu_suite TITLE MODE RESIZE CMD...
# MODE is the colour mode the program picks for that emulator's TERM and
# COLORTERM (direct, cube, basic); RESIZE (yes/no) whether the window is
# also shrunk below 80 x 30 and back. CMD... starts the emulator; the shell
# script and its arguments are appended.
# Expects NOIMD (the binary) to be set.

# shellcheck source=tests/e2e/emulator_lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/emulator_lib.sh"

# The colours of the main screen, worked out from the 6-bit levels, 8-bit =
# round(L * 255 / 63) (see colors_test.sh): background (attribute 0), the key
# bar and title (3), text (7), the shade (14), the prompt (4); and the blank
# screen.
#   direct: the RGB values themselves
#   cube:   the nearest of the 256-colour cube and grey ramp, as the
#           emulators' 256-colour palettes show them
#   basic:  the nearest of the 16 PC colours, as xterm's default palette
#           shows them: blue, cyan, light grey (white), bright yellow
declare -A COLOURS=(
    [direct.back]="0,0,162" [direct.bar]="0,202,162" [direct.text]="170,170,170" [direct.shade]="202,202,0"
    [cube.back]="0,0,175" [cube.bar]="0,215,175" [cube.text]="168,168,168" [cube.shade]="215,215,0"
    [basic.back]="0,0,238" [basic.bar]="0,205,205" [basic.text]="229,229,229" [basic.shade]="255,255,0"
    [direct.prompt]="202,202,142" [cube.prompt]="215,215,135" [basic.prompt]="229,229,229"
)
BLACK=0,0,0
# Text is antialiased in most emulators, but the most common colour of the
# glyph pixels is the foreground itself (measured: exact in all four); the
# margin stays well below the 13 steps between neighbouring modes' colours.
GLYPH_TOLERANCE="${GLYPH_TOLERANCE:-8}"

# The keys of the run through the three panels and what noimd.dat holds
# after F7, worked out once by sending the same keys through tmux.
EXPECTED_DAT="13,12.74,-56,4.01,40.74,53.74,-73.45999,10,3,288.6261,-130.9999,6.302185E-02,15,2,1,10,20"

check_colour() {
    local file="$1" what="$2" expected="$3" tolerance="$4" r1="$5" c1="$6" r2="$7" c2="$8" which="$9" got
    got="$(emu_colour "$file" "$r1" "$c1" "$r2" "$c2" "$which")"
    colour_near "$got" "$expected" "$tolerance" && return 0
    echo "    $what: $got, expected $expected" >&2
    return 1
}

# The foreground of one of the given cell ranges ("R1 C1 R2 C2") is $2.
either_colour() {
    local file="$1" expected="$2" range got seen=""
    shift 2
    for range in "$@"; do
        # shellcheck disable=SC2086
        got="$(emu_colour "$file" $range foreground)"
        colour_near "$got" "$expected" "$GLYPH_TOLERANCE" && return 0
        seen+=" $got"
    done
    echo "    found:$seen, expected $expected" >&2
    return 1
}

main_screen_colours() {
    local mode="$1" file="$E2E_LOG_DIR/main.png"
    emu_shot "$file"
    e2e_check "background (attribute 0)" check_colour "$file" bg "${COLOURS[$mode.back]}" 0 1 1 30 80 background
    e2e_check "key bar text (attribute 3)" check_colour "$file" bar "${COLOURS[$mode.bar]}" "$GLYPH_TOLERANCE" 30 1 30 80 foreground
    e2e_check "a heading (attribute 7)" check_colour "$file" text "${COLOURS[$mode.text]}" "$GLYPH_TOLERANCE" 4 5 4 20 foreground
    # Attribute 14: the shade of row 1, which VTE draws as a blend of the
    # two colours, so there the underline of row 29 (which the others draw
    # as a thin antialiased line, a blend too).
    e2e_check "the shade or the underline (attribute 14)" either_colour "$file" "${COLOURS[$mode.shade]}" \
        "1 1 1 24" "29 1 29 80"
}

# Esc must not meet the next key within the program's Esc timeout, or the
# two read as Alt+key: wait for what it changes.
lone_escape() {
    local before
    emu_wait_settled
    before="$(emu_hash)"
    emu_key Escape
    emu_wait_changed "$before"
}

the_run() {
    local mode="$1" back="${COLOURS[$1.back]}" before file="$E2E_LOG_DIR/prompt.png"
    emu_key 1 i
    emu_wait_settled
    emu_shot "$file"
    e2e_check "the prompt (attribute 4)" check_colour "$file" prompt "${COLOURS[$mode.prompt]}" "$GLYPH_TOLERANCE" 12 6 12 16 foreground
    emu_type 12.34
    emu_key ctrl+Left 7 Return m
    emu_type 456
    emu_key Left Left BackSpace Return g
    emu_type 23
    emu_key Home Delete Insert 1 Return x
    emu_type 999
    lone_escape || return 1
    emu_type 4.5
    emu_key Home ctrl+Right 0 End 1 Return Right b
    emu_type 10
    emu_key Return n 3 Return Down Up Right 1 1 Return 2 Return e
    emu_type 15
    emu_key Return n
    emu_type 10
    emu_key Return g
    emu_type 20
    emu_key Return
    emu_wait_settled
    # The pages: F1, PgDn, Esc back to the main screen.
    before="$(emu_hash)"
    emu_key F1
    emu_wait_changed "$before" || return 1
    before="$(emu_hash)"
    emu_key Next
    emu_wait_changed "$before" || return 1
    emu_key Escape
    emu_wait_background "$back" || return 1
    # Blanking: Ctrl+U, then a key (here 1: panel 1); Alt+Y, then z.
    emu_key ctrl+u
    emu_wait_background "$BLACK" || return 1
    emu_key 1
    emu_wait_background "$back" || return 1
    emu_key alt+y
    emu_wait_background "$BLACK" || return 1
    emu_key z
    emu_wait_background "$back"
}

# Shift alone and Ctrl alone end the blanking (where the emulator reports
# modifier keys: the kitty keyboard protocol).
modifiers_end_blanking() {
    local back="$1" key
    for key in Shift_L Control_L; do
        emu_key ctrl+u
        emu_wait_background "$BLACK" || return 1
        emu_key "$key"
        emu_wait_background "$back" || return 1
    done
}

# Shrunk below 80 x 30 the window shows the notice in the emulator's own
# colours; back at its size it shows the same screen as before.
resize_round_trip() {
    local back="$1" before size w h
    emu_wait_settled
    before="$(emu_hash)"
    size="$(emu_size)"
    read -r w h <<<"$size"
    xdotool windowsize "$EMU_WINDOW" $((w * 3 / 4)) $((h * 3 / 4))
    local shown=0
    # The notice: the emulator's own background, and some text on it.
    emu_wait_background_not "$back" &&
        [ "$(emu_colour "$E2E_LOG_DIR/wait.png" 1 1 30 80 foreground)" != none ] && shown=1
    # Back to the size it had, whatever the check above found.
    xdotool windowsize "$EMU_WINDOW" "$w" "$h"
    emu_wait_hash "$before" && [ "$shown" = 1 ]
}

emu_wait_hash() {
    local want="$1" deadline
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        [ "$(emu_hash)" = "$want" ] && return 0
        sleep 0.05
    done
    emu_shot "$E2E_LOG_DIR/not_as_before.png"
    echo "    the window never showed the screen it had before (see $E2E_LOG_DIR/not_as_before.png)" >&2
    return 1
}

same_file() {
    cmp -s "$1" "$2" && return 0
    echo "    $1 and $2 differ:" >&2
    diff "$1" "$2" | sed 's/^/    | /' >&2
    return 1
}

# Phase N's state of the terminal: the same after the program as before.
# After a resize the emulator has rearranged its normal screen itself, so
# then only its background is compared with the one before.
shell_as_before() {
    local dir="$1" number="$2" before="$3" resized="${4:-no}"
    e2e_check "status 0" [ "$(cat "$dir/status.$number")" = 0 ]
    e2e_check "stty -a unchanged" same_file "$dir/stty.before.$number" "$dir/stty.after.$number"
    e2e_check "modes, palette and kitty keyboard flags as before (DECRQM 25, 1049, 1036; OSC 4/10/11; CSI ? u)" \
        same_file "$dir/probe.before.$number" "$dir/probe.after.$number"
    if [ "$resized" = yes ]; then
        e2e_check "the shell's screen back (its background)" emu_wait_background "$(emu_colour "$E2E_LOG_DIR/before.$number.png" 1 1 30 80)"
    else
        e2e_check "the shell's screen back as it was, cursor shown" emu_wait_hash "$before"
    fi
}

dat_is() {
    cmp -s "$1" <(printf '%s\r\n' "$2") && return 0
    echo "    $1 holds: $(cat "$1" 2>/dev/null)" >&2
    return 1
}

# The key the shell read after the program, in hex, is $2.
typed_is() {
    [ "$(cat "$1" 2>/dev/null)" = "$2" ] && return 0
    echo "    the shell read (hex): $(cat "$1" 2>/dev/null)" >&2
    return 1
}

emu_suite() {
    local title="$1" mode="$2" resize="$3" dir before start
    shift 3
    start="$(e2e_now_ms)"
    echo "$title"
    dir="$(e2e_tmpdir)"
    emu_launch "$@" bash "$EMU_SHELL" "$dir" "$NOIMD" || { E2E_FAILURES=$((E2E_FAILURES + 1)); return; }
    local back="${COLOURS[$mode.back]}"

    if ! e2e_wait_file "$dir/ready.1" || ! emu_wait_settled; then
        E2E_FAILURES=$((E2E_FAILURES + 1))
        return
    fi
    before="$(emu_hash)"
    emu_shot "$E2E_LOG_DIR/before.1.png"
    echo go >"$dir/go.1"
    e2e_check "the main screen appears" emu_wait_background "$back"
    main_screen_colours "$mode"
    e2e_check "the run through the panels, the pages and the blanking" the_run "$mode"
    [ "$mode" = direct ] && [ "${KITTY_KEYS:-}" = yes ] &&
        e2e_check "Shift alone and Ctrl alone end the blanking" modifiers_end_blanking "$back"
    emu_key F7
    e2e_wait_file "$dir/done.1"
    e2e_check "F7: noimd.dat holds the seventeen values" dat_is "$dir/run1/noimd.dat" "$EXPECTED_DAT"
    shell_as_before "$dir" 1 "$before"
    emu_type q
    e2e_wait_file "$dir/typed.1"
    e2e_check "a key typed at the shell afterwards is plain text" typed_is "$dir/typed.1" 71

    echo "  Ctrl+C in an entry"
    e2e_wait_file "$dir/ready.2" && emu_wait_settled
    before="$(emu_hash)"
    emu_shot "$E2E_LOG_DIR/before.2.png"
    echo go >"$dir/go.2"
    e2e_check "the main screen appears again" emu_wait_background "$back"
    [ "$resize" = yes ] && e2e_check "shrunk below 80 x 30 and back" resize_round_trip "$back"
    # Ctrl+C means nothing at the menu or in a panel: it ends the program
    # only from the entry.
    emu_key 1 i 5
    emu_wait_settled
    emu_key ctrl+c
    e2e_wait_file "$dir/done.2"
    shell_as_before "$dir" 2 "$before" "$resize"
    e2e_check "nothing saved" [ ! -e "$dir/run2/noimd.dat" ]
    e2e_check "the emulator logged no unsupported sequence" no_complaints "$E2E_LOG_DIR/emulator.log"
    emu_close
    echo "  ($(( ($(e2e_now_ms) - start) / 1000 )) s)"
}

no_complaints() {
    ! grep -i "unsupported\|unknown" "$1" >&2
}

# Ends the emulator of the last emu_suite (its shell sleeps on).
emu_close() {
    xdotool windowkill "$EMU_WINDOW" 2>/dev/null
    EMU_WINDOW=""
}
