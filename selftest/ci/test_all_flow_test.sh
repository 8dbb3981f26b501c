#!/usr/bin/env bash
# How scripts/test-all.sh runs its stages, with stand-ins for the tools it
# calls (cmake, ninja, ctest, wine, ccache) that log each call and fail or
# hang on request: a stage that fails in the foreground or beside another
# fails the run and names itself in the closing table, nothing it started
# outlives it, and only the plain build's tests see the hostile environment.
#   selftest/ci/test_all_flow_test.sh <source-dir>
set -euo pipefail
source_dir=$(cd "${1:?source dir}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL ($case_name): $*" >&2
  failures=$((failures + 1))
}

# The stand-ins: each logs "<tool> <args> TERM=<TERM>" and fails with 7 when
# its arguments hold $FAKE_FAIL, or sleeps on when they hold $FAKE_HANG,
# noting its process id.
mkdir -p "$work/tools"
for tool in cmake ninja ctest wine wineserver ccache; do
  cat >"$work/tools/$tool" <<'TOOL'
#!/usr/bin/env bash
echo "$(basename "$0") $* TERM=${TERM:-}" >>"$FAKE_LOG"
case " $* " in
  *" $FAKE_FAIL "*) exit 7 ;;
  *" $FAKE_HANG "*) echo $$ >>"$FAKE_HUNG"; exec sleep 300 ;;
esac
exit 0
TOOL
  chmod +x "$work/tools/$tool"
done

# run_case <name> <fail> <hang>: a tree with the real test-all.sh, stand-in
# setup and package check, then the run; sets status and out.
run_case() {
  case_name=$1
  local tree="$work/$1"
  mkdir -p "$tree/scripts" "$tree/.ci" "$tree/selftest/fuzz" "$tree/build/bin"
  cp "$source_dir/scripts/test-all.sh" "$source_dir/scripts/wine-env.sh" "$tree/scripts/"
  cp "$source_dir/.ci/run" "$tree/.ci/"
  printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/setup.sh"
  printf '#!/bin/sh\necho "package check $INTAKE_PACKAGE_CHECK_DIR" >>"$FAKE_LOG"\n' >"$tree/scripts/package-check.sh"
  printf '#!/bin/sh\necho "intake TERM=$TERM" >>"$FAKE_LOG"\n' >"$tree/build/bin/new_alarm_intake"
  chmod +x "$tree/scripts/"*.sh "$tree/build/bin/new_alarm_intake"
  touch "$tree/selftest/fuzz/one_fuzz.cpp"
  : >"$tree/calls" && : >"$tree/hung"
  status=0
  out=$(cd "$tree" && PATH="$work/tools:$PATH" FAKE_LOG="$tree/calls" FAKE_HUNG="$tree/hung" FAKE_FAIL="$2" \
    FAKE_HANG="$3" TERM=xterm FUZZ_SECONDS=1 HOME="$tree" timeout 120 bash .ci/run 2>&1) || status=$?
  calls=$(<"$tree/calls")
  hung=$(<"$tree/hung")
}
# rows: the closing table as "<stage> | <status>" lines.
rows() {
  sed -n '/^=== stage times/,$p' <<<"$out" | sed -E 's/ +[0-9]+s +[0-9]+s +[0-9]+s  / | /'
}
# no_survivors: every hanging stand-in ended with the run.
no_survivors() {
  local pid
  for pid in $hung; do
    ! kill -0 "$pid" 2>/dev/null || { fail "process $pid outlived the run"; kill "$pid"; }
  done
}

run_case passes none none
[[ $status -eq 0 ]] || fail "exit $status: $out"
for stage in "plain build" "plain tests" "slow tests (plain build)" "ASan+UBSan build (beside)" "ASan+UBSan tests" \
  "TSan build (beside)" "TSan tests" "fuzz build (beside)" "package check (beside)" "Windows build (beside)" \
  "Windows tests under Wine" "Linux tools on the Windows executables" "the intake suite against nimbrel.exe"; do
  grep -q -F -x "$stage | ok" <<<"$(rows)" || fail "no row for $stage: $(rows)"
done
grep -q -E '^total +[0-9]+s$' <<<"$out" || fail "no total"
# The hostile caller environment reaches the plain build and its tests alone.
grep -q -x -- "ctest --test-dir build --output-on-failure -j $(nproc) -LE slow TERM=vt52" <<<"$calls" ||
  fail "the plain tests ran without the hostile environment: $calls"
grep -q -x -- "ctest --test-dir build-asan --output-on-failure -j $(nproc) -LE slow TERM=xterm" <<<"$calls" ||
  fail "the hostile environment reached the ASan tests: $calls"
grep -q -x -- "ninja -C build-fuzz -j $(nproc) one_fuzz TERM=xterm" <<<"$calls" || fail "the fuzz build built more: $calls"

# A stage beside others fails the run even when the foreground passes, and
# the stages after it do not run.
run_case beside_fails build-win none
[[ $status -eq 7 ]] || fail "exit $status, not the failed build's 7: $out"
grep -q -F -x "Windows build (beside) | failed: exit 7" <<<"$(rows)" || fail "no failed row: $(rows)"
! grep -q "^=== Windows tests under Wine" <<<"$out" || fail "the Windows tests ran after a failed build"

# A failing foreground stage ends the run at once and every build beside it.
run_case foreground_fails "-L slow" build-asan
[[ $status -eq 7 ]] || fail "exit $status: $out"
grep -q -F -x "slow tests (plain build) | failed: exit 7" <<<"$(rows)" || fail "no failed row: $(rows)"
[[ -n "$hung" ]] || fail "the ASan build never started"
no_survivors

((failures == 0)) && echo "test-all.sh flow: every case as expected"
exit $((failures != 0))
