# The program in xterm on a virtual display: its default TERM (16 colours),
# xterm-256color and xterm-direct, and a user's metaSendsEscape setting
# either way, which the program must leave as it found it.
# Each window is a CTest entry of its own, on a display of its own, so that
# the five run side by side (tests/CMakeLists.txt reads the names here):
# windows: xterm xterm-256color xterm-direct meta-escape meta-plain
# Usage: bash emulator_xterm_test.sh /path/to/noimd [WINDOW]   (no WINDOW: all five)
set -u
NOIMD="$(realpath "$1")"
WINDOW="${2:-}"
if [ -n "$WINDOW" ] && [[ " $(sed -n 's/^# windows: //p' "$0") " != *" $WINDOW "* ]]; then
    echo "emulator_xterm_test.sh: no window named $WINDOW" >&2
    exit 2
fi
# shellcheck source=tests/e2e/emulator_suite.sh
. "$(dirname "$0")/emulator_suite.sh"
e2e_require Xvfb xdotool import xterm
emu_display || exit 1

XTERM=(xterm -geometry 80x30 +sb)
# Runs the window $1 when it is the one asked for (or all are).
window() {
    local name="$1"
    shift
    [ -z "$WINDOW" ] || [ "$WINDOW" = "$name" ] || return 0
    emu_suite "$@"
}
window xterm "TERM=xterm" basic yes "${XTERM[@]}" -e
window xterm-256color "TERM=xterm-256color" cube no "${XTERM[@]}" -tn xterm-256color -e
window xterm-direct "TERM=xterm-direct" direct no "${XTERM[@]}" -tn xterm-direct -e
window meta-escape "metaSendsEscape: true" basic no "${XTERM[@]}" -xrm 'XTerm*metaSendsEscape: true' -e
window meta-plain "metaSendsEscape: false" basic no "${XTERM[@]}" -xrm 'XTerm*metaSendsEscape: false' -e

e2e_finish
