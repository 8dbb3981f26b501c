#!/usr/bin/env bash
# What a user's build of a suite costs: the example suite (examples/) against
# the installed testrun package, and the same suite on GoogleTest
# (bench/example_gtest/) against the installed GoogleTest. Each round
# configures both in fresh build directories and times a clean build of the
# user's code only (the code under test, the suite, the link); rounds
# alternate between the two. Prints each time and the medians.
#
#   bench/build_cost.sh [BUILD_DIR]    BUILD_DIR: a built tree of this project (default build)
#   BUILD_COST_ROUNDS (default 7), BUILD_COST_TYPE (the CMAKE_BUILD_TYPE, default none)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "${1:-build}" && pwd)
rounds=${BUILD_COST_ROUNDS:-7}
build_type=${BUILD_COST_TYPE:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null

# No compiler cache: every build compiles.
unset CMAKE_CXX_COMPILER_LAUNCHER CCACHE_DIR
export CCACHE_DISABLE=1

# time_build <name> <source dir> <cmake options...>: seconds of one clean build.
time_build() {
  local name=$1 source=$2
  shift 2
  local build="$work/$name-build"
  rm -rf "$build"
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "$@" >/dev/null
  local start end
  start=$(date +%s.%N)
  cmake --build "$build" --target text_tools_test -- -j1 >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/testrun.times"
: >"$work/gtest.times"
echo "round  testrun  googletest   (seconds, clean build of the suite, one job)"
for round in $(seq 1 "$rounds"); do
  ours=$(time_build testrun examples -DCMAKE_PREFIX_PATH="$work/prefix")
  theirs=$(time_build gtest bench/example_gtest)
  echo "$ours" >>"$work/testrun.times"
  echo "$theirs" >>"$work/gtest.times"
  printf '%5d  %7.2f  %10.2f\n' "$round" "$ours" "$theirs"
done
printf 'median %7.2f  %10.2f\n' "$(median <"$work/testrun.times")" "$(median <"$work/gtest.times")"
