# Shared helpers for the tmux-driven end-to-end tests. Source it, then:
#   e2e_start_server TERMINAL     private tmux server with that default-terminal
#   e2e_new_session DIR CMD...    detached 80 x 30 session running CMD in DIR
#   e2e_wait_text REGEX           until the pane shows REGEX and has settled
#   e2e_wait_format FMT VALUE     until `display -p FMT` prints VALUE
#   e2e_check DESCRIPTION CMD...  runs CMD, records a failure if it fails
#   e2e_finish                    prints the summary, exits 1 on any failure
# Waits poll every 30 ms with a time limit and never sleep for a fixed time.

# shellcheck source=tests/e2e/require.sh
. "$(dirname "${BASH_SOURCE[0]}")/require.sh"
# pgrep finds the program inside the session (e2e_child_pid).
e2e_require tmux pgrep
# shellcheck source=tests/e2e/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

E2E_SOCKET=""
E2E_SOCKETS=""
E2E_TIMEOUT_S="${E2E_TIMEOUT_S:-10}"
E2E_SESSION=t

e2e_tmux() { tmux -L "$E2E_SOCKET" "$@"; }

# Every directory of the suite lies in one made here, in the suite's own
# shell: e2e_tmpdir runs in a command substitution, whose variables are lost,
# so it could not list what it made for the cleanup.
E2E_ROOT="$(mktemp -d "${TMPDIR:-/tmp}/noimd_e2e.XXXXXX")" || {
    echo "e2e: cannot make a temporary directory" >&2
    exit 1
}
# Suites run programs as other users in directories below it.
chmod 755 "$E2E_ROOT"

e2e_cleanup() {
    local socket
    for socket in $E2E_SOCKETS; do tmux -L "$socket" kill-server 2>/dev/null; done
    chmod -R u+rwx "$E2E_ROOT" 2>/dev/null
    rm -rf "$E2E_ROOT"
}
trap e2e_cleanup EXIT

# A fresh directory; a failure ends the suite (the caller's shell too).
e2e_tmpdir() {
    local dir
    dir="$(mktemp -d "$E2E_ROOT/dir.XXXXXX")" || {
        echo "e2e: cannot make a temporary directory" >&2
        kill -s TERM $$
        exit 1
    }
    printf '%s\n' "$dir"
}

# Every call starts a server of its own (a fresh socket name), so one test's
# session never meets the previous one's.
e2e_start_server() {
    [ -n "$E2E_SOCKET" ] && tmux -L "$E2E_SOCKET" kill-server 2>/dev/null
    E2E_SOCKET="noimd_e2e_$$_${RANDOM}_${RANDOM}"
    E2E_SOCKETS="$E2E_SOCKETS $E2E_SOCKET"
    # exit-empty off: without it the server quits at once for want of a
    # session, and the next command starts a new one with default settings.
    tmux -L "$E2E_SOCKET" -f /dev/null start-server \; set -s exit-empty off \; set -g default-terminal "$1" \; \
        set -s escape-time 10 \; set -g status off
}

# The session's shell prints EXIT=<status> on the normal screen after the
# command ends and then stays, so the screen after exit can be inspected.
e2e_new_session() {
    local dir="$1"
    shift
    e2e_tmux new-session -d -x 80 -y 30 -s "$E2E_SESSION" -c "$dir" \
        "cd '$dir' && env LANG=C.UTF-8 $*; echo EXIT=\$?; exec sleep 600"
}

e2e_capture() { e2e_tmux capture-pane -p -t "$E2E_SESSION" "$@"; }
e2e_format() { e2e_tmux display -p -t "$E2E_SESSION" "$1"; }

# The pid of the process named $1 started by the session's shell.
e2e_child_pid() { pgrep -P "$(e2e_format '#{pane_pid}')" -x "$1" | head -n 1; }


# Until the pane text matches the extended regex $1 and two captures in a
# row are identical. Extra arguments go to capture-pane (e.g. -e).
e2e_wait_text() {
    local pattern="$1"
    shift
    local deadline previous="" current
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        current="$(e2e_capture "$@")"
        if [ "$current" = "$previous" ] && grep -Eq -- "$pattern" <<<"$current"; then
            return 0
        fi
        previous="$current"
        sleep 0.03
    done
    echo "    timed out waiting for /$pattern/; the pane shows:" >&2
    e2e_capture "$@" | sed 's/^/    | /' >&2
    return 1
}

# Until the pane text no longer matches $1 and has settled.
e2e_wait_no_text() {
    local pattern="$1"
    local deadline previous="" current
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        current="$(e2e_capture)"
        if [ "$current" = "$previous" ] && ! grep -Eq -- "$pattern" <<<"$current"; then
            return 0
        fi
        previous="$current"
        sleep 0.03
    done
    echo "    timed out waiting for /$pattern/ to go" >&2
    return 1
}

e2e_wait_format() {
    local format="$1" expected="$2" deadline actual=""
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        actual="$(e2e_format "$format")"
        [ "$actual" = "$expected" ] && return 0
        sleep 0.03
    done
    echo "    timed out: $format is '$actual', expected '$expected'" >&2
    return 1
}

# Until the file $1 exists and contains the extended regex $2.
e2e_wait_file() {
    local file="$1" pattern="$2" deadline
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        [ -f "$file" ] && grep -Eq -- "$pattern" "$file" && return 0
        sleep 0.03
    done
    echo "    timed out waiting for /$pattern/ in $file" >&2
    return 1
}

