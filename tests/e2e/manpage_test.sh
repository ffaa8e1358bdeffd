#!/usr/bin/env bash
# The manual page doc/noimd.1: clean under the formatters' own checks, fits an
# 80-column terminal, gives apropos a NAME line, and lists the fields of
# noimd.dat in the order the program keeps them.
#
#   bash tests/e2e/manpage_test.sh [path/to/noimd]   (the program is not run)
set -uo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
page=$repo/doc/noimd.1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -f "$page" ] || { echo "FAIL: no manual page at $page"; exit 1; }

# shellcheck source=tests/e2e/require.sh
. "$repo/tests/e2e/require.sh"
# The linter is mandoc; man with groff serves as well.
if ! command -v mandoc >/dev/null && ! { command -v man >/dev/null && command -v groff >/dev/null; }; then
  e2e_require mandoc
fi
# col (bsdextrautils) flattens the rendered page for the width check.
e2e_require col

# Each formatter that is installed looks at the page (one at least, as above).
if command -v mandoc >/dev/null; then
  report=$(mandoc -T lint -W warning "$page" 2>&1)
  status=$?
  if [ $status -ne 0 ] || [ -n "$report" ]; then
    fail "mandoc -T lint -W warning (status $status):"
    printf '%s\n' "$report"
  fi
fi
if command -v man >/dev/null && command -v groff >/dev/null; then
  report=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$report" ]; then
    fail "man --warnings -l:"
    printf '%s\n' "$report"
  fi
fi

# Literal blocks (formulas, the example file line) do not wrap, so a long one
# would run past the edge of an 80-column terminal.
if command -v mandoc >/dev/null; then
  rendered=$(mandoc -T ascii -O width=80 "$page" | col -bx)
else
  rendered=$(MANWIDTH=80 man -T ascii -l "$page" 2>/dev/null | col -bx)
fi
wide=$(awk 'length > 80 { printf "%d: %s\n", length, $0 }' <<<"$rendered")
[ -z "$wide" ] || fail "lines wider than 80 columns:"$'\n'"$wide"

# mandb and apropos read the NAME section; a page they cannot parse is
# missing from whatis.
if command -v lexgrog >/dev/null; then
  whatis_line=$(lexgrog "$page" 2>&1)
  [[ $whatis_line == *'"noimd - '* ]] || fail "lexgrog finds no NAME line: $whatis_line"
fi

# The table of noimd.dat in FILES (".It <n> Ta <name> Ta ...") against the
# members of SavedValues, which are the file's fields in file order.
kept=$(sed -n 's/^ *float \([A-Za-z0-9]*\) = 0\.0f;.*/\1/p' "$repo/calc/saved_values.h" | paste -sd' ')
documented=$(sed -n '/^\.Sh FILES/,/^\.Sh /s/^\.It \([0-9][0-9]*\) Ta \([A-Za-z0-9]*\) Ta .*/\1 \2/p' "$page")
numbers=$(cut -d' ' -f1 <<<"$documented" | paste -sd' ')
names=$(cut -d' ' -f2 <<<"$documented" | paste -sd' ')
[ "$(wc -w <<<"$kept")" -eq 17 ] || fail "expected seventeen members in saved_values.h, found: $kept"
[ "$names" = "$kept" ] || fail "noimd.dat fields in the manual: '$names'; in the program: '$kept'"
[ "$numbers" = "$(seq -s' ' 1 17)" ] || fail "noimd.dat fields not numbered 1 to 17: $numbers"

if [ $failures -eq 0 ]; then
  echo "manual page checks passed"
fi
[ $failures -eq 0 ]
