#!/usr/bin/env bash
# Shows what the noimd screen looks like with results in all three panels, as
# plain 80 x 30 text: the program's own `noimd --print` of a realistic set of
# values, which equals the screen after typing them (bar the marks of the
# active panel).
#
#   tools/readme_screen.sh [--update] [path/to/noimd]
#
# The program (build/noimd by default) runs in an empty scratch directory so
# that no noimd.dat is read. Without --update the screen goes to standard
# output; with --update it replaces what README.md holds between the lines
# <!-- screen --> and <!-- /screen -->.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
update=no
binary=$repo/build/noimd
for arg in "$@"; do
  case $arg in
    --update) update=yes ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) binary=$arg ;;
  esac
done
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
[ -x "$binary" ] || { echo "readme_screen: no program at $binary (run make first)" >&2; exit 1; }

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT

# The values of the README's example session.
values=(Pi=-20 IM=-60 G=10 Pix=-40 B=10 NF=6 Poff=1 Pon=2 ENR=15 NF2=10 G1=20)
picture=$(cd "$scratch" && LC_ALL=C.UTF-8 "$binary" --print "${values[@]}")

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
