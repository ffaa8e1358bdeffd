# A save stopped part way, at exactly known points: a test build of the
# program stops itself there (NOIMD_TEST_PAUSE; the installed program has no
# such code). A fatal signal while the temporary file exists removes it and
# leaves the old file; a kill in the middle of an in-place write leaves the
# new values, never an empty file or a mix.
# Usage: bash save_stops_test.sh /path/to/noimd   (noimd_test_pauses beside it)
set -u
PAUSING="$(dirname "$(realpath "$1")")/noimd_test_pauses"
# shellcheck source=tests/e2e/session_lib.sh
. "$(dirname "$0")/session_lib.sh"
# shellcheck source=tests/e2e/values_file_lib.sh
. "$(dirname "$0")/values_file_lib.sh"
e2e_require setpriv
if [ ! -x "$PAUSING" ]; then
    echo "no $PAUSING: build the tests first"
    exit 1
fi
PLAIN="$(realpath "$1")"
values_setup "$PAUSING"

# Until the program has stopped itself (ps state T).
stopped() {
    local deadline state
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        state="$(ps -o stat= -p "$1" 2>/dev/null)"
        case "$state" in T*) return 0 ;; esac
        sleep 0.03
    done
    echo "    process $1 is '$state', not stopped" >&2
    return 1
}

NEW="0,-7,0,0,-7,-7,14,0,0,0,0,0,0,0,0,0,0"

echo "a fatal signal while the temporary file exists"
new_dirs
dat_line "$KEPT" >"$DIR/noimd.dat"
give "$DIR/noimd.dat"
cp "$DIR/noimd.dat" "$SIDE/before"
e2e_check "start-up with the kept values" \
    start_at "$DIR" "$KEY_BAR" env NOIMD_TEST_PAUSE=temporary-written "${AS_USER[@]}"
e2e_check "Pi -7 entered" change_pi
PID="$(session_pid)"
session_keys F7
e2e_check "the save stops with its temporary file written" stopped "$PID"
e2e_check "the temporary file is there" bash -c "ls -A '$DIR' | grep -Eq '^noimd\.dat\..{6}$'"
kill -TERM "$PID"
kill -CONT "$PID"
e2e_check "SIGTERM ends the program (status 143)" [ "$(session_exit_status)" = 143 ]
e2e_check "the temporary file is gone" [ "$(entries)" = "noimd.dat " ]
e2e_check "the old noimd.dat byte for byte" same_bytes "$DIR/noimd.dat" "$SIDE/before"
e2e_check "terminal restored" session_restored

echo "killed in the middle of an in-place write"
new_dirs
# Seventeen zeros and a long tail: the new line is shorter than the old file.
{ printf '%s\r\n' "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"; head -c 200 /dev/zero | tr '\0' ' '; } >"$DIR/noimd.dat"
give "$DIR/noimd.dat"
OLD_SIZE="$(stat -c %s "$DIR/noimd.dat")"
chmod 555 "$DIR"
e2e_check "start-up with the kept values" \
    start_at "$DIR" "$KEY_BAR" env NOIMD_TEST_PAUSE=in-place-written "${AS_USER[@]}"
e2e_check "Pi -7 entered" change_pi
PID="$(session_pid)"
session_keys F7
e2e_check "the save stops with the new bytes written, the old length not yet cut" stopped "$PID"
kill -KILL "$PID"
# No handler runs for SIGKILL: the shell's words land on the program's screen.
e2e_check "killed (status 137)" e2e_wait_text 'EXIT=137' -J
e2e_tmux kill-server
e2e_check "the file starts with the new line" \
    cmp -s <(head -c "$(dat_line "$NEW" | wc -c)" "$DIR/noimd.dat") <(dat_line "$NEW")
e2e_check "followed by the old tail, not cut yet" [ "$(stat -c %s "$DIR/noimd.dat")" = "$OLD_SIZE" ]
e2e_check "nothing beside it" [ "$(entries)" = "noimd.dat " ]
NOIMD="$BIN_DIR/plain"
cp "$PLAIN" "$NOIMD"
chmod 755 "$NOIMD"
e2e_check "the next start reads the new values, quietly" start_at "$DIR" "$KEY_BAR" "${AS_USER[@]}"
e2e_check "Pi -7" session_wait_at 6 5 "1. Pi  =   -7.0 dBm" 8 5 "3. G   =    0.0 dB"
chmod 755 "$DIR"
session_keys F7
e2e_check "F7 saves and ends with status 0" [ "$(session_exit_status)" = 0 ]
e2e_check "the file is the new line alone" file_is "$DIR/noimd.dat" "$NEW"

e2e_finish
