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

# shellcheck source=tests/e2e/values_file_lib.sh
. "$(dirname "$0")/values_file_lib.sh"
as_root && e2e_require setpriv prlimit
values_setup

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
give "$DIR/noimd.dat"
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
give "$DIR/noimd.dat"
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

if as_root; then
    echo "another user's writable file in a sticky directory: the rename is refused, the file is saved in place"
    new_dirs
    chown root:root "$DIR"
    chmod 1777 "$DIR"
    dat_line "$KEPT" >"$DIR/noimd.dat"
    chown "$OTHER:$OTHER" "$DIR/noimd.dat"
    chmod 646 "$DIR/noimd.dat"
    (cd "$DIR" && "${AS_USER[@]}" env -u TERM "$NOIMD" --print --save Pi=-7 >/dev/null 2>"$SIDE/err")
    e2e_check "--print --save ends with status 0" [ $? = 0 ]
    e2e_check "  and says nothing" [ ! -s "$SIDE/err" ]
    e2e_check "  the file holds the new values" \
        file_is "$DIR/noimd.dat" "20,-7,-60,-40,23,43,-126,2.4,10,2610,-130.1978,6.911825E-02,15,10,1,10,20"
    e2e_check "  still the other user's, mode 646" [ "$(stat -c '%u %a' "$DIR/noimd.dat")" = "$OTHER 646" ]
    e2e_check "  nothing beside it" [ "$(entries)" = "noimd.dat " ]
    dat_line "$KEPT" >"$DIR/noimd.dat"
    session_start "$DIR" "${AS_USER[@]}"
    e2e_check "Pi -7 entered" change_pi
    session_keys F7
    e2e_check "F7 saves and ends with status 0" [ "$(session_exit_status)" = 0 ]
    e2e_check "  the file holds the new values" \
        file_is "$DIR/noimd.dat" "20,-7,-60,-40,23,43,-126,2.4,10,2610,-130.5,.0625,15,10,1,10,20"
    e2e_check "  nothing beside it" [ "$(entries)" = "noimd.dat " ]
fi

e2e_finish
