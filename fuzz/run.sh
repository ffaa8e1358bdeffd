#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz and runs each for
# SECONDS (default 20) on a copy of its seed corpus. Prints every target's
# execution count; exits non-zero when a target crashes or fails to build.
# Crash inputs are kept as build-fuzz/crash-<target>-*.
set -u
seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
targets=(parse_number number_differential line_editor saved_values key_decoder lineup_file)

mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNOIMD_FUZZ=ON -DNOIMD_TESTS=OFF >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log"
    exit 1
}

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
status=0
for target in "${targets[@]}"; do
    fuzzer=$build/fuzz/fuzz_$target
    cmake --build "$build" --target "fuzz_$target" -j "$(nproc)" >"$work/build.log" 2>&1 || {
        cat "$work/build.log"
        echo "fuzz_$target: build failed"
        status=1
        continue
    }
    mkdir -p "$work/$target"
    cp "$root/fuzz/corpus/$target/"* "$work/$target/" 2>/dev/null
    "$fuzzer" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$build/crash-$target-" \
        "$work/$target" >"$work/$target.log" 2>&1
    rc=$?
    runs=$(grep -o 'Done [0-9]* runs' "$work/$target.log" | tail -1 | cut -d' ' -f2)
    echo "fuzz_$target: ${runs:-no} runs in ${seconds} s"
    if [ $rc -ne 0 ]; then
        tail -n 40 "$work/$target.log"
        echo "fuzz_$target: failed (exit status $rc)"
        status=1
    fi
done
exit $status
