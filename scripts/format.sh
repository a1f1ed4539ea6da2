#!/usr/bin/env bash
# Formats every C++ source of the tree (.cpp, .h and the .inc files that
# sources include) with clang-format (.clang-format).
#   scripts/format.sh           rewrites the files in place
#   scripts/format.sh --check   changes nothing; lists the files that are not
#                               formatted and exits 1 if there are any
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.inc')
if [ "${1:-}" = "--check" ]; then
  unformatted=()
  for source in "${sources[@]}"; do
    clang-format --dry-run --Werror "$source" >/dev/null 2>&1 || unformatted+=("$source")
  done
  if [ ${#unformatted[@]} -ne 0 ]; then
    printf '%s\n' "${unformatted[@]}"
    echo "format: ${#unformatted[@]} of ${#sources[@]} files are not formatted (scripts/format.sh formats them)" >&2
    exit 1
  fi
  echo "format: ${#sources[@]} files, all formatted"
  exit 0
fi
[ $# -eq 0 ] || { echo "usage: scripts/format.sh [--check]" >&2; exit 2; }
clang-format -i "${sources[@]}"
echo "format: ${#sources[@]} files formatted"
