#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build, test and run DIALGUARD.
# Quick when everything is there: it only asks dpkg.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config make        # the build
  libncurses-dev ncurses-term                  # the terminal
  libcups2-dev cups-daemon cups-client cups-bsd # the default print queue
  libgtest-dev googletest                      # unit tests
  tmux python3                                 # end-to-end tests and benchmarks
  strace                                       # the crash tests (kills at chosen system calls)
  clang libclang-rt-dev                        # the fuzz target (libFuzzer, sanitizers)
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "dialguard: installing ${missing[*]}" >&2
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
