# What every whole-process test script shares: checks that count, and a
# closing line ("N passed, N failed") that says how it went. Source it; set
# check_label to prefix failures (the program's name) and check_stderr to a
# file whose text a failed check should show; end with checks_done.
passed=0
failed=0

check() {  # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: ${check_label:+$check_label: }$what" >&2
        if [[ -n ${check_stderr:-} && -s $check_stderr ]]; then
            sed 's/^/    stderr: /' "$check_stderr" >&2
        fi
    fi
}

checks_done() {  # checks_done [WHAT]: the closing line; fails when a check did
    echo "${1:+$1: }$passed passed, $failed failed"
    ((failed == 0))
}
