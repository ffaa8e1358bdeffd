# The checks and time limits every shell suite shares (source it):
#   e2e_check DESCRIPTION CMD...  runs CMD, records a failure if it fails
#   e2e_finish                    prints the summary, fails on any failure
#   e2e_deadline / e2e_now_ms     E2E_TIMEOUT_S from now, and now, in ms
E2E_FAILURES=0

e2e_deadline() { echo $(($(date +%s%N) / 1000000 + E2E_TIMEOUT_S * 1000)); }
e2e_now_ms() { echo $(($(date +%s%N) / 1000000)); }

e2e_check() {
    local description="$1"
    shift
    if "$@"; then
        echo "  ok   $description"
    else
        echo "  FAIL $description"
        E2E_FAILURES=$((E2E_FAILURES + 1))
    fi
}

e2e_finish() {
    if [ "$E2E_FAILURES" -eq 0 ]; then echo "all checks passed"; else echo "$E2E_FAILURES failed"; fi
    [ "$E2E_FAILURES" -eq 0 ]
}
