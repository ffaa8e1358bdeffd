#!/usr/bin/env bash
# The Debian package and the install rules, from this source tree built in a
# scratch directory: what the .deb holds and says about itself, whether its
# dependencies resolve, whether the packaged program runs, and whether
# `make install` / `make uninstall` put down and take away exactly their files.
#
#   bash tests/e2e/package_test.sh [path/to/noimd]   (the given program is not
#   used: the test builds its own)
set -uo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
finish() {
  [ $failures -eq 0 ] && echo "package checks passed"
  [ $failures -eq 0 ]
  exit
}

# shellcheck source=tests/e2e/require.sh
. "$repo/tests/e2e/require.sh"
# dpkg-shlibdeps comes with dpkg-dev.
e2e_require cmake cpack dpkg-deb dpkg-shlibdeps make gzip

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
build=$work/build
log=$work/log

run() {
  "$@" >"$log" 2>&1 && return 0
  echo "FAIL: $*"
  cat "$log"
  exit 1
}
# The build type `make package` uses; CPack strips the debugging information.
run cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOIMD_TESTS=OFF
run cmake --build "$build" -j "$(nproc)"
cd "$build"
run cpack -G DEB

version=$(sed -n 's/^project(noimd VERSION \([0-9][0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
arch=$(dpkg --print-architecture)
deb=$build/noimd_${version}_${arch}.deb
[ -n "$version" ] || fail "no version in CMakeLists.txt"
if [ ! -f "$deb" ]; then
  fail "no package named $(basename "$deb"); built: $(cd "$build" && ls ./*.deb 2>/dev/null)"
  finish
fi

# --- Contents: four files, each with its owner and mode, all under /usr. ---
listing=$(dpkg-deb -c "$deb")
while read -r mode path; do
  grep -Eq "^$mode root/root +[0-9]+ [0-9-]+ [0-9:]+ \\./$path\$" <<<"$listing" ||
    fail "package lacks $mode root/root ./$path"
done <<'EXPECTED'
-rwxr-xr-x usr/bin/noimd
-rw-r--r-- usr/share/man/man1/noimd\.1\.gz
-rw-r--r-- usr/share/doc/noimd/copyright
-rw-r--r-- usr/share/bash-completion/completions/noimd
EXPECTED
files=$(awk '$1 !~ /^d/ { print $NF }' <<<"$listing" | sort | paste -sd' ')
[ "$files" = "./usr/bin/noimd ./usr/share/bash-completion/completions/noimd ./usr/share/doc/noimd/copyright ./usr/share/man/man1/noimd.1.gz" ] ||
  fail "package files: $files"
outside=$(awk '{ print $NF }' <<<"$listing" | grep -v '^\./usr/' || true)
[ -z "$outside" ] || fail "entries outside /usr: $outside"
wrong_dirs=$(awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print $1, $NF }' <<<"$listing")
[ -z "$wrong_dirs" ] || fail "directories with unusual modes: $wrong_dirs"

# --- Control fields. ---
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = noimd ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture), expected $arch"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
description=$(field Description)
[[ $(head -n1 <<<"$description") == *IMD* ]] || fail "Description summary: $(head -n1 <<<"$description")"
[ "$(wc -l <<<"$description")" -gt 1 ] || fail "no long description"
# (read the whole listing first: with pipefail, grep -q closing the pipe early
# would make dpkg-deb's SIGPIPE fail the check at random)
control_listing=$(dpkg-deb -I "$deb")
grep -q ' md5sums' <<<"$control_listing" || fail "no md5sums in the control archive"

# Every shared library the packaged program loads belongs to a package that
# Depends names, libc6 and the terminfo library among them.
root=$work/root
dpkg-deb -x "$deb" "$root"
depends=$(field Depends)
depends_names=" $(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/|.*//' | tr -d ' ' | paste -sd' ') "
owner_of() {
  local lib=$1 candidate
  for candidate in "$lib" "$(readlink -f "$lib")" "${lib#/usr}" "/usr$lib"; do
    dpkg -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1 && return 0
  done
  return 1
}
needed=$(ldd "$root/usr/bin/noimd" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }')
[ -n "$needed" ] || fail "ldd finds no libraries in the packaged program"
for lib in $needed; do
  package=$(owner_of "$lib") || { fail "no Debian package owns $lib"; continue; }
  [[ $depends_names == *" $package "* ]] || fail "Depends ($depends) lacks $package, which holds $lib"
done
[[ $depends_names == *" libc6 "* ]] || fail "Depends ($depends) lacks libc6"
grep -Eq 'libtinfo|libncurses' <<<"$needed" ||
  echo "note: the program does not load the terminfo library (placeholder terminal code?)"

# What the package manager would do with it, without doing it.
if command -v apt-get >/dev/null; then
  simulated=$(cd "$build" && apt-get -s install "./$(basename "$deb")" 2>&1)
  grep -q '^Inst noimd ' <<<"$simulated" || { fail "apt-get -s install does not install noimd:"; printf '%s\n' "$simulated"; }
fi

# --- Files as shipped. ---
gzip -t "$root/usr/share/man/man1/noimd.1.gz" || fail "manual page is not valid gzip"
gzip -dc "$root/usr/share/man/man1/noimd.1.gz" | cmp -s - "$repo/doc/noimd.1" ||
  fail "packaged manual page differs from doc/noimd.1"
copyright=$root/usr/share/doc/noimd/copyright
[ "$(head -n1 "$copyright")" = 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
  fail "copyright file is not in the machine-readable format"
# The licence: Expat (MIT) for every file, its text the same as LICENSE's.
grep -Eq '^Files: \*$' "$copyright" || fail "copyright file has no Files: * paragraph"
grep -q '^Copyright: 2026 The noimd developers$' "$copyright" || fail "copyright file names no holder"
licences=$(grep '^License:' "$copyright" | paste -sd'|')
[ "$licences" = "License: Expat|License: Expat" ] ||
  fail "copyright file should name Expat for the files and then give its text: $licences"
# The text: the paragraph after the second "License: Expat", unindented, "." lines empty.
licence_text=$(awk '/^License: Expat$/ { n++; next } n == 2 && /^ / { print }' "$copyright" | sed 's/^ //; s/^\.$//')
[ "$licence_text" = "$(sed -n '/^Permission is hereby granted/,$p' "$repo/LICENSE")" ] ||
  fail "the licence text in the copyright file differs from LICENSE"
grep -q '^Copyright (c) 2026 The noimd developers$' "$repo/LICENSE" || fail "LICENSE lacks the copyright line"
(cd "$root" && md5sum --quiet -c <(dpkg-deb -I "$deb" md5sums)) >"$log" 2>&1 ||
  { fail "md5sums do not match the files:"; cat "$log"; }

# The packaged program itself: with piped keys, "A" saves and ends at once,
# and a first run in an empty directory saves seventeen zeros.
run_dir=$work/run
mkdir "$run_dir"
(cd "$run_dir" && printf 'A' | TERM=xterm-256color LANG=C.UTF-8 timeout 10 "$root/usr/bin/noimd" >/dev/null 2>&1)
status=$?
[ $status -eq 0 ] || fail "packaged program: exit status $status after A"
{ printf '0,%.0s' $(seq 16); printf '0\r\n'; } >"$work/zeros.dat"
if [ -f "$run_dir/noimd.dat" ]; then
  cmp -s "$run_dir/noimd.dat" "$work/zeros.dat" ||
    fail "packaged program wrote: $(od -c "$run_dir/noimd.dat" | head -n3)"
else
  fail "packaged program wrote no noimd.dat"
fi

# --- make install / make uninstall, staged, with a prefix of our own. ---
stage=$work/stage
prefix=/opt/noimd-test
make_in_repo() { make -C "$repo" --no-print-directory BUILD="$build" "$@"; }
run make_in_repo install PREFIX="$prefix" DESTDIR="$stage"
installed=$(cd "$stage" && find . -type f | sort | paste -sd' ')
[ "$installed" = ".$prefix/bin/noimd .$prefix/share/bash-completion/completions/noimd .$prefix/share/man/man1/noimd.1" ] ||
  fail "make install put down: $installed"
[ -x "$stage$prefix/bin/noimd" ] || fail "installed program is not executable"
cmp -s "$stage$prefix/share/man/man1/noimd.1" "$repo/doc/noimd.1" || fail "installed manual page differs from doc/noimd.1"
cmp -s "$stage$prefix/share/bash-completion/completions/noimd" "$repo/packaging/noimd.bash-completion" ||
  fail "installed bash completion differs from packaging/noimd.bash-completion"
run make_in_repo uninstall DESTDIR="$stage"
left=$(cd "$stage" && find . -type f | paste -sd' ')
[ -z "$left" ] || fail "make uninstall left: $left"

# Without PREFIX the install goes to /usr/local (shown, not run).
dry=$(make_in_repo -n install 2>&1)
grep -q -- '--prefix "/usr/local"' <<<"$dry" || fail "default prefix is not /usr/local: $dry"

finish
