#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy: bugprone-*, performance-*) over every source
# file of the program, its tests and benchmarks, with the compile commands
# of build/ (configure it first: scripts/build.sh). Exits 1 on any finding,
# naming the file, the line and the check. DIALGUARD_TEST_JOBS caps the
# parallel runs (default: the cores).
#   scripts/tidy.sh [BUILD]            every source, with BUILD's compile commands
#   scripts/tidy.sh [BUILD] FILE...    those .cpp files alone (scripts/precommit.sh)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
if [ $# -gt 0 ] && [ -d "$1" ]; then
  build="$(cd "$1" && pwd)"
  shift
fi
# The program's folders are the rows of layers.txt; the tests and benchmarks besides.
folders="$(python3 "$root/scripts/check_layers.py" "$root" --folders)|tests|bench"
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json" >&2; exit 2; }
log="$build/tidy.log"
status=0
sources=("^$root/($folders)/")
if [ $# -gt 0 ]; then
  sources=()
  for file in "$@"; do sources+=("^$root/$(printf '%s' "$file" | sed 's/[.[\*^$()+?{|]/\\&/g')\$"); done
fi
run-clang-tidy -p "$build" -j "${DIALGUARD_TEST_JOBS:-$(nproc)}" -quiet -extra-arg=-fno-color-diagnostics \
  -header-filter="^$root/($folders)/" "${sources[@]}" >"$log" 2>&1 || status=$?
# run-clang-tidy colours its output whatever it is told.
sed -i -E -e 's/\x1b\[[0-9;]*m//g' "$log"
findings="$(grep -E '^/.*: (warning|error): ' "$log" | sort -u || true)"
files="$(grep -c '"file": "'"$root"'/\('"${folders//|/\\|}"'\)/' "$build/compile_commands.json" || true)"
if [ $# -gt 0 ]; then files=$#; fi
if [ -n "$findings" ]; then
  echo "$findings"
  echo "tidy: $(echo "$findings" | wc -l) findings in $files files (full output: $log)"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  tail -20 "$log"
  echo "tidy: clang-tidy failed (full output: $log)"
  exit 1
fi
echo "tidy: $files files, no findings"
