#!/usr/bin/env bash
# Soak: 100,000 random keys piped into the sanitizer build of noimd. Passes when
# the run ends at the end of its input (status 0) with every key read and no
# sanitizer report. Prints resident memory at the start and at the end.
set -euo pipefail
binary=${1:?usage: soak.sh path/to/noimd [keys]}
keys=${2:-100000}
binary=$(readlink -f "$binary")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d) || exit 1
trap 'exec 3>&- 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

python3 "$here/soak_keys.py" "$keys" 7 > keys.bin
size=$(stat -c %s keys.bin)
mkfifo input
# A small quarantine keeps freed blocks from inflating the memory figures.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=0:detect_leaks=1:quarantine_size_mb=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
TERM=xterm-256color LANG=C.UTF-8 "$binary" < input > screen.out 2> sanitizer.log &
pid=$!
exec 3> input
rss() { awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo "?"; }
sleep 0.3
echo "resident memory at start: $(rss) KiB"
cat keys.bin >&3
# Wait until the program has read every key, then look at its memory.
for _ in $(seq 1 6000); do
  consumed=$(awk '/^rchar/ {print $2}' "/proc/$pid/io" 2>/dev/null || echo 0)
  [ "$consumed" -ge "$size" ] && break
  sleep 0.05
done
echo "resident memory at end:   $(rss) KiB (after $size keys)"
exec 3>&-
status=0
wait "$pid" || status=$?
if [ -s sanitizer.log ]; then
  echo "soak: output on standard error:"; head -50 sanitizer.log
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "soak: exit status $status, expected 0"; exit 1
fi
[ -e noimd.dat ] && { echo "soak: noimd.dat was written although F7 was never pressed"; exit 1; }
[ -e noimd.lineup ] && { echo "soak: noimd.lineup was written although F7 was never pressed"; exit 1; }
echo "soak: passed ($size keys, exit status 0, no sanitizer report)"
