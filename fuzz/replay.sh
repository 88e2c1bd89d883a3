#!/usr/bin/env bash
# Replays every input under REGRESSIONS/<target>/ through BUILD/fuzz_<target>, once each.
#   replay.sh REGRESSIONS BUILD [libFuzzer options...]
# Prints one line per input and a closing count; exits non-zero when any input fails.
set -uo pipefail
shopt -s nullglob

regressions=$1 build=$2
shift 2
passed=0 failed=0
for dir in "$regressions"/*/; do
    target=$(basename "$dir")
    bin="$build/fuzz_$target"
    if [[ ! -x $bin ]]; then
        echo "no fuzzer for $dir" >&2
        failed=$((failed + 1))
        continue
    fi
    for input in "$dir"*; do
        [[ -f $input ]] || continue
        name="$target/$(basename "$input")"
        if log=$("$bin" "$@" "$input" 2>&1); then
            echo "ok      $name"
            passed=$((passed + 1))
        else
            echo "FAILED  $name"
            printf '%s\n' "$log" | tail -n 40 | sed 's/^/    /'
            failed=$((failed + 1))
        fi
    done
done
if [[ $((passed + failed)) -eq 0 ]]; then
    echo "regressions: none under $regressions"
else
    echo "regressions: $passed passed, $failed failed"
fi
[[ $failed -eq 0 ]]
