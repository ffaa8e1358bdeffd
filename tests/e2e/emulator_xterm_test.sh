# The program in xterm on a virtual display: its default TERM (16 colours),
# xterm-256color and xterm-direct, and a user's metaSendsEscape setting
# either way, which the program must leave as it found it.
# Usage: bash emulator_xterm_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/emulator_suite.sh
. "$(dirname "$0")/emulator_suite.sh"
e2e_require Xvfb xdotool import xterm
emu_display || exit 1

XTERM=(xterm -geometry 80x30 +sb)
emu_suite "TERM=xterm" basic yes "${XTERM[@]}" -e
emu_suite "TERM=xterm-256color" cube no "${XTERM[@]}" -tn xterm-256color -e
emu_suite "TERM=xterm-direct" direct no "${XTERM[@]}" -tn xterm-direct -e
emu_suite "metaSendsEscape: true" basic no "${XTERM[@]}" -xrm 'XTerm*metaSendsEscape: true' -e
emu_suite "metaSendsEscape: false" basic no "${XTERM[@]}" -xrm 'XTerm*metaSendsEscape: false' -e

e2e_finish
