# F7 when the save cannot be done: a directory that takes no file, a
# noimd.dat that is a directory, and a file-size limit that stops the write
# half way. Each time the program must go on at the menu level with its
# values, and the file that was there before must be left byte for byte.
# Run as an ordinary user: root would write through the permissions.
# Usage: bash save_faults_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/session_lib.sh
. "$(dirname "$0")/session_lib.sh"

KEPT="20,-30,-60,-40,0,20,-80,2.4,10,2610,-130.5,.0625,15,10,1,10,20"
NOBODY=65534

# A copy of the binary the unprivileged user can run, wherever the build is.
BIN_DIR="$(e2e_tmpdir)"
chmod 755 "$BIN_DIR"
cp "$NOIMD" "$BIN_DIR/noimd"
chmod 755 "$BIN_DIR/noimd"
NOIMD="$BIN_DIR/noimd"

if [ "$(id -u)" = 0 ]; then
    e2e_require setpriv
    AS_USER=(setpriv --reuid="$NOBODY" --regid="$NOBODY" --clear-groups)
else
    AS_USER=()
fi

# A working directory the program's user owns; keepsakes live elsewhere.
new_dirs() {
    DIR="$(e2e_tmpdir)"
    SIDE="$(e2e_tmpdir)"
    [ "$(id -u)" = 0 ] && chown "$NOBODY:$NOBODY" "$DIR"
    chmod 755 "$DIR"
}

entries() { ls -A "$DIR" | tr '\n' ' '; }

# Panel 1, Pi -7: a value in memory that differs from any file, and results
# on the screen that a recovery takes away.
change_pi() {
    session_keys 1 i
    session_wait_at 12 6 "Pi / dBm  :? " &&
        session_type -7 &&
        session_keys Enter &&
        session_wait_at 6 5 "1. Pi  =   -7.0 dBm" 14 4 "-> IP3i ="
}

# After a failed save: the menu level, the inputs, no results, still running.
kept_running() {
    session_wait_marks menu &&
        session_wait_at 6 5 "1. Pi  =   -7.0 dBm" 14 1 "$(repeat ' ' 80)" &&
        alive "$(session_pid)"
}

# Ends the program without saving: Ctrl+C in an entry.
break_out() {
    session_keys 1 i
    session_wait_at 12 6 "Pi / dBm  :? "
    session_keys C-c
    [ "$(session_exit_status)" = 0 ]
}

echo "a directory that takes no new file"
new_dirs
chmod 555 "$DIR"
session_start "$DIR" "${AS_USER[@]}"
e2e_check "Pi -7 entered" change_pi
session_keys F7
e2e_check "F7: row 30 says why and what to do" \
    session_wait_row 30 "noimd.dat not saved: Permission denied. F7 retries, Ctrl+C in an entry quits"
e2e_check "F7: still running at the menu level, Pi kept, results gone" kept_running
e2e_check "nothing was created" [ -z "$(entries)" ]
session_keys F7
e2e_check "a second F7 fails the same way" kept_running
chmod 755 "$DIR"
session_keys F7
e2e_check "directory writable again: F7 saves and ends with status 0" [ "$(session_exit_status)" = 0 ]
e2e_check "the values as they were in memory" file_is "$DIR/noimd.dat" "0,-7,0,0,-7,-7,14,0,0,0,0,0,0,0,0,0,0"
e2e_check "only noimd.dat in the directory" [ "$(entries)" = "noimd.dat " ]
e2e_check "terminal restored" session_restored

echo "noimd.dat is a directory"
new_dirs
mkdir "$DIR/noimd.dat"
[ "$(id -u)" = 0 ] && chown "$NOBODY:$NOBODY" "$DIR/noimd.dat"
# The start shows a notice in place of the key bar: wait for that.
e2e_start_server tmux-256color
e2e_new_session "$DIR" "${AS_USER[@]}" "$NOIMD"
e2e_check "start: row 30 says it cannot be read" \
    session_wait_row 30 "noimd.dat unreadable (Not a regular file): starting from zeros"
e2e_check "start-up with zeros" session_wait_at 6 5 "1. Pi  =    0.0 dBm"
e2e_check "Pi -7 entered" change_pi
session_keys F7
e2e_check "F7: row 30 says why" \
    session_wait_row 30 "noimd.dat not saved: Is a directory. F7 retries, Ctrl+C in an entry quits"
e2e_check "F7: still running at the menu level" kept_running
e2e_check "Ctrl+C in an entry ends it with status 0" break_out
e2e_check "noimd.dat is still an empty directory" [ -d "$DIR/noimd.dat" ] && [ -z "$(ls -A "$DIR/noimd.dat")" ]
e2e_check "nothing else in the directory" [ "$(entries)" = "noimd.dat " ]
e2e_check "terminal restored" session_restored

echo "a file-size limit of 20 bytes stops the write half way"
new_dirs
dat_line "$KEPT" >"$DIR/noimd.dat"
[ "$(id -u)" = 0 ] && chown "$NOBODY:$NOBODY" "$DIR/noimd.dat"
cp "$DIR/noimd.dat" "$SIDE/before"
session_start "$DIR" prlimit --fsize=20 -- "${AS_USER[@]}"
e2e_check "start-up with the kept values" session_wait_at 6 5 "1. Pi  =  -30.0 dBm"
e2e_check "Pi -7 entered" change_pi
session_keys F7
e2e_check "F7: row 30 says why" \
    session_wait_row 30 "noimd.dat not saved: File too large. F7 retries, Ctrl+C in an entry quits"
e2e_check "F7: still running at the menu level" kept_running
e2e_check "the old noimd.dat byte for byte" same_bytes "$DIR/noimd.dat" "$SIDE/before"
e2e_check "no part-written file left behind" [ "$(entries)" = "noimd.dat " ]
session_keys F7
e2e_check "a second F7 fails the same way" kept_running
e2e_check "Ctrl+C in an entry ends it with status 0" break_out
e2e_check "the old noimd.dat still byte for byte" same_bytes "$DIR/noimd.dat" "$SIDE/before"
e2e_check "terminal restored" session_restored

e2e_finish
