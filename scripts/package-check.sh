#!/usr/bin/env bash
# The three ways a user project takes the runner library, each proven from
# fresh build directories outside this tree with the example project
# (examples/): find_package after cmake --install from BUILD_DIR, then
# add_subdirectory and FetchContent of this source tree. In each, ctest lists
# every case as text_tools_test/<case> and passes, the case that fails on
# purpose reports its check's expression and values, and the user's build
# holds nothing of this project but the library.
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

way=install
cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
check_way package -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
# add_subdirectory takes, and FetchContent downloads an archive of, this tree
# as it stands (tracked and new files, nothing ignored).
git ls-files -z --cached --others --exclude-standard | tar -czf "$work/testrun.tar.gz" --null -T -
mkdir "$work/testrun"
tar -xzf "$work/testrun.tar.gz" -C "$work/testrun"
check_way subdirectory -DEXAMPLE_TESTRUN_SOURCE_DIR="$work/testrun" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
check_way fetch -DEXAMPLE_TESTRUN_URL="file://$work/testrun.tar.gz" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
echo "package check: all three ways in"
