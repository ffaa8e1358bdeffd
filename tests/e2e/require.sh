# e2e_require TOOL...: a suite calls this before it starts, naming every
# program it cannot run without. When one is missing the suite ends at once
# with one line naming it and status 77, which CTest reports as skipped.
# Under CI=true a missing tool fails the suite instead (status 1), so a green
# CI run can never hide a missing install step.
e2e_require() {
    local tool missing=()
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "${CI:-}" = true ]; then
        echo "FAIL: ${missing[*]} not installed (CI=true: a missing tool is a failure)"
        exit 1
    fi
    echo "SKIP: ${missing[*]} not installed"
    exit 77
}
