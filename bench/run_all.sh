#!/usr/bin/env bash
# Installs what the benchmarks need, then prints the table of every speed
# the program is held to (bench/table.py; its options pass through).
#   bench/run_all.sh [BINARY] [--sizes 10000,1000000] [--pairs 15] [--lists DIR] [--page docs/benchmarks.md]
# BINARY defaults to build/dialguard. Takes a few minutes: the largest list
# is 10 000 000 records (about 500 MB, made first).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
binary="$here/../build/dialguard"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  binary="$1"
  shift
fi
"$here/setup.sh"
[ -x "$binary" ] || { echo "bench: no program at $binary (scripts/build.sh builds it)" >&2; exit 2; }
exec python3 "$here/table.py" "$binary" "$@"
