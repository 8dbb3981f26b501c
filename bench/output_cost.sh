#!/usr/bin/env bash
# The memory and time of a case's output, through the runner:
#   - a case that prints 50 and 200 MiB (lines of 64 bytes) and fails, so
#     that its report holds all of it (pretty, JSON and JUnit reports); and
#     one that passes, whose output no report shows: peak resident memory
#     and time;
#   - 2,000,000 pieces of five bytes written with << to standard output,
#     captured and with --no-capture, the run's output going to a file: time.
# Each figure is the best of three runs (the machine may be shared); time is
# user + system CPU time, with the wall time beside it.
# Usage: bench/output_cost.sh [build-dir]   (default: build)
set -euo pipefail
bin="${1:-build}/bin/output_suite"
out=$(mktemp)
trap 'rm -f "$out" "$out".*' EXIT

# best_of_3 <env...> -- <args...>: "peak-KiB cpu-seconds wall-seconds" of the
# run with the least CPU time. The run's standard output goes to a file.
best_of_3() {
  local env=() best=""
  while [[ $1 != -- ]]; do env+=("$1"); shift; done
  shift
  for _ in 1 2 3; do
    env "${env[@]}" /usr/bin/time -f '%M %U %S %e' -o "$out.time" "$bin" "$@" >"$out" 2>/dev/null || true
    local line
    # The last line: a run that fails gets a line of its own before it.
    line=$(tail -n 1 "$out.time" | awk '{ printf "%d %.2f %.2f\n", $1, $2 + $3, $4 }')
    if [[ -z $best ]] || awk -v a="$line" -v b="$best" 'BEGIN { split(a, x); split(b, y); exit !(x[2] < y[2]) }'; then
      best=$line
    fi
  done
  echo "$best"
}

echo "captured output of one case: peak resident memory, CPU and wall time (best of 3)"
for mib in 50 200; do
  for outcome in fails passes fails-json fails-junit; do
    env=(OUTPUT_MIB=$mib TESTRUN_ALLOW_UNSTABLE=1)
    args=(--exact prints_mebibytes)
    [[ $outcome == fails* ]] && env+=(OUTPUT_FAIL=1)
    [[ $outcome == *-json ]] && args+=(-Zunstable-options --format json)
    [[ $outcome == *-junit ]] && args+=(-Zunstable-options --format junit)
    read -r kib cpu wall < <(best_of_3 "${env[@]}" -- "${args[@]}")
    printf '  %3d MiB, %-11s  peak %6.0f MiB (%.2f x the output)  cpu %6.2f s  wall %6.2f s\n' \
      "$mib" "$outcome" "$(echo "$kib / 1024" | bc -l)" "$(echo "$kib / 1024 / $mib" | bc -l)" "$cpu" "$wall"
  done
done

echo "2,000,000 pieces of 5 bytes to a file: CPU and wall time (best of 3)"
for mode in captured no-capture; do
  args=(--exact prints_pieces)
  [[ $mode == no-capture ]] && args+=(--no-capture)
  read -r kib cpu wall < <(best_of_3 OUTPUT_PIECES=2000000 -- "${args[@]}")
  printf '  %-10s  cpu %6.2f s  wall %6.2f s  peak %6.0f MiB\n' "$mode" "$cpu" "$wall" "$(echo "$kib / 1024" | bc -l)"
done
