# F7 where the save cannot be done, beyond save_faults_test.sh: the in-place
# write under a file-size limit of 0, a full file system, the current
# directory deleted; and a group-shared file that must stay the group's.
# Each failed save leaves the old bytes and nothing beside them, says on
# row 30 why and what to do, and keeps the program running.
# Usage: bash save_notices_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/session_lib.sh
. "$(dirname "$0")/session_lib.sh"
# shellcheck source=tests/e2e/values_file_lib.sh
. "$(dirname "$0")/values_file_lib.sh"
e2e_require setpriv prlimit

values_setup
not_saved() { session_wait_row 30 "noimd.dat not saved: $1. F7 retries, Ctrl+C in an entry quits"; }

echo "in place (the directory takes no new file) under a file-size limit of 0"
new_dirs
dat_line "$KEPT" >"$DIR/noimd.dat"
give "$DIR/noimd.dat"
cp "$DIR/noimd.dat" "$SIDE/before"
chmod 555 "$DIR"
e2e_check "start-up with the kept values" start_at "$DIR" "$KEY_BAR" prlimit --fsize=0 -- "${AS_USER[@]}"
e2e_check "Pi -7 entered" change_pi
session_keys F7
e2e_check "F7: row 30 says why" not_saved "File too large"
e2e_check "still running at the menu level" kept_running
e2e_check "the old noimd.dat byte for byte, never empty" same_bytes "$DIR/noimd.dat" "$SIDE/before"
e2e_check "nothing beside it" [ "$(entries)" = "noimd.dat " ]
e2e_check "Ctrl+C in an entry ends it with status 0" break_out

new_dirs
if as_root && mount -t tmpfs -o size=256k,mode=0755 noimd_full "$DIR" 2>/dev/null; then
    echo "a full file system"
    chown "$NOBODY:$NOBODY" "$DIR"
    dat_line "$KEPT" >"$DIR/noimd.dat"
    give "$DIR/noimd.dat"
    cp "$DIR/noimd.dat" "$SIDE/before"
    # Bounded even if the mount were not there: 2 MB against its 256 KB.
    mountpoint -q "$DIR" && dd if=/dev/zero of="$DIR/filler" bs=4096 count=512 2>/dev/null
    e2e_check "start-up with the kept values" start_at "$DIR" "$KEY_BAR" "${AS_USER[@]}"
    e2e_check "Pi -7 entered" change_pi
    session_keys F7
    e2e_check "F7: row 30 says the disk is full" not_saved "Disk full"
    e2e_check "still running at the menu level" kept_running
    e2e_check "the old noimd.dat byte for byte" same_bytes "$DIR/noimd.dat" "$SIDE/before"
    e2e_check "no temporary file left" [ "$(entries)" = "filler noimd.dat " ]
    rm "$DIR/filler"
    session_keys F7
    e2e_check "room again: F7 saves and ends with status 0" [ "$(session_exit_status)" = 0 ]
    e2e_check "the values as they were in memory" file_is "$DIR/noimd.dat" "20,-7,-60,-40,23,43,-126,2.4,10,2610,-130.5,.0625,15,10,1,10,20"
    e2e_tmux kill-server
    umount "$DIR"
else
    echo "  skip a full file system needs root and tmpfs"
fi

echo "the current directory deleted"
new_dirs
WORK="$DIR/work"
mkdir "$WORK"
give "$WORK"
e2e_check "start-up without noimd.dat: no notice" start_at "$WORK" "$KEY_BAR" "${AS_USER[@]}"
e2e_check "Pi -7 entered" change_pi
rmdir "$WORK"
session_keys F7
e2e_check "F7: row 30 says why" not_saved "No such file"
e2e_check "still running at the menu level" kept_running
session_keys 2
e2e_check "the next key puts the key bar back and acts" session_wait_marks 2 && session_wait_row 30 "$KEY_BAR"
e2e_check "Ctrl+C in an entry ends it with status 0" break_out_of_panel2
e2e_check "nothing was made" [ ! -e "$WORK" ]

if as_root; then
    echo "a group-shared noimd.dat saved by another member of the group"
    TEAM=60123
    new_dirs
    chown "0:$TEAM" "$DIR"
    chmod 2770 "$DIR"
    dat_line "$KEPT" >"$DIR/noimd.dat"
    chown "$OTHER:$TEAM" "$DIR/noimd.dat"
    chmod 664 "$DIR/noimd.dat"
    e2e_check "start-up with the kept values" \
        start_at "$DIR" "$KEY_BAR" setpriv --reuid="$NOBODY" --regid="$NOBODY" --groups="$TEAM"
    e2e_check "Pi -7 entered" change_pi
    session_keys F7
    e2e_check "F7 saves and ends with status 0" [ "$(session_exit_status)" = 0 ]
    e2e_check "the new values" file_is "$DIR/noimd.dat" "20,-7,-60,-40,23,43,-126,2.4,10,2610,-130.5,.0625,15,10,1,10,20"
    e2e_check "still the group's, group-writable" [ "$(stat -c '%g %a' "$DIR/noimd.dat")" = "$TEAM 664" ]
    e2e_check "the other member can still write it" \
        setpriv --reuid="$OTHER" --regid="$OTHER" --groups="$TEAM" sh -c "printf '' >>'$DIR/noimd.dat'"
    e2e_check "only noimd.dat in the directory" [ "$(entries)" = "noimd.dat " ]
else
    echo "  skip a group-shared file needs root"
fi

e2e_finish
