#!/usr/bin/env bash
# Real cases on our runner against GoogleTest: SPAWN_CASES cases (default
# 100), each laying out an isolated home and running nimbrel, timed as
#   - ours with one thread, and with the default thread count, each with the
#     default deadline of a child and with none (TESTRUN_CHILD_TIMEOUT=0);
#   - GoogleTest, one case after another in one process;
#   - GoogleTest, one process per case under ctest -j2.
# SPAWN_ROUNDS rounds (default 7) run them in turn, so that a change in the
# machine's load falls on all of them alike; the table shows medians of the
# wall time, and of the processor time (user and system, the children's
# included), which a busy machine disturbs far less.
# The last lines are what the deadline costs per case, in both, and the
# speedup of ours (default threads) in median wall time.
# Usage: bench/spawn_cost.sh [build-dir]   (default: build)
set -euo pipefail
build="${1:-build}"
bin="$build/bin"
cases="${SPAWN_CASES:-100}"
rounds="${SPAWN_ROUNDS:-7}"
export SPAWN_CASES="$cases"
# The runner's settings come from the command line here, not the shell.
unset TESTRUN_TEST_THREADS TESTRUN_NOCAPTURE TESTRUN_SHUFFLE TESTRUN_SHUFFLE_SEED TESTRUN_BIN_EXE_nimbrel \
  TESTRUN_CHILD_TIMEOUT

cmake --build "$build" --target spawn_suite spawn_gtest nimbrel >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One CTest test per GoogleTest case, as discovery would declare them.
for ((i = 0; i < cases; i++)); do
  printf -v name 'spawn_case_%06d' "$i"
  printf 'add_test(Spawn.%s "%s" --gtest_filter=Spawn.%s)\n' "$name" "$(realpath "$bin/spawn_gtest")" "$name"
done >"$work/CTestTestfile.cmake"

variants=(ours_1 ours_1_no_deadline ours_default ours_default_no_deadline gtest_serial ctest_j2)
declare -A label=(
  [ours_1]="ours, 1 thread"
  [ours_1_no_deadline]="ours, 1 thread, no deadline"
  [ours_default]="ours, default threads"
  [ours_default_no_deadline]="ours, default, no deadline"
  [gtest_serial]="GoogleTest serial"
  [ctest_j2]="GoogleTest, ctest -j2"
)
run_variant() {
  case "$1" in
    ours_1) "$bin/spawn_suite" -q --test-threads 1 ;;
    ours_1_no_deadline) TESTRUN_CHILD_TIMEOUT=0 "$bin/spawn_suite" -q --test-threads 1 ;;
    ours_default) "$bin/spawn_suite" -q ;;
    ours_default_no_deadline) TESTRUN_CHILD_TIMEOUT=0 "$bin/spawn_suite" -q ;;
    gtest_serial) "$bin/spawn_gtest" ;;
    ctest_j2) ctest --test-dir "$work" -j2 ;;
  esac
}

declare -A times cpu
TIMEFORMAT='%3U %3S'
echo "$cases cases, $rounds rounds, $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 0; round < rounds; round++)); do
  for variant in "${variants[@]}"; do
    start=$(date +%s%N)
    if ! { time run_variant "$variant" >"$work/out" 2>&1; } 2>"$work/cpu"; then
      echo "$variant failed in round $round:" >&2
      tail -n 30 "$work/out" >&2
      exit 1
    fi
    end=$(date +%s%N)
    times[$variant]+="$(((end - start) / 1000)) "
    cpu[$variant]+="$(awk '{ printf "%d", ($1 + $2) * 1000000 }' "$work/cpu") "
  done
done

median_us() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
min_us() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -n | head -n 1; }
max_us() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -n | tail -n 1; }

declare -A median cpu_median
printf '%-28s %10s %10s %10s %12s %12s\n' "variant" "median ms" "min ms" "max ms" "ms per case" "cpu ms/case"
for variant in "${variants[@]}"; do
  median[$variant]=$(median_us "${times[$variant]}")
  cpu_median[$variant]=$(median_us "${cpu[$variant]}")
  awk -v m="${median[$variant]}" -v lo="$(min_us "${times[$variant]}")" -v hi="$(max_us "${times[$variant]}")" \
    -v c="${cpu_median[$variant]}" -v n="$cases" -v l="${label[$variant]}" \
    'BEGIN { printf "%-28s %10.1f %10.1f %10.1f %12.2f %12.3f\n", l, m / 1000, lo / 1000, hi / 1000, m / 1000 / n, c / 1000 / n }'
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
for threads in 1 default; do
  awk -v with="${median[ours_${threads}]}" -v without="${median[ours_${threads}_no_deadline]}" \
    -v cwith="${cpu_median[ours_${threads}]}" -v cwithout="${cpu_median[ours_${threads}_no_deadline]}" -v n="$cases" -v t="$threads" \
    'BEGIN { printf "deadline cost, %s threads: wall %+.1f%% per case (%.3f against %.3f ms), processor %+.1f%% (%.3f against %.3f ms)\n",
             t, (with / without - 1) * 100, with / 1000 / n, without / 1000 / n,
             (cwith / cwithout - 1) * 100, cwith / 1000 / n, cwithout / 1000 / n }'
done
awk -v ours="${median[ours_default]}" -v serial="${median[gtest_serial]}" -v ctest="${median[ctest_j2]}" \
  'BEGIN { printf "speedup: %.2f over GoogleTest serial, %.2f over CTest -j2\n", serial / ours, ctest / ours }'
