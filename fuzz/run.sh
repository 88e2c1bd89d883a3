#!/usr/bin/env bash
# Runs one fuzzer for a bounded time and sums it up.
#   run.sh BIN SECONDS LOG [libFuzzer options and corpus folders...]
# The full output goes to LOG; on a failure its last lines are printed as well. Exits with
# the fuzzer's status.
set -uo pipefail

bin=$1 seconds=$2 log=$3
shift 3
"$bin" -max_total_time="$seconds" -print_final_stats=1 "$@" >"$log" 2>&1
rc=$?
name=$(basename "$bin")
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
echo "$name: ${runs:-?} executions in ${seconds} s (${speed:-?}/s); last status: ${last:-none}"
if [[ $rc -ne 0 ]]; then
    echo "$name FAILED (exit $rc); the end of $log:"
    tail -n 80 "$log" | sed 's/^/    /'
    grep -h '^artifact_prefix\|Test unit written to' "$log" | sed 's/^/    /'
fi
exit $rc
