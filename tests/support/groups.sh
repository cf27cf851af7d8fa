# Independent groups of a script's cases, side by side: most of a whole-process
# case is waiting (for a window, a frame, a second of the demo), so groups that
# share nothing run at once. Source it after checks.sh. A group is a function,
# group_NAME; run_groups NAME... runs each in a subshell of its own, with
# work set to a folder of its own ($work/NAME) and passed and failed counting
# from 0, and after them all prints each group's output (standard output and
# error together, in the order written, under a line with its name and how
# long it took) in the order named and adds its counts
# to the script's, so checks_done counts every check. A group that ends
# without its counts (killed, or an error in the script) is a failed check.
#
# Each subshell first runs group_setup when the script defines it (its own X
# server, tmux server, settings folder), and cleanup on its way out when the
# script defines that: what it names ($pid, $xvfb, $work) are the group's own.
# The script's own cleanup calls stop_groups, which ends the groups still
# running (their cleanup then ends what they started).
#
# Calls of run_groups follow one another: what must not run beside something
# else (a case that times itself against a CPU-heavy one) goes in a call of
# its own, or with light groups only.
groups_running=()
stop_groups() {
    ((${#groups_running[@]} == 0)) || kill "${groups_running[@]}" 2>/dev/null
    groups_running=()
}
run_groups() {  # run_groups NAME...
    # Names of their own: a group sees these, and the script's own names stay its.
    local groups_root=$work groups_name groups_pid groups_counts
    mkdir -p "$groups_root/groups"
    for groups_name in "$@"; do
        rm -f "$groups_root/groups/$groups_name.counts"
        (
            work=$groups_root/$groups_name
            groups_running=()
            mkdir -p "$work"
            passed=0
            failed=0
            pid=
            SECONDS=0
            trap 'echo "$passed $failed $SECONDS" >"$groups_root/groups/$groups_name.counts"
                declare -F cleanup >/dev/null && cleanup' EXIT
            if declare -F group_setup >/dev/null; then group_setup; fi
            "group_$groups_name"
        ) </dev/null >"$groups_root/groups/$groups_name.log" 2>&1 &
        groups_running+=($!)
    done
    for groups_pid in "${groups_running[@]}"; do
        wait "$groups_pid"
    done
    groups_running=()
    for groups_name in "$@"; do
        groups_counts=$(cat "$groups_root/groups/$groups_name.counts" 2>/dev/null)
        echo "-- $groups_name${groups_counts:+ (${groups_counts##* } s)}"
        cat "$groups_root/groups/$groups_name.log"
        if [[ $groups_counts =~ ^([0-9]+)\ ([0-9]+)\ [0-9]+$ ]]; then
            passed=$((passed + BASH_REMATCH[1]))
            failed=$((failed + BASH_REMATCH[2]))
        else
            failed=$((failed + 1))
            echo "FAILED: ${check_label:+$check_label: }the group $groups_name ended without its counts" >&2
        fi
    done
}
