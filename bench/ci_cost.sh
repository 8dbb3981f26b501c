#!/usr/bin/env bash
# What CI costs: `bash .ci/run` from a fresh clone of this repository's HEAD,
# placed as CI places it (a folder named main), first with an empty compiler
# cache (cold), then once more from a fresh clone in the same folder with the
# cache the first run filled (warm: what a second CI run on the same machine
# sees). Run it on an otherwise idle machine; it prints, for each run, the
# wall and CPU seconds and the run's own table of stage times.
#
#   bench/ci_cost.sh [WORK_DIR]
#
# WORK_DIR (default: a new temporary folder) receives the clone and the
# compiler cache, and is removed at the end unless CI_COST_KEEP=1.
# CI_COST_COMMAND replaces `bash .ci/run` (to try the script itself on
# something short).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$(mktemp -d)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
command=${CI_COST_COMMAND:-bash .ci/run}
[[ "${CI_COST_KEEP:-0}" == 1 ]] || trap 'rm -rf "$work"' EXIT

# The benchmark's own cache, empty at the start: the user's stays as it is.
export CCACHE_DIR="$work/ccache"
rm -rf "$CCACHE_DIR"
commit=$(git -C "$repo" rev-parse HEAD)

# one_run <label>: a fresh clone into $work/main, then the command in it.
one_run() {
  local label=$1 status=0
  rm -rf "$work/main"
  git clone -q --no-hardlinks "$repo" "$work/main"
  git -C "$work/main" checkout -q --detach "$commit"
  echo "=== $label run of '$command' in $work/main ($(date -u +%FT%TZ))"
  (cd "$work/main" && CI=true /usr/bin/time -f '%e %U %S' -o "$work/$label.time" \
    bash -c "$command" >"$work/$label.log" 2>&1 </dev/null) || status=$?
  local wall user sys
  read -r wall user sys < <(tail -n 1 "$work/$label.time")
  # The run's stage table, as test-all.sh prints it at the end.
  sed -n '/^=== stage times/,$p' "$work/$label.log"
  printf '%s: exit %s, wall %.0f s (%.1f min), CPU user %.0f s + sys %.0f s\n' \
    "$label" "$status" "$wall" "$(awk -v w="$wall" 'BEGIN { print w / 60 }')" "$user" "$sys"
  echo "$label $status $wall $user $sys" >>"$work/summary"
  if ((status != 0)); then
    tail -n 40 "$work/$label.log"
  fi
  return "$status"
}

one_run cold
one_run warm
echo "=== summary (seconds): run exit wall user sys"
cat "$work/summary"
echo "logs: $work/cold.log $work/warm.log$([[ "${CI_COST_KEEP:-0}" == 1 ]] || echo ' (removed; CI_COST_KEEP=1 keeps them)')"
