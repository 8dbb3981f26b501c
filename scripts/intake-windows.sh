#!/usr/bin/env bash
# Builds nimbrel.exe and the intake suite for Windows x86-64 (mingw-w64), then
# runs the suite under Wine against nimbrel.exe.
# Arguments go to the suite: scripts/intake-windows.sh --test-threads 1 stdin
set -euo pipefail
cd "$(dirname "$0")/.."

INTAKE_WITH_WINDOWS=1 scripts/setup.sh
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build-win new_alarm_intake nimbrel
source scripts/wine-env.sh build-win
exec wine build-win/bin/new_alarm_intake.exe "$@"
