# Helpers for the suites about noimd.dat that cannot be read or written
# (source after session_lib.sh). The program runs as nobody when the suite
# runs as root; a second user plays the one who plants links.
#   values_setup                      copies the binary where nobody can run it
#   new_dirs                          DIR (nobody's working directory), SIDE (keepsakes)
#   start_at DIR ROW30 [PREFIX...]    runs noimd in DIR, waits until row 30 reads ROW30
#   keybar_row30                      the key bar's text, for start_at and waits
#   change_pi / kept_running / break_out   as in save_faults_test.sh
#   not_spinning                      the program used (almost) no CPU over a moment
#   entries                           the names in DIR
KEPT="20,-30,-60,-40,0,20,-80,2.4,10,2610,-130.5,.0625,15,10,1,10,20"
NOBODY=65534
OTHER=65533
KEY_BAR="    < F1 > : info            < F7 > : exit                            QELTA"

as_root() { [ "$(id -u)" = 0 ]; }

values_setup() {
    local source="${1:-$NOIMD}"
    BIN_DIR="$(e2e_tmpdir)"
    chmod 755 "$BIN_DIR"
    cp "$source" "$BIN_DIR/noimd"
    chmod 755 "$BIN_DIR/noimd"
    NOIMD="$BIN_DIR/noimd"
    if as_root; then
        AS_USER=(setpriv --reuid="$NOBODY" --regid="$NOBODY" --clear-groups)
    else
        AS_USER=()
    fi
}

new_dirs() {
    DIR="$(e2e_tmpdir)"
    SIDE="$(e2e_tmpdir)"
    as_root && chown "$NOBODY:$NOBODY" "$DIR"
    chmod 755 "$DIR"
}

give() { as_root && chown -h "$NOBODY:$NOBODY" "$@"; return 0; }

entries() { ls -A "${1:-$DIR}" | tr '\n' ' '; }

start_at() {
    local dir="$1" row30="$2"
    shift 2
    e2e_start_server "${SESSION_TERM:-tmux-256color}"
    e2e_new_session "$dir" "$@" "$NOIMD"
    session_wait_row 30 "$row30"
}

# Row 30 shows a notice in the key bar's colours (the cell at column 1
# carries the colours the key bar's "<" has on an ordinary start).
notice_colours() { [ "$(session_cell_sgr 30 1)" = "$KEY_BAR_SGR" ]; }

change_pi() {
    session_keys 1 i
    session_wait_at 12 6 "Pi / dBm  :? " &&
        session_type -7 &&
        session_keys Enter &&
        session_wait_at 6 5 "1. Pi  =   -7.0 dBm" 14 4 "-> IP3i ="
}

kept_running() {
    session_wait_marks menu &&
        session_wait_at 6 5 "1. Pi  =   -7.0 dBm" 14 1 "$(repeat ' ' 80)" &&
        alive "$(session_pid)"
}

break_out() {
    session_keys 1 i
    session_wait_at 12 6 "Pi / dBm  :? "
    session_keys C-c
    [ "$(session_exit_status)" = 0 ]
}

# CPU ticks (user + system) the process has used.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Over a quarter of a second of watching, a program waiting for a key uses
# no CPU; one spinning on a read would use all of it (25 ticks).
not_spinning() {
    local pid before start
    pid="$(session_pid)"
    before="$(cpu_ticks "$pid")"
    start="$(e2e_now_ms)"
    while [ $(($(e2e_now_ms) - start)) -lt 250 ]; do
        alive "$pid" || return 1
        sleep 0.05
    done
    [ $(($(cpu_ticks "$pid") - before)) -le 3 ]
}

# The colours of the key bar on an ordinary start, for notice_colours.
learn_key_bar_colours() {
    local dir
    dir="$(e2e_tmpdir)"
    start_at "$dir" "$KEY_BAR"
    KEY_BAR_SGR="$(session_cell_sgr 30 5)"
}

# The same from panel 2, where "b" opens an entry.
break_out_of_panel2() {
    session_keys b
    session_wait_at 12 31 "B  / kHz  :? "
    session_keys C-c
    [ "$(session_exit_status)" = 0 ]
}
