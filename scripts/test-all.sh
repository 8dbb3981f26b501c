#!/usr/bin/env bash
# Builds and runs every test: the plain build (warnings as errors), then the
# AddressSanitizer + UndefinedBehaviorSanitizer build and the ThreadSanitizer
# build, each in a build directory of its own; then the fuzz targets for a
# bounded time, the intake suite against our own nimbrel, and the example
# project on the runner library in its three ways in; then the
# Windows x86-64 build (mingw-w64, warnings as errors) with every test that can
# run on Windows under Wine, the checks that need Linux tools driving the
# Windows executables through Wine, and the suite against nimbrel.exe.
#
# Every compiler runs through ccache, whose cache lies in the user's cache
# folder, so a second run compiles little. Work that mostly waits runs beside
# work that computes: while one build's tests run, the next build compiles
# beside them at a lower priority, and the package check and the Windows build
# take whatever CPU is left, the fuzzers' second core too. Each stage's time is
# printed as it ends, and a table of them at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
jobs=$(nproc)
run_start=$(date +%s)
logs=$(mktemp -d)

# --- stage times ------------------------------------------------------------

stage_rows=()
ccache_hits_before=0 ccache_misses_before=0
# stage_begin <name>: notes when a stage starts, as seconds into the run.
stage_begin() {
  echo "=== $1 (at $(($(date +%s) - run_start))s)"
  echo "$(($(date +%s) - run_start))" >"$logs/$1.start"
}
# stage_end <name> [status]: prints the stage's time and keeps its row. A
# stage that ran beside others noted its own end.
stage_end() {
  local start end
  start=$(<"$logs/$1.start")
  end=$(($(date +%s) - run_start))
  [[ -f "$logs/$1.end" ]] && end=$(($(<"$logs/$1.end") - run_start))
  echo "--- $1: $((end - start))s${2:+ ($2)}"
  stage_rows+=("$(printf '%-40s %6ss %6ss %6ss  %s' "$1" "$start" "$end" "$((end - start))" "${2:-ok}")")
}
# stage <name> <command...>: runs a command as one stage in the foreground.
stage() {
  local name=$1 status=0
  shift
  stage_begin "$name"
  "$@" || status=$?
  if ((status != 0)); then
    stage_end "$name" "failed: exit $status"
    exit "$status"
  fi
  stage_end "$name"
}

# --- stages beside others -----------------------------------------------------

declare -A background_pids=()
# beside <niceness> <name> <command...>: runs a stage in the background, in a
# process group of its own, at a low priority (10 for what the foreground
# needs next, 19 for what it needs later) so that it takes only the CPU that
# the foreground leaves; its output waits in a log until join prints it.
beside() {
  local niceness=$1 name=$2
  shift 2
  stage_begin "$name (beside)"
  setsid nice -n "$niceness" bash -c '"${@:2}"; status=$?; date +%s >"$1"; exit "$status"' - \
    "$logs/$name (beside).end" "$@" >"$logs/$name.log" 2>&1 </dev/null &
  background_pids[$name]=$!
}
# join <name>: waits for a stage started by beside and prints its output.
join() {
  local name=$1 status=0
  wait "${background_pids[$name]}" || status=$?
  unset "background_pids[$name]"
  echo "=== $name (started beside, output follows)"
  cat "$logs/$name.log"
  if ((status != 0)); then
    stage_end "$name (beside)" "failed: exit $status"
    exit "$status"
  fi
  stage_end "$name (beside)"
}

ccache_counts() {
  command -v ccache >/dev/null || { echo "0 0"; return; }
  ccache --print-stats 2>/dev/null |
    awk -F'\t' '$1 ~ /^(direct|preprocessed)_cache_hit$/ { h += $2 } $1 == "cache_miss" { m += $2 }
                END { print h + 0, m + 0 }'
}

# On every way out: no stage left running, the table of what ran, and the
# logs removed.
finish() {
  local status=$? name
  for name in "${!background_pids[@]}"; do
    kill -- "-${background_pids[$name]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  # The Wine prefix's server, kept warm for a while, ends with the run.
  if command -v wineserver >/dev/null && [[ -f build-win/wineprefix/system.reg ]]; then
    WINEPREFIX="$PWD/build-win/wineprefix" wineserver -k 2>/dev/null || true
  fi
  local hits misses
  read -r hits misses < <(ccache_counts)
  echo
  echo "=== stage times (seconds from the start of the run)"
  printf '%-40s %7s %7s %7s  %s\n' stage start end took status
  printf '%s\n' "${stage_rows[@]}"
  printf '%-40s %7s %7s %7ss\n' total "" "" "$(($(date +%s) - run_start))"
  echo "ccache (the whole cache, whoever used it meanwhile): $((hits - ccache_hits_before)) hits, $((misses - ccache_misses_before)) misses"
  rm -rf "$logs"
  exit "$status"
}
trap finish EXIT

# --- the builds ----------------------------------------------------------------

stage setup env INTAKE_WITH_FUZZ=1 INTAKE_WITH_WINDOWS=1 scripts/setup.sh

# ccache keeps its cache in the user's cache folder unless told otherwise.
# No base_dir: it would hand the compiler relative paths, which change the
# file names in failure reports.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
read -r ccache_hits_before ccache_misses_before < <(ccache_counts)
# mold links the Linux builds in about half the time of GNU ld. Not lld: with
# lld 14, out_of_memory_case_fixture aborts where it should report its case
# (RunLoopE2eTest.ACaseWhoseEndRunsOutOfMemoryIsStillReportedFailed), as it
# does not with GNU ld or mold. The Windows build links with mingw's own ld.
linux_link=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=mold)

# build_tree <dir> <targets> <cmake options...>: configures and builds the
# targets (a blank-separated list; empty for all).
build_tree() {
  local dir=$1 targets=$2
  shift 2
  # Run where errexit does not hold (a stage's command, the background), so
  # each step stops the build by hand.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null || return
  # shellcheck disable=SC2086  # the targets are words
  ninja -C "$dir" -j "$jobs" $targets
}
export -f build_tree
export jobs

test_tree() {
  ctest --test-dir "$1" --output-on-failure -j "$jobs" "${@:2}"
}

plain=(build "" -DINTAKE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "${linux_link[@]}")
# The sanitizer builds never run the slow tests nor the benchmarks, and no one
# reads more of their debug information than the line tables in sanitizer
# reports.
asan=(build-asan "" -DINTAKE_WERROR=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DINTAKE_SANITIZE=address,undefined
  -DINTAKE_BENCH=OFF -DINTAKE_SLOW_TESTS=OFF "${linux_link[@]}")
tsan=(build-tsan "" -DINTAKE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
  -DINTAKE_SANITIZE=thread -DINTAKE_BENCH=OFF -DINTAKE_SLOW_TESTS=OFF "${linux_link[@]}")
# The fuzz build compiles its fuzz targets and the libraries they link alone,
# with clang and, as before, without warnings as errors.
fuzz_targets=$(for source in selftest/fuzz/*_fuzz.cpp; do basename "$source" .cpp; done | tr '\n' ' ')
fuzz=(build-fuzz "$fuzz_targets" -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
  -DINTAKE_FUZZ=ON -DINTAKE_BENCH=OFF "${linux_link[@]}")
# Under Wine no one reads DWARF: stack traces name frames from the export table.
windows=(build-win "" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DINTAKE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

# Every test starts from a known environment: ctest removes the runner's and
# the terminal's variables from each test. The plain build and its tests show
# it by running from a caller environment where each is set to a value that
# would break the tests that saw it.
hostile_caller() (
  export TESTRUN_BACKTRACE=full TESTRUN_NOCAPTURE=1 TESTRUN_TEST_THREADS=junk TESTRUN_SHUFFLE=1 \
    TESTRUN_SHUFFLE_SEED=3 TESTRUN_ALLOW_UNSTABLE=1 TESTRUN_TIME_UNIT=junk TESTRUN_TIME_INTEGRATION=junk \
    TESTRUN_TIME_DOCTEST=junk TESTRUN_MIN_STACK=junk TESTRUN_CHILD_TIMEOUT=junk \
    TESTRUN_BIN_EXE_nimbrel=/nonexistent/nimbrel TESTRUN_TARGET_X86_64_LINUX_GNU_RUNNER=/nonexistent/runner \
    TERM=vt52 TERMINFO=/nonexistent TERMINFO_DIRS=/nonexistent MSYSCON=mintty.exe
  "$@"
)

stage "plain build" hostile_caller build_tree "${plain[@]}"
# From here on a build always compiles beside the tests, the one needed next
# first; the package check and the Windows build take what is left.
beside 10 "ASan+UBSan build" build_tree "${asan[@]}"
# CMake starts the package check's user projects with the launcher from the
# environment.
INTAKE_PACKAGE_CHECK_DIR="$PWD/build/package-check" CMAKE_CXX_COMPILER_LAUNCHER=ccache \
  beside 19 "package check" scripts/package-check.sh build
beside 19 "Windows build" build_tree "${windows[@]}"
stage "plain tests" hostile_caller test_tree build -LE slow
stage "slow tests (plain build)" test_tree build -L slow

join "ASan+UBSan build"
beside 10 "TSan build" build_tree "${tsan[@]}"
stage "ASan+UBSan tests" test_tree build-asan -LE slow

join "TSan build"
beside 10 "fuzz build" build_tree "${fuzz[@]}"
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" stage "TSan tests" test_tree build-tsan -LE slow
join "fuzz build"

# The fuzzers take one thread each; the Windows build goes on beside them.
run_fuzzers() {
  local target name options corpus
  for target in build-fuzz/bin/*_fuzz; do
    [[ -x "$target" ]] || continue
    name=$(basename "$target")
    options=(-max_total_time="$FUZZ_SECONDS" -seed=1 -print_final_stats=1)
    case "$name" in
      *_report_fuzz) options+=(-dict=selftest/fuzz/reports.dict -max_len=4096) ;;
      *) [[ -f "selftest/fuzz/$name.dict" ]] && options+=(-dict="selftest/fuzz/$name.dict") ;;
    esac
    echo "--- $name"
    corpus=$(mktemp -d) || return
    # A finding makes the fuzzer exit non-zero, which fails the run.
    "$target" "${options[@]}" "$corpus" >"$corpus.log" 2>&1 || { tail -n 60 "$corpus.log"; return 1; }
    tail -n 12 "$corpus.log"
    rm -rf "$corpus" "$corpus.log"
  done
}
stage "fuzz targets, ${FUZZ_SECONDS}s each" run_fuzzers
stage "the intake suite against nimbrel" build/bin/new_alarm_intake
join "package check"

# The Wine prefix is made while the Windows build still compiles.
stage "Wine prefix" bash -c 'source scripts/wine-env.sh build-win'
join "Windows build"
# After the build, so that Wine is warm when ctest lists the cases through it.
source scripts/wine-env.sh build-win
# Without the slow tests, on purpose: the long-running notice comes from the
# runner's shared code, which the default tests show under Wine with a short
# limit; the real 60-second limit is the same constant in both builds and is
# checked in the Linux stage; the terminal database test reads the host's
# entries, the same files the Linux stage reads with the same reader. More
# than a minute of CI saved.
stage "Windows tests under Wine" test_tree build-win -LE slow
INTAKE_WINDOWS_BIN_DIR="$PWD/build-win/bin" stage "Linux tools on the Windows executables" \
  test_tree build -R '^WineE2e'
stage "the intake suite against nimbrel.exe" wine build-win/bin/new_alarm_intake.exe
echo "=== done (at $(($(date +%s) - run_start))s)"
