#!/bin/bash
# Runs the libFuzzer targets of a fuzz build directory and reports executions and
# findings per target.
#   fuzz.sh BUILD SECONDS [TARGET...]          long runs, in parallel, corpus kept in
#                                               BUILD/fuzz-corpus, findings in
#                                               BUILD/fuzz-findings, totals in
#                                               BUILD/fuzz-history.txt
#   fuzz.sh --smoke BUILD SECONDS TARGET       one short run from the seeds alone, fixed
#                                               seed; fails on any finding
set -u
smoke=0
if [ "${1:-}" = "--smoke" ]; then smoke=1; shift; fi
[ $# -ge 2 ] || { echo "usage: fuzz.sh [--smoke] BUILD SECONDS [TARGET...]" >&2; exit 2; }
build=$(cd "$1" && pwd) || exit 2
seconds=$2
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < "$build/fuzzers/targets.txt"

# Per-target limits: the largest input worth trying and the longest one run may take.
max_len() {
  case $1 in
    roster_fuzz) echo 10000 ;;
    number_fuzz) echo 256 ;;
    catalogue_fuzz) echo 30000 ;;
    program_fuzz) echo 12000 ;;
    json_fuzz) echo 20000 ;;
    *) echo 4096 ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# run TARGET CORPUS FINDINGS LOG [libFuzzer flags...]: all paths absolute, because the
# targets change into a scratch directory of their own.
run() {
  local target=$1 corpus=$2 findings=$3 log=$4
  shift 4
  mkdir -p "$corpus" "$findings"
  local start=$SECONDS
  "$build/fuzzers/$target" -max_len="$(max_len "$target")" -timeout=10 -rss_limit_mb=2048 \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/" "$@" \
    "$corpus" "$build/fuzz-seeds/$target" > "$log" 2>&1
  local status=$?
  echo $((SECONDS - start)) > "$log.seconds"
  return $status
}

executions() { grep -o 'stat::number_of_executed_units: *[0-9]*' "$1" | grep -o '[0-9]*$' | tail -1; }
finding_count() { find "$1" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l; }

if [ $smoke = 1 ]; then
  target=${targets[0]}
  work="$build/fuzz-smoke/$target"
  rm -rf "$work"
  run "$target" "$work/corpus" "$work/findings" "$work/log" -seed=1
  status=$?
  echo "$target: $(executions "$work/log") executions in ${seconds}s, $(finding_count "$work/findings") findings"
  if [ $status -ne 0 ]; then
    tail -60 "$work/log"
    echo "$target: finding kept in $work/findings" >&2
  fi
  exit $status
fi

jobs=${FUZZ_JOBS:-2} # the targets share the machine with everything else
logs="$build/fuzz-logs"
mkdir -p "$logs"
echo "fuzzing ${targets[*]} for ${seconds}s each, $jobs at a time"
running=0
for target in "${targets[@]}"; do
  before=$(finding_count "$build/fuzz-findings/$target" 2>/dev/null || echo 0)
  echo "$before" > "$logs/$target.before"
  run "$target" "$build/fuzz-corpus/$target" "$build/fuzz-findings/$target" "$logs/$target.log" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait

failed=0
printf '%-16s %12s %9s %10s %16s\n' target executions findings "total s" "total execs"
for target in "${targets[@]}"; do
  log="$logs/$target.log"
  execs=$(executions "$log")
  new=$(( $(finding_count "$build/fuzz-findings/$target") - $(cat "$logs/$target.before") ))
  echo "$(date -u +%FT%TZ) $target $(cat "$log.seconds") ${execs:-0} $new" >> "$build/fuzz-history.txt"
  read -r total_s total_e < <(awk -v t="$target" '$2 == t { s += $3; e += $4 } END { print s + 0, e + 0 }' "$build/fuzz-history.txt")
  printf '%-16s %12s %9s %10s %16s\n' "$target" "${execs:-?}" "$new" "$total_s" "$total_e"
  if [ "$new" -gt 0 ] || [ -z "$execs" ]; then
    failed=1
    grep -m1 -E 'ERROR|invariant broken|runtime error' "$log"
    echo "  log: $log; findings: $build/fuzz-findings/$target" >&2
  fi
done
exit $failed
