# Helpers for the session tests, on top of lib.sh (source this instead of it):
#   session_start DIR [PREFIX...]   server + session running PREFIX... noimd in DIR
#   session_keys KEY...             tmux key names, one send-keys call
#   session_type TEXT               literal text
#   session_row N                   row N of the pane as text (1-based)
#   session_wait_row N TEXT         until row N reads TEXT (trailing blanks ignored)
#   session_wait_marks STATE        until rows 2 and 5 show STATE's marks (menu, 1, 2, 3)
#   session_cell_sgr ROW COL        "fg|bg" SGR parameters in force at that cell
#   session_all_sgr                 the same for every cell the capture shows
#   session_exit_status             waits for EXIT=<n> on the pane, prints n
#   session_restored                normal screen and visible cursor again
# Expects NOIMD (the binary) to be set by the caller.

# The colour choice must rest on TERM alone, whatever the caller's shell has.
unset COLORTERM STY TMUX TMUX_PANE
export LC_ALL=C.UTF-8

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

repeat() {
    local out="" i
    for ((i = 0; i < $2; i++)); do out+="$1"; done
    printf '%s' "$out"
}

# Blanks shown as the terminal has them: trailing ones do not exist in a capture.
rtrim() {
    local text="$1"
    printf '%s' "${text%"${text##*[! ]}"}"
}

session_start() {
    local dir="$1"
    shift
    e2e_start_server "${SESSION_TERM:-tmux-256color}"
    e2e_new_session "$dir" "$@" "$NOIMD"
    # Keys sent before the program has the terminal would be echoed by the
    # line discipline; wait for the key bar, the last thing drawn.
    e2e_wait_text 'QELTA' >/dev/null
}

session_keys() { e2e_tmux send-keys -t "$E2E_SESSION" "$@"; }
session_type() { e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$1"; }

session_row() { e2e_capture | sed -n "$1p"; }

# Until row $1 reads $2 exactly (trailing blanks aside) and the pane has settled.
session_wait_row() {
    local row="$1" expected deadline previous="" current line
    expected="$(rtrim "$2")"
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        current="$(e2e_capture)"
        line="$(rtrim "$(sed -n "${row}p" <<<"$current")")"
        if [ "$current" = "$previous" ] && [ "$line" = "$expected" ]; then
            return 0
        fi
        previous="$current"
        sleep 0.03
    done
    echo "    row $row is  '$line'" >&2
    echo "    expected     '$expected'; the pane shows:" >&2
    e2e_capture | sed 's/^/    | /' >&2
    return 1
}

# Several rows at once: session_wait_rows ROW TEXT [ROW TEXT...]; each is
# waited for in turn, so the pane has settled on all of them at the end.
session_wait_rows() {
    while [ $# -ge 2 ]; do
        session_wait_row "$1" "$2" || return 1
        shift 2
    done
}

# The marks of the navigation states: row 2 under the title at the menu
# level, dashes on row 5 under the active panel's heading otherwise.
session_wait_marks() {
    local title_line
    title_line="$(repeat ' ' 25)$(repeat - 27)"
    case "$1" in
    menu) session_wait_rows 2 "$title_line" 5 "" ;;
    1) session_wait_rows 2 "" 5 "$(repeat ' ' 4)$(repeat - 19)" ;;
    2) session_wait_rows 2 "" 5 "$(repeat ' ' 30)$(repeat - 20)" ;;
    3) session_wait_rows 2 "" 5 "$(repeat ' ' 55)$(repeat - 20)" ;;
    *) echo "    no such state: $1" >&2; return 1 ;;
    esac
}

# The SGR colour parameters in force at one cell of `capture-pane -e`, as
# "fg|bg" ("d" for the terminal's default). tmux carries the attributes from
# one captured line to the next, so the capture is read from its start.
session_cell_sgr() {
    e2e_capture -e | LC_ALL=C awk -v want_row="$1" -v want_col="$2" "$SGR_AWK"
}
session_all_sgr() { e2e_capture -e | LC_ALL=C awk -v want_row=0 -v want_col=0 "$SGR_AWK"; }
SGR_AWK='
        function apply(params,    n, p, k) {
            n = split(params, p, ";")
            if (n == 0) { fg = "d"; bg = "d"; return }
            for (k = 1; k <= n; k++) {
                if (p[k] == "" || p[k] == "0") { fg = "d"; bg = "d" }
                else if (p[k] == "39") fg = "d"
                else if (p[k] == "49") bg = "d"
                else if ((p[k] >= 30 && p[k] <= 37) || (p[k] >= 90 && p[k] <= 97)) fg = p[k]
                else if ((p[k] >= 40 && p[k] <= 47) || (p[k] >= 100 && p[k] <= 107)) bg = p[k]
                else if ((p[k] == "38" || p[k] == "48") && p[k + 1] == "5") {
                    if (p[k] == "38") fg = "38;5;" p[k + 2]; else bg = "48;5;" p[k + 2]
                    k += 2
                } else if ((p[k] == "38" || p[k] == "48") && p[k + 1] == "2") {
                    value = p[k] ";2;" p[k + 2] ";" p[k + 3] ";" p[k + 4]
                    if (p[k] == "38") fg = value; else bg = value
                    k += 4
                }
            }
        }
        BEGIN { fg = "d"; bg = "d" }
        {
            line = $0; n = length(line); col = 0
            for (i = 1; i <= n; i++) {
                c = substr(line, i, 1)
                if (c == "\033") {
                    j = i + 2; params = ""
                    while (j <= n && substr(line, j, 1) !~ /[@-~]/) { params = params substr(line, j, 1); j++ }
                    if (substr(line, j, 1) == "m") apply(params)
                    i = j
                    continue
                }
                if (c >= "\200" && c < "\300") continue  # inside a UTF-8 sequence
                col++
                if (want_row == 0) { print fg "|" bg; found = 1 }
                else if (NR == want_row && col == want_col) { print fg "|" bg; found = 1; exit }
            }
        }
        END { if (!found) print "none" }'

session_exit_status() {
    e2e_wait_text '^EXIT=[0-9]+$' >/dev/null || { echo none; return 1; }
    e2e_capture | sed -n 's/^EXIT=\([0-9]*\)$/\1/p' | tail -n 1
}

session_restored() { [ "$(e2e_format '#{alternate_on} #{cursor_flag}')" = "0 1" ]; }

# The program's pid (it is the session shell's child once env has exec'd).
session_pid() { e2e_child_pid noimd; }

# Whether a process still runs (and is not a zombie).
alive() {
    local state
    state="$(ps -o stat= -p "$1" 2>/dev/null)" || return 1
    case "$state" in Z*) return 1 ;; esac
}

# The bytes of noimd.dat written for seventeen number texts.
dat_line() { printf '%s\r\n' "$1"; }
file_is() { cmp -s "$1" <(dat_line "$2"); }
same_bytes() { cmp -s "$1" "$2"; }

# A lone Esc must not meet the next key within the program's Esc timeout, or
# the two read as Alt+key. Where Esc changes nothing visible there is nothing
# to wait for, so give it a pause of several timeouts.
session_lone_escape() {
    session_keys Escape
    sleep "${ESC_PAUSE:-0.3}"
}

# One screen row built from texts placed at columns: place COL TEXT [COL TEXT...].
place() {
    local line="" col text
    while [ $# -ge 2 ]; do
        col="$1" text="$2"
        shift 2
        while [ "${#line}" -lt $((col - 1)) ]; do line+=" "; done
        line+="$text"
    done
    printf '%s' "$line"
}

# Until every given field reads as expected: session_wait_at ROW COL TEXT
# [ROW COL TEXT...], where TEXT must stand at ROW, COL (blanks count, also
# past the end of what the capture shows) and the pane has settled.
session_wait_at() {
    local deadline previous="" current ok args=("$@") i row col text line padded
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        current="$(e2e_capture)"
        ok=1
        for ((i = 0; i + 2 < ${#args[@]}; i += 3)); do
            row="${args[i]}" col="${args[i + 1]}" text="${args[i + 2]}"
            line="$(sed -n "${row}p" <<<"$current")"
            padded="$line$(repeat ' ' 80)"
            if [ "${padded:col-1:${#text}}" != "$text" ]; then ok=0; break; fi
        done
        if [ "$ok" = 1 ] && [ "$current" = "$previous" ]; then return 0; fi
        previous="$current"
        sleep 0.03
    done
    echo "    row $row, column $col: expected '$text'; the pane shows:" >&2
    e2e_capture | sed 's/^/    | /' >&2
    return 1
}
