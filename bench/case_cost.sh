#!/usr/bin/env bash
# The runner's cost per case, measured on the synthetic suite between 1,000
# and 10,000 cases (so start-up drops out), terse format written to a file:
#   - instructions per case under callgrind (repeatable whatever the load);
#   - wall time per case beside a bare create-and-join loop of as many threads;
#   - peak memory at 10,000 cases;
#   - one thread against two.
# Usage: bench/case_cost.sh [build-dir]   (default: build)
set -euo pipefail
bin="${1:-build}/bin"
small=1000
large=10000
out=$(mktemp)
trap 'rm -f "$out" "$out".*' EXIT

instructions() {  # cases threads
  SYNTHETIC_CASES=$1 valgrind --tool=callgrind --callgrind-out-file="$out.cg" \
    "$bin/synthetic_suite" -q --test-threads "$2" >"$out" 2>"$out.log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out.log"
}

best_seconds() {  # command... ; best of 5 wall times
  local best=""
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s.%N)
    "$@" >"$out" 2>/dev/null
    end=$(date +%s.%N)
    best=$(echo "$end - $start" | bc -l | awk -v b="$best" '{ if (b == "" || $1 < b) print $1; else print b }')
  done
  echo "$best"
}

per_case() { echo "($2 - $1) / ($large - $small)" | bc -l; }

echo "instructions per case (callgrind, one thread):"
i_small=$(instructions $small 1)
i_large=$(instructions $large 1)
printf '  runner:       %.0f\n' "$(per_case "$i_small" "$i_large")"
f_small=$(valgrind --tool=callgrind --callgrind-out-file="$out.cg" "$bin/thread_floor" $small 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
f_large=$(valgrind --tool=callgrind --callgrind-out-file="$out.cg" "$bin/thread_floor" $large 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
printf '  thread floor: %.0f\n' "$(per_case "$f_small" "$f_large")"

echo "wall time per case (best of 5):"
for threads in 1 2; do
  s=$(SYNTHETIC_CASES=$small best_seconds "$bin/synthetic_suite" -q --test-threads $threads)
  l=$(SYNTHETIC_CASES=$large best_seconds "$bin/synthetic_suite" -q --test-threads $threads)
  fs=$(best_seconds "$bin/thread_floor" $small $threads)
  fl=$(best_seconds "$bin/thread_floor" $large $threads)
  runner_us=$(echo "$(per_case "$s" "$l") * 1000000" | bc -l)
  floor_us=$(echo "$(per_case "$fs" "$fl") * 1000000" | bc -l)
  printf '  %d thread(s): runner %.1f us, floor %.1f us, ratio %.2f\n' $threads "$runner_us" "$floor_us" \
    "$(echo "$runner_us / $floor_us" | bc -l)"
done

echo "peak memory at $large cases:"
SYNTHETIC_CASES=$large /usr/bin/time -f '%M' -o "$out.rss" "$bin/synthetic_suite" -q --test-threads 1 >"$out"
printf '  %.1f MiB\n' "$(echo "$(cat "$out.rss") / 1024" | bc -l)"
