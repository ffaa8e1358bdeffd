# The calculator on a values file named with -f/--file, in tmux: it is read
# at start and written at F7 by the same rules as noimd.dat, and
# ./noimd.dat is left alone. A link keeps pointing where it did; a
# directory that takes no file keeps the program running at the menu level.
# Usage: bash file_option_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/session_lib.sh
. "$(dirname "$0")/session_lib.sh"

# shellcheck source=tests/e2e/values_file_lib.sh
. "$(dirname "$0")/values_file_lib.sh"
as_root && e2e_require setpriv
values_setup
BIN="$NOIMD"

# Runs the calculator on the named file (the words after BIN in NOIMD).
start_on() {
    NOIMD="$BIN $1"
    session_start "$DIR" "${AS_USER[@]}"
}

echo "-f with a name that does not exist yet: F7 creates it, ./noimd.dat stays"
new_dirs
dat_line "$KEPT" >"$DIR/noimd.dat"
cp "$DIR/noimd.dat" "$SIDE/before"
start_on "-f other.dat"
e2e_check "starts with zeros, not noimd.dat's values" session_wait_at 6 5 "1. Pi  =    0.0 dBm"
e2e_check "Pi -7 entered" change_pi
session_keys F7
e2e_check "F7 ends with status 0" [ "$(session_exit_status)" = 0 ]
e2e_check "other.dat holds the values" file_is "$DIR/other.dat" "0,-7,0,0,-7,-7,14,0,0,0,0,0,0,0,0,0,0"
e2e_check "noimd.dat byte for byte as before" same_bytes "$DIR/noimd.dat" "$SIDE/before"
e2e_check "terminal restored" session_restored

echo "--file with an existing file: read at start, replaced at F7"
new_dirs
dat_line "$KEPT" >"$DIR/kept.dat"
give "$DIR/kept.dat"
start_on "--file kept.dat"
e2e_check "the file's values at start" session_wait_at 6 5 "1. Pi  =  -30.0 dBm" 6 31 "1. B   =   2.400 kHz"
e2e_check "Pi -7 entered" change_pi
session_keys F7
e2e_check "F7 ends with status 0" [ "$(session_exit_status)" = 0 ]
e2e_check "kept.dat holds the new values" \
    file_is "$DIR/kept.dat" "20,-7,-60,-40,23,43,-126,2.4,10,2610,-130.5,.0625,15,10,1,10,20"
e2e_check "no noimd.dat appeared" [ ! -e "$DIR/noimd.dat" ]

echo "a link named with -f: the file it points to is replaced, the link stays"
new_dirs
mkdir "$DIR/real"
give "$DIR/real"
dat_line "$KEPT" >"$DIR/real/target.dat"
give "$DIR/real/target.dat"
ln -s real/target.dat "$DIR/link.dat"
start_on "-f link.dat"
e2e_check "the target's values at start" session_wait_at 6 5 "1. Pi  =  -30.0 dBm"
e2e_check "Pi -7 entered" change_pi
session_keys F7
e2e_check "F7 ends with status 0" [ "$(session_exit_status)" = 0 ]
e2e_check "link.dat is still a link to real/target.dat" [ "$(readlink "$DIR/link.dat")" = real/target.dat ]
e2e_check "the target holds the new values" \
    file_is "$DIR/real/target.dat" "20,-7,-60,-40,23,43,-126,2.4,10,2610,-130.5,.0625,15,10,1,10,20"

echo "-f into a read-only directory: F7 keeps the program running, nothing is made"
new_dirs
mkdir "$DIR/locked"
give "$DIR/locked"
chmod 555 "$DIR/locked"
start_on "-f locked/new.dat"
e2e_check "Pi -7 entered" change_pi
session_keys F7
e2e_check "F7: the menu level again, results gone" \
    session_wait_at 2 25 " $(repeat - 27) " 6 5 "1. Pi  =   -7.0 dBm" 14 1 "$(repeat ' ' 80)"
e2e_check "still running" alive "$(session_pid)"
e2e_check "nothing in the directory" [ -z "$(ls -A "$DIR/locked")" ]
chmod 755 "$DIR/locked"
session_keys F7
e2e_check "writable again: F7 saves and ends with status 0" [ "$(session_exit_status)" = 0 ]
e2e_check "the values as they were in memory" \
    file_is "$DIR/locked/new.dat" "0,-7,0,0,-7,-7,14,0,0,0,0,0,0,0,0,0,0"

if as_root; then
    echo "-f through a link another user planted in a sticky directory: the walk's word, whatever the target"
    # The check of the named file walks the path as the read does: a link to
    # a device says no more than a link to a regular file.
    SHARED="$(e2e_tmpdir)"
    chmod 1777 "$SHARED"
    printf 'x\n' >"$SHARED/theirs"
    chown "$OTHER:$OTHER" "$SHARED/theirs"
    ln -s /dev/zero "$SHARED/z.dat"
    ln -s "$SHARED/theirs" "$SHARED/r.dat"
    chown -h "$OTHER:$OTHER" "$SHARED/z.dat" "$SHARED/r.dat"
    for name in z.dat r.dat; do
        ERR="$(cd "$SHARED/.." && "${AS_USER[@]}" env -u TERM "$BIN" --print -f "$(basename "$SHARED")/$name" 2>&1 >/dev/null)"
        # Zeros leave two of the calculations failed: status 3.
        e2e_check "--print -f .../$name: status 3, not a usage error" [ $? = 3 ]
        e2e_check "  unreadable, as the read says" \
            [ "$(head -n 1 <<<"$ERR")" = "noimd: $(basename "$SHARED")/$name unreadable (Permission denied): starting from zeros" ]
    done
fi

e2e_finish
