# The program in rxvt-unicode on a virtual display: TERM=rxvt-unicode-256color
# gives the 256-colour cube, and rxvt's own key sequences (CSI 7~ and 8~ for
# Home and End, ESC O d / c for Ctrl+Left and Ctrl+Right, CSI 11~ for F1).
# Usage: bash emulator_urxvt_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/emulator_suite.sh
. "$(dirname "$0")/emulator_suite.sh"
e2e_require Xvfb xdotool import urxvt
emu_display || exit 1

emu_suite "rxvt-unicode" cube no urxvt -geometry 80x30 +sb -fn 'xft:DejaVu Sans Mono:pixelsize=14' -e

e2e_finish
