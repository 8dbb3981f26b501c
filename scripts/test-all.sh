#!/usr/bin/env bash
# Builds and runs every test: the plain build (warnings as errors), then the
# AddressSanitizer + UndefinedBehaviorSanitizer build and the ThreadSanitizer
# build, each in a build directory of its own; then the fuzz targets for a
# bounded time, the intake suite against our own nimbrel, and the example
# project on the runner library in its three ways in; then the
# Windows x86-64 build (mingw-w64, warnings as errors) with every test that can
# run on Windows under Wine, the checks that need Linux tools driving the
# Windows executables through Wine, and the suite against nimbrel.exe.
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
INTAKE_WITH_FUZZ=1 INTAKE_WITH_WINDOWS=1 scripts/setup.sh
jobs=$(nproc)

build_and_test() {
  local dir=$1
  shift
  echo "=== $dir (at ${SECONDS}s)"
  cmake -S . -B "$dir" -G Ninja -DINTAKE_WERROR=ON "$@" >/dev/null
  ninja -C "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" -LE slow
}

# Every test starts from a known environment: ctest removes the runner's and
# the terminal's variables from each test. The plain build's tests show it by
# running from a caller environment where each is set to a value that would
# break the tests that saw it.
TESTRUN_BACKTRACE=full TESTRUN_NOCAPTURE=1 TESTRUN_TEST_THREADS=junk TESTRUN_SHUFFLE=1 \
  TESTRUN_SHUFFLE_SEED=3 TESTRUN_ALLOW_UNSTABLE=1 TESTRUN_TIME_UNIT=junk TESTRUN_TIME_INTEGRATION=junk \
  TESTRUN_TIME_DOCTEST=junk TESTRUN_MIN_STACK=junk TESTRUN_CHILD_TIMEOUT=junk \
  TESTRUN_BIN_EXE_nimbrel=/nonexistent/nimbrel TESTRUN_TARGET_X86_64_LINUX_GNU_RUNNER=/nonexistent/runner \
  TERM=vt52 TERMINFO=/nonexistent TERMINFO_DIRS=/nonexistent MSYSCON=mintty.exe \
  build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo
build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DINTAKE_SANITIZE=address,undefined -DINTAKE_BENCH=OFF
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" \
  build_and_test build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINTAKE_SANITIZE=thread -DINTAKE_BENCH=OFF

echo "=== slow tests (at ${SECONDS}s)"
ctest --test-dir build --output-on-failure -j "$jobs" -L slow

# The package check builds the library twice in user projects while the
# fuzzers, one thread each, run beside it; its report follows theirs.
echo "=== the runner library from a user's project, in the background (at ${SECONDS}s)"
package_log=$(mktemp)
setsid scripts/package-check.sh build >"$package_log" 2>&1 &
package_check=$!
# Should a fuzzer fail first, the check's builds end with the run.
trap 'kill -- "-$package_check" 2>/dev/null || true' EXIT

echo "=== fuzz targets, ${FUZZ_SECONDS}s each (at ${SECONDS}s)"
CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINTAKE_FUZZ=ON -DINTAKE_BENCH=OFF >/dev/null
ninja -C build-fuzz -j "$jobs"
for target in build-fuzz/bin/*_fuzz; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target")
  options=(-max_total_time="$FUZZ_SECONDS" -seed=1 -print_final_stats=1)
  case "$name" in
    *_report_fuzz) options+=(-dict=selftest/fuzz/reports.dict -max_len=4096) ;;
    *) [[ -f "selftest/fuzz/$name.dict" ]] && options+=(-dict="selftest/fuzz/$name.dict") ;;
  esac
  echo "--- $name"
  corpus=$(mktemp -d)
  # A finding makes the fuzzer exit non-zero, which fails the run.
  "$target" "${options[@]}" "$corpus" > "$corpus.log" 2>&1 || { tail -n 60 "$corpus.log"; exit 1; }
  tail -n 12 "$corpus.log"
  rm -rf "$corpus" "$corpus.log"
done

echo "=== the intake suite against nimbrel (at ${SECONDS}s)"
build/bin/new_alarm_intake

echo "=== the runner library from a user's project: install, add_subdirectory, FetchContent (at ${SECONDS}s)"
package_status=0
wait "$package_check" || package_status=$?
trap - EXIT
cat "$package_log"
rm -f "$package_log"
((package_status == 0)) || exit "$package_status"

echo "=== Windows x86-64 under Wine (at ${SECONDS}s)"
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DINTAKE_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build-win -j "$jobs"
# After the build, so that Wine is warm when ctest lists the cases through it.
source scripts/wine-env.sh build-win
# Without the slow tests, on purpose: the long-running notice comes from the
# runner's shared code, which the default tests show under Wine with a short
# limit; the real 60-second limit is the same constant in both builds and is
# checked in the Linux stage; the terminal database test reads the host's
# entries, the same files the Linux stage reads with the same reader. More
# than a minute of CI saved.
ctest --test-dir build-win --output-on-failure -j "$jobs" -LE slow
echo "--- Linux tools on the Windows executables"
INTAKE_WINDOWS_BIN_DIR="$PWD/build-win/bin" ctest --test-dir build --output-on-failure -R '^WineE2e'
echo "--- the intake suite against nimbrel.exe"
wine build-win/bin/new_alarm_intake.exe
wineserver -k || true
echo "=== done (at ${SECONDS}s)"
