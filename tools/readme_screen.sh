#!/usr/bin/env bash
# Shows what the noimd screen looks like after a short, realistic session with
# results in all three panels, as plain 80 x 30 text.
#
#   tools/readme_screen.sh [--update] [path/to/noimd]
#
# The program (build/noimd by default) runs in a detached 80 x 30 tmux session
# on a private server, in an empty scratch directory so that no noimd.dat is
# read or written anywhere else. Without --update the captured screen goes to
# standard output; with --update it replaces what README.md holds between the
# lines <!-- screen --> and <!-- /screen -->.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
update=no
binary=$repo/build/noimd
for arg in "$@"; do
  case $arg in
    --update) update=yes ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) binary=$arg ;;
  esac
done
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
[ -x "$binary" ] || { echo "readme_screen: no program at $binary (run make first)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "readme_screen: tmux is needed" >&2; exit 1; }

# tmux hands the captured text back in the client's character set; the light
# shade of the title row needs UTF-8.
export LC_ALL=C.UTF-8

socket=noimd_readme_$$
scratch=$(mktemp -d) || exit 1
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

tmux -L "$socket" -f /dev/null start-server \; \
  set -g default-terminal tmux-256color \; \
  set -s escape-time 10 \; \
  new-session -d -x 80 -y 30 -s readme -c "$scratch" \
    "env LANG=C.UTF-8 '$binary'; echo EXIT=\$?; exec sleep 600"

capture() { tmux -L "$socket" capture-pane -p -t readme; }

# Polls the pane until the test function given as arguments holds for the
# screen and two captures in a row are the same; gives up after ten seconds.
screen=
wait_for() {
  local previous='' tries=0
  while :; do
    screen=$(capture)
    if [ "$screen" = "$previous" ] && "$@"; then
      return 0
    fi
    previous=$screen
    tries=$((tries + 1))
    if [ $tries -ge 330 ]; then
      echo "readme_screen: gave up waiting for: $*" >&2
      printf '%s\n' "$screen" >&2
      exit 1
    fi
    sleep 0.03
  done
}
shows() { [[ $screen == *"$1"* ]]; }
lacks() { [[ $screen != *"$1"* ]]; }
# The dashes that mark the active panel: row 5, from the given column.
marked() {
  local row5
  row5=$(sed -n 5p <<<"$screen")
  [ "${row5:$(($1 - 1)):19}" = "-------------------" ]
}

keys() { tmux -L "$socket" send-keys -t readme "$@"; }

# One prompted entry: the key that asks, the prompt it brings, the number.
# A rejected number would leave "Redo from start" on the screen.
enter() {
  keys -l -- "$1"
  wait_for shows "$2"
  keys -l -- "$3"
  keys Enter
  wait_for lacks "$2"
  if shows "Redo from start"; then
    echo "readme_screen: '$3' was not taken as a number" >&2
    exit 1
  fi
}

wait_for shows "RX Noise & IMD Calculations"

keys -l 1
wait_for marked 5
enter i "Pi / dBm  :" -20
enter m "IM / dBc  :" -60
enter g "Gain / dB  :" 10
enter x "Pix / dBm :" -40

keys Right
wait_for marked 31
enter b "B  / kHz  :" 10
enter n "NF / dB  :" 6

keys Right
wait_for marked 56
# Pon is still 0, not above the Poff just typed, so the Pon prompt follows.
keys -l 1
wait_for shows "Poff / power unit:"
keys -l 1
keys Enter
wait_for shows "Pon / power unit:"
keys -l 2
keys Enter
wait_for lacks "Pon / power unit:"
enter e "ENR / dB  :" 15
enter n "NF2 / dB  :" 10
enter g "G1 / dB  :" 20
wait_for shows "For the 1. stage:"

# Always 30 rows, even where the bottom rows are empty.
picture=$(printf '%s\n' "$screen" | awk '{ print } END { for (i = NR; i < 30; i++) print "" }' | sed 's/[[:space:]]*$//')

if [ $update = no ]; then
  printf '%s\n' "$picture"
  exit 0
fi

readme=$repo/README.md
grep -qx '<!-- screen -->' "$readme" && grep -qx '<!-- /screen -->' "$readme" || {
  echo "readme_screen: README.md has no <!-- screen --> ... <!-- /screen --> lines" >&2
  exit 1
}
block=$scratch/screen.md
{ echo '```text'; printf '%s\n' "$picture"; echo '```'; } >"$block"
awk -v block="$block" '
  $0 == "<!-- screen -->"  { print; while ((getline line < block) > 0) print line; skipping = 1; next }
  $0 == "<!-- /screen -->" { skipping = 0 }
  !skipping { print }
' "$readme" >"$scratch/README.md"
cat "$scratch/README.md" >"$readme"
echo "readme_screen: README.md updated" >&2
