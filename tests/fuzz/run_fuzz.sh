#!/usr/bin/env bash
# Runs one libFuzzer target with the arguments given and ends with one line
# of figures: executions, coverage (edges reached, features) and corpus size,
# taken from libFuzzer's final report. The target's exit code is kept.
#   run_fuzz.sh <target> <libFuzzer arguments...>
set -u
target=$1
shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$target" "$@" 2>&1 | tee "$log"
code=${PIPESTATUS[0]}
done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1)
execs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | tail -1 | awk '{print $2}')
cov=$(grep -oE 'cov: [0-9]+' <<<"$done_line" | awk '{print $2}')
ft=$(grep -oE 'ft: [0-9]+' <<<"$done_line" | awk '{print $2}')
corp=$(grep -oE 'corp: [0-9]+/[0-9]+[a-zA-Z]*' <<<"$done_line" | awk '{print $2}')
echo "$(basename "$target"): ${execs:-?} executions, coverage ${cov:-?} edges, ${ft:-?} features, corpus ${corp:-?}"
exit "$code"
