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
e2e_require setpriv jq
DRIVING="$(dirname "$PAUSING")/noimd_kept_file_driver"
if [ ! -x "$PAUSING" ] || [ ! -x "$DRIVING" ]; then
    echo "no $PAUSING or $DRIVING: build the tests first"
    exit 1
fi
PLAIN="$(realpath "$1")"
values_setup "$PAUSING"
cp "$DRIVING" "$BIN_DIR/driver"
chmod 755 "$BIN_DIR/driver"
DRIVER="$BIN_DIR/driver"
PAUSING_COPY="$NOIMD"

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

# The lineup as --print --json reads it back from DIR (noimd.dat holding
# values that every calculation takes): "stages names", and nothing on
# standard error (no skipped line).
lineup_read() {
    local json
    json="$(env -u TERM "$PLAIN" --print --json -f "$DIR/noimd.dat" 2>"$SIDE/err")" &&
        [ ! -s "$SIDE/err" ] &&
        jq -r '[.lineup.stages | length, (map(.name) | join("+"))] | join(" ")' <<<"$json"
}
# Until some process waits for a lock that another holds.
lock_waited_for() {
    local deadline
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        grep -q -- '-> OFDLCK' /proc/locks && return 0
        sleep 0.03
    done
    return 1
}
HEADER="# noimd lineup: G/dB,NF/dB,IIP3/dBm (empty: none),name"
OLD_LINEUP="$(printf '%s\n' "$HEADER" "15,1.2,5,a long named LNA" "-2,2,,a long named filter" "-7,7,15,the mixer")"

echo "a lineup saved in place, killed between the write and the cut"
new_dirs
dat_line "$KEPT" >"$DIR/noimd.dat"
printf '%s\n' "$OLD_LINEUP" >"$DIR/noimd.lineup"
give "$DIR/noimd.lineup" "$DIR/noimd.dat"
chmod 555 "$DIR"
printf '%s\n' "$HEADER" "10,3,,Amp" >"$SIDE/new"
NOIMD_TEST_PAUSE=in-place-written "${AS_USER[@]}" "$DRIVER" "$DIR/noimd.lineup" <"$SIDE/new" &
PID=$!
e2e_check "the save stops with the new text written, not yet cut" stopped "$PID"
kill -KILL "$PID"
wait "$PID"
e2e_check "the file keeps its old length" [ "$(stat -c %s "$DIR/noimd.lineup")" = "$(printf '%s\n' "$OLD_LINEUP" | wc -c)" ]
e2e_check "it reads as the new lineup alone, without a notice" [ "$(lineup_read)" = "1 Amp" ]
e2e_check "nothing beside it" [ "$(entries)" = "noimd.dat noimd.lineup " ]

echo "two saves of a lineup in place at once: the second waits for the first"
printf '%s\n' "$OLD_LINEUP" >"$DIR/noimd.lineup"
printf '%s\n' "$HEADER" "1,1,,First" "2,2,,Two" >"$SIDE/first"
printf '%s\n' "$HEADER" "3,3,,Second" >"$SIDE/second"
NOIMD_TEST_PAUSE=in-place-written "${AS_USER[@]}" "$DRIVER" "$DIR/noimd.lineup" <"$SIDE/first" &
FIRST=$!
e2e_check "the first save stops after its write" stopped "$FIRST"
"${AS_USER[@]}" "$DRIVER" "$DIR/noimd.lineup" <"$SIDE/second" &
SECOND=$!
e2e_check "the second waits for the first one's lock" lock_waited_for
kill -CONT "$FIRST"
wait "$FIRST"
e2e_check "the first save ends with status 0" [ $? = 0 ]
wait "$SECOND"
e2e_check "the second save ends with status 0" [ $? = 0 ]
e2e_check "the file is the second lineup, whole" cmp -s "$DIR/noimd.lineup" "$SIDE/second"

echo "a save stopped with the lock held: another fails after a bounded wait"
NOIMD_TEST_PAUSE=in-place-written "${AS_USER[@]}" "$DRIVER" "$DIR/noimd.lineup" <"$SIDE/first" &
FIRST=$!
e2e_check "the first save stops after its write" stopped "$FIRST"
"${AS_USER[@]}" "$DRIVER" "$DIR/noimd.lineup" <"$SIDE/second" 2>"$SIDE/err"
e2e_check "the second fails with status 1" [ $? = 1 ]
e2e_check "and says why" [ "$(cat "$SIDE/err")" = "not saved: Locked by another save" ]
kill -CONT "$FIRST"
wait "$FIRST"
e2e_check "the first save then ends with status 0" [ $? = 0 ]
e2e_check "the file is the first lineup, whole" cmp -s "$DIR/noimd.lineup" "$SIDE/first"
chmod 755 "$DIR"

echo "--print --save: a fatal signal while the temporary file exists"
new_dirs
dat_line "$KEPT" >"$DIR/v.dat"
give "$DIR/v.dat"
cp "$DIR/v.dat" "$SIDE/before"
NOIMD_TEST_PAUSE=temporary-written "${AS_USER[@]}" env -u TERM "$PAUSING_COPY" --print --save -f "$DIR/v.dat" Pi=-7 \
    >"$SIDE/out" 2>"$SIDE/err" &
PID=$!
e2e_check "the save stops with its temporary file written" stopped "$PID"
e2e_check "the temporary file is there" bash -c "ls -A '$DIR' | grep -Eq '^v\.dat\..{6}$'"
kill -TERM "$PID"
kill -CONT "$PID"
wait "$PID"
e2e_check "SIGTERM ends the run (status 143)" [ $? = 143 ]
e2e_check "the temporary file is gone" [ "$(entries)" = "v.dat " ]
e2e_check "the old file byte for byte" same_bytes "$DIR/v.dat" "$SIDE/before"
e2e_check "nothing printed before the save" [ ! -s "$SIDE/out" ]

# The most memory the process has held, in KiB.
peak_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

echo "a save in place over a large old file holds and writes only what the readers take of it"
new_dirs
# 256 MiB, sparse: holes read as zero bytes and take no room on the disk.
truncate -s 256M "$DIR/noimd.dat"
give "$DIR/noimd.dat"
chmod 555 "$DIR"
dat_line "$NEW" >"$SIDE/new"
NOIMD_TEST_PAUSE=in-place-written "${AS_USER[@]}" "$DRIVER" "$DIR/noimd.dat" <"$SIDE/new" &
PID=$!
e2e_check "the save stops with the new text written, not yet cut" stopped "$PID"
e2e_check "  having held less than 64 MiB" [ "$(peak_kib "$PID")" -lt 65536 ]
e2e_check "  having written less than 1 MiB into the holes" [ $(($(stat -c '%b * %B' "$DIR/noimd.dat"))) -lt 1048576 ]
e2e_check "  the file reads as the new values" \
    [ "$(env -u TERM "$PLAIN" --print --get Pi -f "$DIR/noimd.dat" 2>&1)" = "-7" ]
kill -CONT "$PID"
wait "$PID"
e2e_check "the save ends with status 0" [ $? = 0 ]
e2e_check "the file is the new line alone" file_is "$DIR/noimd.dat" "$NEW"
chmod 755 "$DIR"

# A save stopped at the pause $1 (the check $2 names it) while another save
# runs to its end: both end with status 0, the stopped one says nothing and
# its contents win, with nothing left beside the file.
overtaken_save() {
    printf 'first\n' >"$SIDE/first"
    printf 'second\n' >"$SIDE/second"
    NOIMD_TEST_PAUSE=$1 "${AS_USER[@]}" "$DRIVER" "$DIR/noimd.dat" <"$SIDE/second" 2>"$SIDE/err" &
    PID=$!
    e2e_check "$2" stopped "$PID"
    "${AS_USER[@]}" "$DRIVER" "$DIR/noimd.dat" <"$SIDE/first"
    e2e_check "the first save, run meanwhile, ends with status 0" [ $? = 0 ]
    kill -CONT "$PID"
    wait "$PID"
    e2e_check "the second save ends with status 0" [ $? = 0 ]
    e2e_check "  and says nothing" [ ! -s "$SIDE/err" ]
    e2e_check "the file is the second save's" cmp -s "$DIR/noimd.dat" "$SIDE/second"
    e2e_check "nothing beside it" [ "$(entries)" = "noimd.dat " ]
}

echo "another save's rename between the check of the file and its open: the save takes the new file"
new_dirs
dat_line "$KEPT" >"$DIR/noimd.dat"
give "$DIR/noimd.dat"
overtaken_save checked "the second save stops after its check"

echo "another save makes the file after this one found none: the save replaces it"
new_dirs
overtaken_save temporary-written "the second save stops with its temporary file written"

e2e_finish
