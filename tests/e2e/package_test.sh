#!/usr/bin/env bash
# The Debian package and the install rules, from this source tree built in a
# scratch directory: what the .deb holds and says about itself, whether its
# dependencies resolve, whether its program carries the hardening, whether
# lintian accepts it, whether a second build elsewhere gives the same bytes,
# whether the packaged program runs, and whether `make install` /
# `make uninstall` put down and take away exactly their files.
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
# dpkg-shlibdeps and dpkg-parsechangelog come with dpkg-dev, readelf with binutils.
e2e_require cmake cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog dpkg-buildflags make gzip readelf lintian tar jq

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

# Two packages of the same source, built at the same time: this tree in
# $work/build, and a copy of it in another directory with another build
# directory name, under another umask and in another time zone. The first is
# the one every check below looks at; the second is there to show that the
# two are byte for byte the same. The first takes its time stamps from the
# last commit itself; the second is given that time as SOURCE_DATE_EPOCH, the
# way a builder would.
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  # The builder's own time, for both.
  commit_time=$SOURCE_DATE_EPOCH
else
  commit_time=$(git -C "$repo" log -1 --format=%ct 2>/dev/null || true)
  if [ -z "$commit_time" ]; then
    # Not a git checkout: a fixed time for both.
    echo "note: no commit to take the time from; both builds get SOURCE_DATE_EPOCH=1700000000"
    commit_time=1700000000
    export SOURCE_DATE_EPOCH=$commit_time
  fi
fi
copy=$work/elsewhere/noimd-source
mkdir -p "$copy"
if git -C "$repo" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # The tracked files and the new ones, as they stand in the working tree.
  (cd "$repo" && git ls-files -z -co --exclude-standard | tar --null -T - --ignore-failed-read -cf - 2>/dev/null) |
    tar -xf - -C "$copy"
else
  tar -C "$repo" --exclude='./build*' -cf - . | tar -xf - -C "$copy"
fi
jobs=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))
# package SOURCE BUILD: configure with the build type `make package` uses
# and without the tests, then `make package`, which builds the program, the
# gzipped manual page and changelog the package holds, then the .deb.
package() {
  local source=$1 directory=$2
  cmake -S "$source" -B "$directory" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOIMD_TESTS=OFF &&
    make -C "$source" --no-print-directory BUILD="$directory" JOBS="$jobs" package
}
(umask 0022 && package "$repo" "$build") >"$work/first.log" 2>&1 &
first=$!
(umask 0002 && TZ=XST-13:45 SOURCE_DATE_EPOCH=$commit_time package "$copy" "$work/elsewhere/other-build") \
  >"$work/second.log" 2>&1 &
second=$!
for job in first second; do
  wait "${!job}" && continue
  echo "FAIL: the $job package build"
  cat "$work/$job.log"
  exit 1
done
cd "$build"

version=$(sed -n 's/^project(noimd VERSION \([0-9][0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
arch=$(dpkg --print-architecture)
deb=$build/noimd_${version}_${arch}.deb
[ -n "$version" ] || fail "no version in CMakeLists.txt"
if [ ! -f "$deb" ]; then
  fail "no package named $(basename "$deb"); built: $(cd "$build" && ls ./*.deb 2>/dev/null)"
  finish
fi

# --- Contents: five files, each with its owner and mode, all under /usr. ---
listing=$(dpkg-deb -c "$deb")
while read -r mode path; do
  grep -Eq "^$mode root/root +[0-9]+ [0-9-]+ [0-9:]+ \\./$path\$" <<<"$listing" ||
    fail "package lacks $mode root/root ./$path"
done <<'EXPECTED'
-rwxr-xr-x usr/bin/noimd
-rw-r--r-- usr/share/man/man1/noimd\.1\.gz
-rw-r--r-- usr/share/doc/noimd/copyright
-rw-r--r-- usr/share/doc/noimd/changelog\.gz
-rw-r--r-- usr/share/bash-completion/completions/noimd
EXPECTED
files=$(awk '$1 !~ /^d/ { print $NF }' <<<"$listing" | sort | paste -sd' ')
[ "$files" = "./usr/bin/noimd ./usr/share/bash-completion/completions/noimd ./usr/share/doc/noimd/changelog.gz ./usr/share/doc/noimd/copyright ./usr/share/man/man1/noimd.1.gz" ] ||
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
# The changelog: gzip, and its last entry is this version.
changelog=$root/usr/share/doc/noimd/changelog.gz
gzip -dc "$changelog" >"$work/changelog" || fail "changelog is not valid gzip"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1)
[ "$changelog_version" = "$version" ] || fail "changelog's last entry is $changelog_version, the package is $version"
(cd "$root" && md5sum --quiet -c <(dpkg-deb -I "$deb" md5sums)) >"$log" 2>&1 ||
  { fail "md5sums do not match the files:"; cat "$log"; }

# --- Hardening, as a Debian binary has it: a position-independent
# executable, relocations read-only after start-up and bound at once, the
# stack protector, and the fortified forms of the C library's calls. ---
program=$root/usr/bin/noimd
readelf -hW "$program" | grep -Eq '^ *Type: +DYN ' || fail "not a position-independent executable: $(readelf -hW "$program" | grep Type:)"
dynamic=$(readelf -dW "$program")
grep -Eq '\(FLAGS\) +.*BIND_NOW|\(FLAGS_1\) +Flags:.* NOW' <<<"$dynamic" || fail "no BIND_NOW (linked without -z now)"
readelf -lW "$program" | grep -q GNU_RELRO || fail "no GNU_RELRO segment (linked without -z relro)"
symbols=$(readelf --dyn-syms -W "$program" | awk '{ print $8 }' | sed 's/@.*//')
grep -qx '__stack_chk_fail' <<<"$symbols" || fail "no __stack_chk_fail: built without the stack protector"
fortified=$(grep -E '^__.+_chk$' <<<"$symbols" | grep -vx '__stack_chk_fail' | sort -u | paste -sd' ')
[ -n "$fortified" ] || fail "no fortified calls (__*_chk): built without _FORTIFY_SOURCE"

# The hardening flags are added once: not again where a packager's flags
# (Debian's, CPPFLAGS folded into CXXFLAGS) bring them, and _FORTIFY_SOURCE
# not at all in an unoptimised build such as the sanitizer build's.
# compile_of / link_of DIRECTORY: how the program's main is compiled, how
# the program is linked.
compile_of() {
  jq -r '.[] | select(.file | endswith("lifetime/entry/main.cpp")) | .command' "$1/compile_commands.json" | head -n1
}
link_of() { cat "$1/CMakeFiles/noimd.dir/link.txt"; }
count() { grep -o -- "$1" <<<"$2" | wc -l; }
(
  eval "$(dpkg-buildflags --export=sh)"
  export CXXFLAGS="$CPPFLAGS $CXXFLAGS"
  cmake -S "$repo" -B "$work/flags-debian" -DCMAKE_BUILD_TYPE=None -DNOIMD_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
) >"$log" 2>&1 || { fail "configure with Debian's flags:"; cat "$log"; }
cmake -S "$repo" -B "$work/flags-debug" -DCMAKE_BUILD_TYPE=Debug -DNOIMD_SANITIZE=ON -DNOIMD_TESTS=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$log" 2>&1 || { fail "configure the sanitizer build:"; cat "$log"; }
compile=$(compile_of "$work/flags-debian")
for flag in -fstack-protector-strong -D_FORTIFY_SOURCE= -fPIE; do
  [ "$(count "$flag" "$compile")" -eq 1 ] || fail "with Debian's flags, $flag is not there once: $compile"
done
# (The built program is a static PIE where the C library has that form.)
link=$(link_of "$work/flags-debian")
for flag in '-z,relro' '-z,now' ' -\(static-\)\{0,1\}pie'; do
  [ "$(count "$flag" "$link")" -eq 1 ] || fail "with Debian's flags, $flag is not there once: $link"
done
compile=$(compile_of "$work/flags-debug")
grep -q -- -D_FORTIFY_SOURCE <<<"$compile" && fail "the unoptimised sanitizer build defines _FORTIFY_SOURCE: $compile"
grep -q -- -fstack-protector-strong <<<"$compile" || fail "the sanitizer build lacks the stack protector: $compile"

# --- Debian's own checker: no errors and no warnings. (A warning that does
# not apply to a package built locally would be let through here, with its
# reason; lintian 2.116 gives none. Its pedantic notes are not looked at.) ---
lintian_report=$(lintian "$deb" 2>&1)
lintian_findings=$(grep -E '^[EW]: ' <<<"$lintian_report")
[ -z "$lintian_findings" ] || fail "lintian: $lintian_findings"

# --- Reproducible: the second build, elsewhere, gave the same bytes; every
# time stamp is the commit's and no build path or build date is in the
# program or the manual page. ---
other_deb=$work/elsewhere/other-build/$(basename "$deb")
if ! cmp -s "$deb" "$other_deb"; then
  fail "two builds of the same source, under umask 0022 and 0002, differ"
  ar tv "$deb" 2>&1 | head -n 3
  ar tv "$other_deb" 2>&1 | head -n 3
  mkdir -p "$work/other-root"
  dpkg-deb -x "$other_deb" "$work/other-root" && diff -r "$root" "$work/other-root" | head -n 5
  diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$other_deb") | head -n 5
fi
stamp=$(TZ=UTC date -d "@$commit_time" '+%Y-%m-%d %H:%M:%S')
off_time=$( (dpkg-deb --fsys-tarfile "$deb"; dpkg-deb --ctrl-tarfile "$deb") |
  TZ=UTC tar -itv --full-time 2>/dev/null | awk -v stamp="$stamp" '$4 " " $5 != stamp { print $4, $5, $6 }' | head -n 3)
[ -z "$off_time" ] || fail "time stamps other than the commit's ($stamp): $off_time"
gzip -dc "$root/usr/share/man/man1/noimd.1.gz" >"$work/manual"
today=$(LC_ALL=C date '+%b %e %Y')
for file in "$program" "$work/manual"; do
  for text in "$repo" "$build" "$copy" "$work" "$today"; do
    grep -qaF -- "$text" "$file" && fail "$(basename "$file") holds \"$text\""
  done
done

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
[ "$installed" = ".$prefix/bin/noimd .$prefix/share/bash-completion/completions/noimd .$prefix/share/doc/noimd/LICENSE .$prefix/share/man/man1/noimd.1" ] ||
  fail "make install put down: $installed"
cmp -s "$stage$prefix/share/doc/noimd/LICENSE" "$repo/LICENSE" || fail "installed LICENSE differs from LICENSE"
[ -x "$stage$prefix/bin/noimd" ] || fail "installed program is not executable"
cmp -s "$stage$prefix/share/man/man1/noimd.1" "$repo/doc/noimd.1" || fail "installed manual page differs from doc/noimd.1"
cmp -s "$stage$prefix/share/bash-completion/completions/noimd" "$repo/packaging/noimd.bash-completion" ||
  fail "installed bash completion differs from packaging/noimd.bash-completion"
run make_in_repo uninstall DESTDIR="$stage"
left=$(cd "$stage" && find . -type f | paste -sd' ')
[ -z "$left" ] || fail "make uninstall left: $left"

# The source tarball of `make package_source`: the tree without the build
# directories beside it (this checkout's own among them) or the git metadata.
(cd "$build" && cpack --config CPackSourceConfig.cmake) >"$log" 2>&1 || { fail "package_source:"; cat "$log"; }
source_tarball=$build/noimd-$version-Source.tar.gz
if [ -f "$source_tarball" ]; then
  members=$(tar -tzf "$source_tarball")
  top=$(cut -d/ -f2 <<<"$members" | sort -u | paste -sd' ')
  [[ " $top " == *" CMakeLists.txt "* && " $top " == *" LICENSE "* && " $top " == *" calc "* ]] ||
    fail "the source tarball lacks the source: $top"
  extra=$(cut -d/ -f2 <<<"$members" | grep -E '^(build|\.git|noimd\.dat$|noimd\.lineup$)' | sort -u | paste -sd' ')
  [ -z "$extra" ] || fail "the source tarball holds $extra"
else
  fail "package_source made no $(basename "$source_tarball")"
fi

# Without PREFIX the install goes to /usr/local (shown, not run).
dry=$(make_in_repo -n install 2>&1)
grep -q -- '--prefix "/usr/local"' <<<"$dry" || fail "default prefix is not /usr/local: $dry"

finish
