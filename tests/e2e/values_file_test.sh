# Start-up with a noimd.dat that is not a plain readable file: links that
# another user planted in a shared directory, a block device, a FIFO, a
# terminal, /dev/zero, a file longer than the 64 KiB that are read, a
# write-only file, an out-of-range value, a link loop, a byte-order mark.
# Each time the screen comes up at once, row 30 says what happened (or
# nothing, where nothing is at stake), the program waits without using CPU,
# and F7 writes nothing that is not a regular file.
# Run as root, the program runs as nobody and a second user plants links.
# Usage: bash values_file_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/session_lib.sh
. "$(dirname "$0")/session_lib.sh"
# shellcheck source=tests/e2e/values_file_lib.sh
. "$(dirname "$0")/values_file_lib.sh"
e2e_require setpriv

values_setup
learn_key_bar_colours
UNREADABLE_DENIED="noimd.dat unreadable (Permission denied): starting from zeros"
NOT_REGULAR="noimd.dat unreadable (Not a regular file): starting from zeros"
NOT_SAVED_DENIED="noimd.dat not saved: Permission denied. F7 retries, Ctrl+C in an entry quits"
NOT_SAVED_IRREGULAR="noimd.dat not saved: Not a regular file. F7 retries, Ctrl+C in an entry quits"

if as_root; then
    # /tmp as it is everywhere: sticky, world-writable, root's. The victim
    # (nobody) keeps its values in a private directory; the other user has
    # planted noimd.dat in the shared one.
    for target in real.dat new.dat; do
        echo "a link planted by another user in a sticky 1777 directory, to the victim's $target"
        SHARED="$(e2e_tmpdir)"
        chmod 1777 "$SHARED"
        VICTIM="$(e2e_tmpdir)"
        chown "$NOBODY:$NOBODY" "$VICTIM"
        chmod 700 "$VICTIM"
        dat_line "$KEPT" >"$VICTIM/real.dat"
        give "$VICTIM/real.dat"
        chmod 600 "$VICTIM/real.dat"
        SIDE="$(e2e_tmpdir)"
        cp "$VICTIM/real.dat" "$SIDE/before"
        ln -s "$VICTIM/$target" "$SHARED/noimd.dat"
        chown -h "$OTHER:$OTHER" "$SHARED/noimd.dat"
        e2e_check "start: row 30 says the file cannot be read" start_at "$SHARED" "$UNREADABLE_DENIED" "${AS_USER[@]}"
        e2e_check "in the key bar's colours" notice_colours
        e2e_check "the values start from zeros" session_wait_at 6 5 "1. Pi  =    0.0 dBm"
        e2e_check "Pi -7 entered" change_pi
        e2e_check "the key put the key bar back" session_wait_row 30 "$KEY_BAR"
        session_keys F7
        e2e_check "F7: row 30 says it was not saved" session_wait_row 30 "$NOT_SAVED_DENIED"
        e2e_check "still running at the menu level" kept_running
        e2e_check "the victim's file byte for byte" same_bytes "$VICTIM/real.dat" "$SIDE/before"
        e2e_check "nothing new beside it" [ "$(entries "$VICTIM")" = "real.dat " ]
        e2e_check "the planted link is all the shared directory holds" \
            [ "$(entries "$SHARED")" = "noimd.dat " ] && [ -L "$SHARED/noimd.dat" ]
        e2e_check "Ctrl+C in an entry ends it with status 0" break_out
    done

    echo "a link planted in the middle of the path: -f and F7 through it, the lineup beside it"
    # The other user's directory, whose links lead to the victim's files, is
    # reached through a link they planted in the shared directory.
    SHARED="$(e2e_tmpdir)"
    chmod 1777 "$SHARED"
    VICTIM="$(e2e_tmpdir)"
    chown "$NOBODY:$NOBODY" "$VICTIM"
    chmod 700 "$VICTIM"
    dat_line "$KEPT" >"$VICTIM/important.dat"
    printf 'my notes\n' >"$VICTIM/notes.txt"
    give "$VICTIM/important.dat" "$VICTIM/notes.txt"
    SIDE="$(e2e_tmpdir)"
    cp "$VICTIM/important.dat" "$SIDE/before.dat"
    cp "$VICTIM/notes.txt" "$SIDE/before.txt"
    VDIR="$(e2e_tmpdir)"
    chmod 755 "$VDIR"
    ln -s "$VICTIM/important.dat" "$VDIR/noimd.dat"
    ln -s "$VICTIM/notes.txt" "$VDIR/noimd.lineup"
    ln -s "$VDIR" "$SHARED/rx"
    chown -h "$OTHER:$OTHER" "$VDIR" "$VDIR/noimd.dat" "$VDIR/noimd.lineup" "$SHARED/rx"
    # The victim's own link, whose target passes the planted one.
    ln -s "$SHARED/rx/noimd.dat" "$VICTIM/mine.dat"
    give "$VICTIM/mine.dat"
    ends_with() { [[ $1 == *"$2" ]]; }
    for path in "$SHARED/rx/noimd.dat" "$VICTIM/mine.dat"; do
        ERR="$("${AS_USER[@]}" env -u TERM "$NOIMD" --print --save -f "$path" Pi=-7 2>&1 >/dev/null)"
        e2e_check "--print --save -f $path: refused, status 1" [ $? = 1 ]
        e2e_check "  as unreadable" ends_with "$(head -n 1 <<<"$ERR")" " unreadable (Permission denied): starting from zeros"
        e2e_check "  nothing saved" \
            [ "$(tail -n 1 <<<"$ERR")" = "noimd: nothing saved, so as not to replace what could not be read" ]
    done
    e2e_start_server "${SESSION_TERM:-tmux-256color}"
    e2e_new_session "$SHARED" "${AS_USER[@]}" "$NOIMD" -f rx/noimd.dat
    e2e_check "-f rx/noimd.dat: row 30 says the file cannot be read" \
        session_wait_row 30 "rx/$UNREADABLE_DENIED"
    e2e_check "Pi -7 entered" change_pi
    session_keys F7
    e2e_check "F7: row 30 says it was not saved" session_wait_row 30 "rx/$NOT_SAVED_DENIED"
    e2e_check "Ctrl+C in an entry ends it with status 0" break_out
    e2e_check "the victim's values byte for byte" same_bytes "$VICTIM/important.dat" "$SIDE/before.dat"
    e2e_check "the victim's notes byte for byte" same_bytes "$VICTIM/notes.txt" "$SIDE/before.txt"
    e2e_check "nothing new beside them" [ "$(entries "$VICTIM")" = "important.dat mine.dat notes.txt " ]
    e2e_check "the other user's directory holds its links alone" \
        [ "$(entries "$VDIR")" = "noimd.dat noimd.lineup " ]

    echo "a link to a loop device, the program run by root"
    new_dirs
    head -c 65536 /dev/urandom >"$SIDE/disk.img"
    cp "$SIDE/disk.img" "$SIDE/before"
    if LOOP="$(losetup -f --show "$SIDE/disk.img" 2>/dev/null)"; then
        ln -s "$LOOP" "$DIR/noimd.dat"
        e2e_check "start: not a regular file" start_at "$DIR" "$NOT_REGULAR"
        e2e_check "the values start from zeros" session_wait_at 6 5 "1. Pi  =    0.0 dBm"
        e2e_check "Pi -7 entered" change_pi
        session_keys F7
        e2e_check "F7: not saved, not a regular file" session_wait_row 30 "$NOT_SAVED_IRREGULAR"
        e2e_check "still running at the menu level" kept_running
        e2e_check "Ctrl+C in an entry ends it with status 0" break_out
        losetup -d "$LOOP"
        e2e_check "the device's bytes are untouched" same_bytes "$SIDE/disk.img" "$SIDE/before"
        e2e_check "the link is still a link" [ -L "$DIR/noimd.dat" ] && [ "$(entries)" = "noimd.dat " ]
    else
        echo "  skip no loop device available"
    fi
else
    echo "  skip links of another user and a loop device need root"
fi

for kind in fifo tty zero; do
    echo "noimd.dat is a $kind"
    new_dirs
    case "$kind" in
    fifo) mkfifo "$DIR/noimd.dat" && give "$DIR/noimd.dat" ;;
    tty) ln -s /dev/tty "$DIR/noimd.dat" ;;
    zero) ln -s /dev/zero "$DIR/noimd.dat" ;;
    esac
    e2e_check "the screen comes up, row 30: not a regular file" start_at "$DIR" "$NOT_REGULAR" "${AS_USER[@]}"
    e2e_check "the program waits without spinning" not_spinning
    session_keys 2
    e2e_check "the next key acts and puts the key bar back" \
        session_wait_marks 2 && session_wait_row 30 "$KEY_BAR"
    session_keys F7
    e2e_check "F7: not saved, not a regular file" session_wait_row 30 "$NOT_SAVED_IRREGULAR"
    e2e_check "Ctrl+C in an entry ends it with status 0" break_out
    e2e_check "noimd.dat is what it was" \
        [ "$(entries)" = "noimd.dat " ] && { [ -p "$DIR/noimd.dat" ] || [ -L "$DIR/noimd.dat" ]; }
done

echo "the values stand after the 64 KiB that are read"
new_dirs
{ head -c 65536 /dev/zero | tr '\0' ' '; dat_line "$KEPT"; } >"$DIR/noimd.dat"
give "$DIR/noimd.dat"
cp "$DIR/noimd.dat" "$SIDE/before"
e2e_check "row 30: cut before the first value" \
    start_at "$DIR" "noimd.dat: cut at 64 KiB before value 1; values 1 to 17 start from 0" "${AS_USER[@]}"
e2e_check "the values start from zeros" session_wait_at 6 5 "1. Pi  =    0.0 dBm"
e2e_check "Ctrl+C in an entry ends it with status 0" break_out
e2e_check "the file byte for byte" same_bytes "$DIR/noimd.dat" "$SIDE/before"

echo "a write-only noimd.dat"
new_dirs
dat_line "$KEPT" >"$DIR/noimd.dat"
give "$DIR/noimd.dat"
chmod 200 "$DIR/noimd.dat"
if as_root; then
    e2e_check "row 30: unreadable, starting from zeros" start_at "$DIR" "$UNREADABLE_DENIED" "${AS_USER[@]}"
    e2e_check "the values start from zeros" session_wait_at 6 5 "1. Pi  =    0.0 dBm"
    e2e_check "Pi -7 entered" change_pi
    session_keys F7
    e2e_check "the user was told: F7 saves and ends with status 0" [ "$(session_exit_status)" = 0 ]
    e2e_check "the values as they were in memory" file_is "$DIR/noimd.dat" "0,-7,0,0,-7,-7,14,0,0,0,0,0,0,0,0,0,0"
    e2e_check "still write-only" [ "$(stat -c %a "$DIR/noimd.dat")" = 200 ]
    e2e_check "only noimd.dat in the directory" [ "$(entries)" = "noimd.dat " ]
else
    echo "  skip a write-only file is readable for root only"
fi

echo "an out-of-range second value"
new_dirs
dat_line "1,1E+40,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17" >"$DIR/noimd.dat"
give "$DIR/noimd.dat"
cp "$DIR/noimd.dat" "$SIDE/before"
e2e_check "row 30: where the zeros start" \
    start_at "$DIR" "noimd.dat: value 2 out of range; values 2 to 17 start from 0" "${AS_USER[@]}"
e2e_check "G read, Pi and the rest from zeros" session_wait_at 8 5 "3. G   =    1.0 dB" 6 5 "1. Pi  =    0.0 dBm"
e2e_check "Ctrl+C in an entry ends it with status 0" break_out
e2e_check "the file byte for byte" same_bytes "$DIR/noimd.dat" "$SIDE/before"

echo "a link loop"
new_dirs
ln -s loop.dat "$DIR/noimd.dat"
ln -s noimd.dat "$DIR/loop.dat"
e2e_check "row 30: unreadable, too many links" \
    start_at "$DIR" "noimd.dat unreadable (Too many levels of symbolic links): starting from zeros" "${AS_USER[@]}"
session_keys F7
e2e_check "F7: not saved, a link loop" \
    session_wait_row 30 "noimd.dat not saved: Link loop. F7 retries, Ctrl+C in an entry quits"
e2e_check "Ctrl+C in an entry ends it with status 0" break_out
e2e_check "the two links as they were" [ "$(entries)" = "loop.dat noimd.dat " ] && [ -L "$DIR/noimd.dat" ]

echo "a UTF-8 byte-order mark before the values"
new_dirs
{ printf '\357\273\277'; dat_line "$KEPT"; } >"$DIR/noimd.dat"
give "$DIR/noimd.dat"
e2e_check "no notice: the key bar" start_at "$DIR" "$KEY_BAR" "${AS_USER[@]}"
e2e_check "G and Pi read" session_wait_at 8 5 "3. G   =   20.0 dB" 6 5 "1. Pi  =  -30.0 dBm"
session_keys F7
e2e_check "F7 saves and ends with status 0" [ "$(session_exit_status)" = 0 ]
e2e_check "the values written without the mark" file_is "$DIR/noimd.dat" "$KEPT"

e2e_finish
