#!/usr/bin/env bash
# Builds nimbrel and the intake suite, then runs the suite against it.
# Arguments go to the suite: scripts/intake.sh --test-threads 1 stdin
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build new_alarm_intake nimbrel
exec build/bin/new_alarm_intake "$@"
