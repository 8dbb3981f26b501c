#!/usr/bin/env bash
# Installs what building and testing need, on a Debian machine, when missing.
set -euo pipefail

# ncurses-base and ncurses-term hold the terminal database the console
# reports read; ncurses-bin's tput is what the tests compare them with.
packages=(cmake ninja-build g++ libgtest-dev ncurses-base ncurses-term ncurses-bin libxml2-utils)
# The builds' compiler cache, and the linker of the Linux builds.
packages+=(ccache mold)
if [[ "${INTAKE_WITH_FUZZ:-0}" == 1 ]]; then
  packages+=(clang-16 libclang-rt-16-dev)
fi
if [[ "${INTAKE_WITH_WINDOWS:-0}" == 1 ]]; then
  # The Windows cross toolchain, GoogleTest's sources to build for it, and Wine to run it.
  packages+=(g++-mingw-w64-x86-64-posix googletest wine64 wine)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
