#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks.
#   scripts/setup.sh          what building and running DIALGUARD needs
#   scripts/setup.sh --test   that, and what ./test needs besides
# Quick when everything is there: it only asks dpkg.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config      # the build
  libncurses-dev ncurses-term           # the terminal
  libcups2                              # the default print queue (the CUPS client, loaded to print)
  libxlsxwriter-dev                     # export --format xlsx (loaded when used)
)
if [ "${1:-}" = "--test" ]; then
  packages+=(
    libgtest-dev googletest                      # unit and platform tests
    tmux python3 time                            # end-to-end tests and benchmarks (GNU time: peak memory)
    python3-pyte                                 # the door's end-to-end tests (a terminal emulator)
    python3-pil fonts-dejavu-core                # the README's picture of the main screen
    cups-daemon cups-client cups-bsd             # a private print server for the CUPS tests
    libcups2-dev                                 # the check of the CUPS calls declared by hand against its headers
    strace                                       # the crash tests (kills at chosen system calls)
    clang libclang-rt-dev                        # the fuzz target (libFuzzer, sanitizers)
    clang-tidy clang-format                      # the lint stage, scripts/format.sh
    dpkg-dev file binutils lintian               # the Debian package (dependencies, debug info, its check)
    libreoffice-calc-nogui                       # the spreadsheet round trips (soffice --headless)
    iproute2                                     # the bbs stage: each BBS in a network namespace of its own,
    zip unzip zlib1g-dev libfmt-dev libcereal-dev  # WWIV built from source,
    rapidjson-dev nlohmann-json3-dev libcpp-httplib-dev
    nodejs                                       # ENiGMA½ (Node 20 or later with npm, else skipped)
  )
elif [ $# -ne 0 ]; then
  echo "usage: scripts/setup.sh [--test]" >&2
  exit 2
fi

exec "$(dirname "$0")/install_missing.sh" dialguard "${packages[@]}"
