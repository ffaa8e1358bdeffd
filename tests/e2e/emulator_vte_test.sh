# The program in a VTE terminal (lxterminal) on a virtual display: VTE
# exports COLORTERM=truecolor, so the program draws in direct colours.
# Usage: bash emulator_vte_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/emulator_suite.sh
. "$(dirname "$0")/emulator_suite.sh"
e2e_require Xvfb xdotool import lxterminal
emu_display || exit 1

# A configuration of its own: a steady cursor (two screenshots compare), no
# menu bar or scroll bar, and no other lxterminal to hand the window to.
export HOME="$EMU_ROOT/home" XDG_CONFIG_HOME="$EMU_ROOT/home/.config" XDG_RUNTIME_DIR="$EMU_ROOT/run"
mkdir -p "$XDG_CONFIG_HOME/lxterminal" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/lxterminal/lxterminal.conf" <<'CONF'
[general]
fontname=DejaVu Sans Mono 11
cursorblinks=false
hidescrollbar=true
hidemenubar=true
disallowbold=false
CONF

emu_suite "lxterminal (VTE)" direct no lxterminal --no-remote --geometry=80x30 -e

e2e_finish
