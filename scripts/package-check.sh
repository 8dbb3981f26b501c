#!/usr/bin/env bash
# The three ways a user project takes the runner library, each proven from
# fresh build directories outside this tree with the example project
# (examples/): find_package after cmake --install from BUILD_DIR, then
# add_subdirectory and FetchContent of this source tree. In each, ctest lists
# every case as text_tools_test/<case> and passes, the case that fails on
# purpose reports its check's expression and values, and the user's build
# holds nothing of this project but the library. Against the installed
# package alone, a second user project (selftest/ending_project) shows that
# cases that exit, crash or fork get a true verdict and a report.
#
#   scripts/package-check.sh [BUILD_DIR]     BUILD_DIR: a built tree of this project (default build)
#
# INTAKE_PACKAGE_CHECK_DIR names the folder to work in, emptied before and
# after, instead of a new temporary one: the same paths each time let a
# compiler cache serve a second check.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "${1:-build}" && pwd)

if [[ -n "${INTAKE_PACKAGE_CHECK_DIR:-}" ]]; then
  work_root=$INTAKE_PACKAGE_CHECK_DIR
  rm -rf "$work_root"
  mkdir -p "$work_root"
  work_root=$(cd "$work_root" && pwd)
else
  work_root=$(mktemp -d)
fi
trap 'rm -rf "$work_root"' EXIT
# Everything lies under a folder named main, as the library's own main/ is
# named: what the library builds must not depend on the folders above it.
work="$work_root/main"
mkdir "$work"

fail() {
  echo "package check ($way): $*" >&2
  exit 1
}

# The cases ctest must list, in the suite's order; the ignored one disabled.
expected_tests="text_tools_test/shows_a_failing_check (Disabled)
text_tools_test/trim_of_blanks_alone_is_empty
text_tools_test/trim_removes_blanks_at_both_ends
text_tools_test/trim_removes_tabs_and_line_ends
text_tools_test/words_are_split_at_runs_of_blanks"

# What the case that fails on purpose prints, byte for byte once the path of
# the user's source, the thread id and the time are taken out; the position
# is that of its check in the example's source.
check='TESTRUN_CHECK_EQ(padded, trim(padded))'
check_at=$(awk -v check="$check" 'index($0, check) { print NR ":" index($0, check); exit }' examples/text_tools_test.cpp)
expected_failure='
running 1 test
test shows_a_failing_check ... FAILED

failures:

---- shows_a_failing_check stdout ----

thread '"'"'shows_a_failing_check'"'"' (<TID>) panicked at <USER>/text_tools_test.cpp:'"$check_at"':
check failed: padded == trim(padded)
  left: "\thello\t"
 right: "hello"
note: run with `TESTRUN_BACKTRACE=1` environment variable to display a backtrace


failures:
    shows_a_failing_check

test result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 4 filtered out; finished in <T>s

'

# check_way <way> <cmake options...>: a fresh copy of the example, configured,
# built and tested.
check_way() {
  way=$1
  shift
  echo "--- $way"
  local user="$work/$way/user" build="$work/$way/build"
  mkdir -p "$work/$way"
  cp -R examples "$user"
  mkdir -p "$build/.cmake/api/v1/query"
  touch "$build/.cmake/api/v1/query/codemodel-v2"
  cmake -S "$user" -B "$build" -G Ninja -DEXAMPLE_TESTRUN_FROM="$way" "$@" >"$work/$way/configure.log" 2>&1 ||
    { cat "$work/$way/configure.log"; fail "configuring failed"; }
  cmake --build "$build" >"$work/$way/build.log" 2>&1 || { cat "$work/$way/build.log"; fail "building failed"; }

  local listed
  listed=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
  [[ "$listed" == "$expected_tests" ]] || fail "ctest -N lists
$listed"
  ctest --test-dir "$build" --output-on-failure >"$work/$way/ctest.log" 2>&1 ||
    { cat "$work/$way/ctest.log"; fail "ctest failed"; }

  local status=0
  env -u TESTRUN_BACKTRACE "$build/text_tools_test" --ignored --exact shows_a_failing_check >"$work/$way/failing.out" ||
    status=$?
  [[ $status -eq 101 ]] || fail "the failing case exited with $status"
  sed -E 's#\([0-9]+\) panicked at .*text_tools_test\.cpp:#(<TID>) panicked at <USER>/text_tools_test.cpp:#;
          s#finished in [0-9.]+s#finished in <T>s#' "$work/$way/failing.out" >"$work/$way/failing.normal"
  printf '%s' "$expected_failure" | diff - "$work/$way/failing.normal" >&2 || fail "the failing check reported otherwise"

  # Only the library comes from this project: targets (as CMake's file API
  # names them), cache, include paths.
  local foreign
  foreign=$(ls "$build/.cmake/api/v1/reply" | sed -n 's/^target-\([^-]*\)-.*\.json$/\1/p' |
    grep -v -x -E 'text_tools|text_tools_test|testrun_[a-z_]+' || true)
  [[ -z "$foreign" ]] || fail "targets that are not the library's: $foreign"
  ! grep -q '^INTAKE_' "$build/CMakeCache.txt" || fail "options of this project reached the user's cache"
  # Every include folder that the library gives the user's sources holds testrun/ alone.
  local dir
  for dir in $(grep -E -- "\"command\": .* -c $user/" "$build/compile_commands.json" |
               grep -o -E -- '-(I|isystem) ?[^ ]+' | sed -E 's/^-(I|isystem) ?//' | sort -u); do
    [[ "$dir" == "$user"* ]] && continue
    [[ "$(ls "$dir")" == testrun ]] || fail "the include folder $dir holds $(ls "$dir" | tr '\n' ' ')"
  done
}

# The ending project (selftest/ending_project), against the installed
# package: its cases exit, crash and fork. Under CTest each that ends the
# process fails; run directly, each is named with its output, an exit ends
# the program with 101, and a crash ends it by its own signal.
check_ending() {
  way=ending
  echo "--- $way"
  local user="$work/ending/user" build="$work/ending/build"
  mkdir -p "$work/ending"
  cp -R selftest/ending_project "$user"
  cmake -S "$user" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/ending/configure.log" 2>&1 ||
    { cat "$work/ending/configure.log"; fail "configuring failed"; }
  cmake --build "$build" >"$work/ending/build.log" 2>&1 || { cat "$work/ending/build.log"; fail "building failed"; }

  local failed
  ctest --test-dir "$build" >"$work/ending/ctest.log" 2>&1 || true
  failed=$(sed -n 's/^[[:space:]]*[0-9]* - ending_test\/\([a-z_0-9]*\) .*/\1/p' "$work/ending/ctest.log" | sort | tr '\n' ' ')
  [[ "$failed" == "aborts check_fails crashes_in_a_checked_comparison crashes_in_a_thread_it_started \
dereferences_null divides_by_zero exits_with_0 exits_with_3_from_a_thread overflows_its_stack quick_exits_with_0 \
raises_sigbus runs_an_illegal_instruction " ]] || { cat "$work/ending/ctest.log"; fail "ctest failed otherwise: $failed"; }

  # Run by bash, which tells an end by a signal ("Segmentation fault") from
  # an exit with 128 plus its number.
  local status=0
  LC_ALL=C ENDING_WAIT_FOR_BESIDE=1 bash -c '"$@"; exit $?' bash "$build/ending_test" --exact dereferences_null \
    runs_beside --test-threads 2 >"$work/ending/crash.out" 2>"$work/ending/crash.err" || status=$?
  [[ $status -eq 139 ]] || fail "the crashing case ended with $status"
  sed -E 's/\([0-9]+\) crashed/(<TID>) crashed/; s/^bash: line [0-9]+: +[0-9]+ /bash: <PID> /; s/ \(core dumped\)//' \
    "$work/ending/crash.err" |
    diff - <(printf '%s\n' "" "thread 'dereferences_null' (<TID>) crashed: signal 11 (SIGSEGV)" \
      "test dereferences_null crashed; tests running: dereferences_null, runs_beside" \
      "bash: <PID> Segmentation fault      \"\$@\"") >&2 || fail "the crash was reported otherwise"
  printf '%s\n' "" "running 2 tests" "---- dereferences_null stdout ----" "output before the crash" "" \
    "---- runs_beside stdout ----" "output beside" "" | diff - "$work/ending/crash.out" >&2 ||
    fail "the crashing case's output was written otherwise"

  status=0
  ENDING_WAIT_FOR_BESIDE=1 "$build/ending_test" --exact exits_with_0 runs_beside --test-threads 2 \
    >"$work/ending/exit.out" 2>"$work/ending/exit.err" || status=$?
  [[ $status -eq 101 ]] || fail "the exiting case ended with $status"
  sed -E 's/\([0-9]+\) called/(<TID>) called/' "$work/ending/exit.err" |
    diff - <(printf '%s\n' "" "thread 'exits_with_0' (<TID>) called exit(0)" \
      "test exits_with_0 ended the process, which fails the run; tests running: exits_with_0, runs_beside") >&2 ||
    fail "the exit was reported otherwise"
}

way=install
cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
check_way package -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
check_ending
# add_subdirectory takes, and FetchContent downloads an archive of, this tree
# as it stands (tracked and new files, nothing ignored).
git ls-files -z --cached --others --exclude-standard | tar -czf "$work/testrun.tar.gz" --null -T -
mkdir "$work/testrun"
tar -xzf "$work/testrun.tar.gz" -C "$work/testrun"
check_way subdirectory -DEXAMPLE_TESTRUN_SOURCE_DIR="$work/testrun" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
check_way fetch -DEXAMPLE_TESTRUN_URL="file://$work/testrun.tar.gz" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
echo "package check: all three ways in"
