#!/usr/bin/env bash
# Configures (once) and builds the tree in build/. Extra arguments are
# ninja targets.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DDIALGUARD_WERROR="${DIALGUARD_WERROR:-OFF}" >/dev/null
fi
ninja -C "$build" "$@" >&2
