# The program in kitty on a virtual display (Mesa's software OpenGL): its
# TERM=xterm-kitty with COLORTERM=truecolor gives direct colours, and the
# kitty keyboard protocol lets Shift or Ctrl alone end the blanking.
# Usage: bash emulator_kitty_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/emulator_suite.sh
. "$(dirname "$0")/emulator_suite.sh"
e2e_require Xvfb xdotool import kitty
emu_display || exit 1

# No user configuration; a steady cursor, so that two screenshots compare.
export LIBGL_ALWAYS_SOFTWARE=1 KITTY_CONFIG_DIRECTORY="$EMU_ROOT/kitty-config"
KITTY_KEYS=yes emu_suite "kitty" direct yes kitty --config NONE \
    -o initial_window_width=80c -o initial_window_height=30c -o remember_window_size=no \
    -o cursor_blink_interval=0 -o enable_audio_bell=no -o window_padding_width=0 \
    -o font_family='DejaVu Sans Mono' -o font_size=11 -o update_check_interval=0

e2e_finish
