# The shell side of the emulator suites: runs inside the emulator's window.
# Usage: bash emulator_shell.sh DIR NOIMD
# Each phase records the terminal's state as the shell sees it (stty -a, the
# answers to mode and palette queries) before and after one run of the
# program, and leaves marker files the test polls for:
#   phase 1  ready.1, then the test writes to the fifo go.1 -> (program; the
#            test types its run, F7) -> done.1; one key typed at the shell
#            then is read raw into typed.1
#   phase 2  ready.2, go.2 -> (program; Ctrl+C in an entry) -> done.2
set -u
DIR="$1"
NOIMD="$2"
cd "$DIR" || exit 1

# Asks the terminal for the cursor, alternate screen and Alt-key modes
# (DECRQM), the sixteen palette colours and the default colours (OSC 4, 10,
# 11), the kitty keyboard flags (CSI ? u), then the device attributes, which every terminal answers last; the
# answers, as read, go to $1. A terminal that knows no query just answers
# fewer.
probe() {
    local saved answer="" byte queries i deadline
    saved="$(stty -g)"
    stty raw -echo
    queries=$'\e[?25$p\e[?1049$p\e[?1036$p'
    for i in $(seq 0 15); do queries+=$'\e]4;'"$i"$';?\e\\'; done
    queries+=$'\e]10;?\e\\\e]11;?\e\\\e[?u\e[c'
    printf '%s' "$queries"
    deadline=$((SECONDS + 5))
    while [ "$SECONDS" -lt "$deadline" ]; do
        IFS= read -r -s -N 1 -t 1 byte || continue
        answer+="$byte"
        [[ "$answer" =~ $'\e'\[\?[0-9\;]*c$ ]] && break
    done
    stty "$saved"
    printf '%q\n' "$answer" >"$1.part"
    mv "$1.part" "$1"
}

# Touches $1, then writes the bytes of the next key typed, in hex, to $2.
typed() {
    local saved byte bytes=""
    saved="$(stty -g)"
    stty raw -echo
    touch "$1"
    IFS= read -r -s -N 1 -t 20 byte && bytes+="$byte"
    while IFS= read -r -s -N 1 -t 0.3 byte; do bytes+="$byte"; done
    stty "$saved"
    # Written whole and then named: the test reads it as soon as it exists.
    printf '%s' "$bytes" | od -An -tx1 | tr -d ' \n' >"$2.part"
    mv "$2.part" "$2"
}

phase() {
    local number="$1" dir="$2"
    clear
    printf 'shell %s\n' "$number"
    probe "probe.before.$number"
    stty -a >"stty.before.$number"
    mkfifo "go.$number"
    touch "ready.$number"
    read -r _ <"go.$number"
    (cd "$dir" && exec env LANG=C.UTF-8 "$NOIMD")
    echo $? >"status.$number"
    probe "probe.after.$number"
    stty -a >"stty.after.$number"
}

mkdir -p run1 run2
phase 1 run1
typed done.1 typed.1
phase 2 run2
touch done.2
exec sleep 600
