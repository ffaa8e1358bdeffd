#!/usr/bin/env bash
# Every other suite on a machine without the tools it needs: it must end at
# once with status 77 (CTest's skip) and one line naming what is missing, and
# under CI=true with status 1 and one line instead. The PATH given to the
# suites holds only the few coreutils they run before asking for their tools.
#
#   bash tests/e2e/require_test.sh [path/to/noimd]
set -u

here=$(cd "$(dirname "$0")" && pwd)
bare=$(mktemp -d)
trap 'rm -rf "$bare"' EXIT
for tool in dirname realpath; do ln -s "$(command -v "$tool")" "$bare/$tool"; done
bash_path=$(command -v bash)
program=$(realpath -m "${1:-noimd}")
failures=0
checked=0

# suite CI-VALUE EXPECTED-STATUS LINE-PATTERN
expect() {
  local suite="$1" ci="$2" status="$3" pattern="$4" output got lines
  output=$(cd "$bare" && env -i PATH="$bare" HOME="$bare" CI="$ci" "$bash_path" "$suite" "$program" 2>&1)
  got=$?
  lines=$(printf '%s\n' "$output" | wc -l)
  if [ "$got" -ne "$status" ] || [ "$lines" -ne 1 ] || ! grep -Eq "$pattern" <<<"$output"; then
    echo "FAIL: $(basename "$suite") with CI=$ci: status $got, expected $status; output:"
    printf '%s\n' "$output" | sed 's/^/    | /'
    failures=$((failures + 1))
  fi
}

for suite in "$here"/*_test.sh; do
  [ "$suite" = "$here/require_test.sh" ] && continue
  expect "$suite" "" 77 '^SKIP: .+ not installed$'
  expect "$suite" true 1 '^FAIL: .+ not installed \(CI=true: a missing tool is a failure\)$'
  checked=$((checked + 1))
done
[ "$checked" -gt 0 ] || { echo "FAIL: no suites found beside $0"; exit 1; }

[ $failures -eq 0 ] && echo "every suite skips at once without its tools ($checked suites)"
[ $failures -eq 0 ]
