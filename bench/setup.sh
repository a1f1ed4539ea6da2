#!/usr/bin/env bash
# Installs what the benchmarks use beside the program and the tests' own
# tools: ripgrep and sqlite3 (yardsticks), GNU time (peak memory), procps
# (uptime, the machine's load). Quick when everything is there: it only asks dpkg.
set -euo pipefail
packages=(ripgrep sqlite3 time procps python3 grep coreutils)
exec "$(dirname "$0")/../scripts/install_missing.sh" bench "${packages[@]}"
