#!/usr/bin/env bash
# Run before each commit: formats the C++ files changed since HEAD (staged,
# unstaged or new) with clang-format, runs clang-tidy over the changed
# sources that build/ compiles (a changed header through its own .cpp, or
# else one source that includes it), and runs the include-layer check.
# Seconds, not minutes: it looks at nothing that did not change. Exits 1 on
# a tidy finding or a layer fault; formatting it does for you (git add the
# result).
#   scripts/precommit.sh          changes since HEAD
#   scripts/precommit.sh main     changes since main (a branch's whole work)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
base="${1:-HEAD}"
build="$root/build"

mapfile -t changed < <({
  git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h' '*.inc'
  git ls-files --others --exclude-standard -- '*.cpp' '*.h' '*.inc'
} | sort -u)
if [ ${#changed[@]} -eq 0 ]; then
  echo "precommit: no C++ file changed since $base"
  python3 scripts/check_layers.py "$root"
  exit 0
fi

clang-format -i "${changed[@]}"
echo "precommit: formatted ${#changed[@]} changed files"

[ -f "$build/compile_commands.json" ] || { echo "precommit: configure build/ first (scripts/build.sh)" >&2; exit 2; }
# The sources to tidy: each changed .cpp, and for a changed header its own
# .cpp or else one source that includes it, through which tidy reads it (a
# .inc, such as the scan kernel, always through a source that includes it).
declare -A units=()
for file in "${changed[@]}"; do
  case "$file" in
    *.cpp) units["$file"]=1 ;;
    *.h | *.inc)
      if [ "${file%.h}" != "$file" ] && [ -f "${file%.h}.cpp" ]; then
        units["${file%.h}.cpp"]=1
      else
        includer="$(git grep -l --fixed-strings "#include \"$file\"" -- '*.cpp' | head -n 1 || true)"
        [ -n "$includer" ] && units["$includer"]=1
      fi
      ;;
  esac
done
compiled=()
for unit in "${!units[@]}"; do
  grep -q "\"file\": \"$root/$unit\"" "$build/compile_commands.json" && compiled+=("$unit")
done
status=0
if [ ${#compiled[@]} -ne 0 ]; then
  "$root/scripts/tidy.sh" "$build" "${compiled[@]}" || status=1
else
  echo "precommit: no changed source that build/ compiles, nothing to tidy"
fi
python3 scripts/check_layers.py "$root" || status=1
exit $status
