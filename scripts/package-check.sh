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
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=$(cd "${1:-build}" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "package check ($way): $*" >&2
  exit 1
}

# The cases ctest must list, in the suite's order.
expected_tests="text_tools_test/shows_a_failing_check
text_tools_test/trim_of_blanks_alone_is_empty
text_tools_test/trim_removes_blanks_at_both_ends
text_tools_test/trim_removes_tabs_and_line_ends
text_tools_test/words_are_split_at_runs_of_blanks"

# What the case that fails on purpose prints, once the user's directory, the
# thread id and the time are taken out.
expected_failure='
running 1 test
test shows_a_failing_check ... FAILED

failures:

---- shows_a_failing_check stdout ----

thread '"'"'shows_a_failing_check'"'"' (<TID>) panicked at <USER>/text_tools_test.cpp:28:5:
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
  cmake -S "$user" -B "$build" -G Ninja -DEXAMPLE_TESTRUN_FROM="$way" "$@" >"$work/$way/configure.log" 2>&1 ||
    { cat "$work/$way/configure.log"; fail "configuring failed"; }
  cmake --build "$build" >"$work/$way/build.log" 2>&1 || { cat "$work/$way/build.log"; fail "building failed"; }

  local listed
  listed=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
  [[ "$listed" == "$expected_tests" ]] || fail "ctest -N lists
$listed"
  ctest --test-dir "$build" --output-on-failure >"$work/$way/ctest.log" 2>&1 ||
    { cat "$work/$way/ctest.log"; fail "ctest failed"; }

  local status=0 shown
  shown=$(env -u TESTRUN_BACKTRACE "$build/text_tools_test" --ignored --exact shows_a_failing_check) || status=$?
  [[ $status -eq 101 ]] || fail "the failing case exited with $status"
  shown=$(printf '%s\n' "$shown" | sed -E "s#\\([0-9]+\\) panicked#(<TID>) panicked#; s#finished in [0-9.]+s#finished in <T>s#; s#$user#<USER>#")
  [[ "$shown" == "$expected_failure" ]] || fail "the failing check reported
$shown"

  # Only the library comes from this project: targets, cache, tests, include paths.
  local foreign
  foreign=$(cmake --build "$build" --target help | sed -n 's/^\([A-Za-z0-9_.:-]*\): .*/\1/p' |
    grep -v -x -E 'all|clean|help|edit_cache|rebuild_cache|install|install/local|install/strip|list_install_components|text_tools|text_tools_test|testrun_[a-z_]+|[a-z/_-]+\.(o|obj|a|lib)|(bin/)?text_tools_test(\.exe)?|libtext_tools\.a|.*/all|.*/clean' |
    grep -v -E '^(CMakeFiles|_deps|testrun)/|^\.' || true)
  [[ -z "$foreign" ]] || fail "targets that are not the library's: $foreign"
  ! grep -q '^INTAKE_' "$build/CMakeCache.txt" || fail "options of this project reached the user's cache"
  ! grep -q -E -- "-(I|isystem) ?$source_dir( |\")" "$build/compile_commands.json" 2>/dev/null ||
    fail "this project's root is on the user's include path"
}

way=install
cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
# Nothing but testrun/ reaches a user's include path.
[[ "$(ls "$work/prefix/include")" == testrun ]] || fail "installed headers: $(ls "$work/prefix/include")"
check_way package -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
check_way subdirectory -DEXAMPLE_TESTRUN_SOURCE_DIR="$source_dir" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
# FetchContent downloads an archive of this tree as it stands (tracked and
# new files, nothing ignored).
git ls-files -z --cached --others --exclude-standard | tar -czf "$work/testrun.tar.gz" --null -T -
check_way fetch -DEXAMPLE_TESTRUN_URL="file://$work/testrun.tar.gz" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
echo "package check: all three ways in"
