#!/usr/bin/env bash
# Configures and builds the tree in build/. Extra arguments are ninja
# targets. DIALGUARD_WERROR=ON|OFF (warnings as errors) and
# DIALGUARD_BUILD_TESTING=ON|OFF (the tests and benchmarks, which need
# GoogleTest) configure it anew when set and different from what build/
# has; unset, build/ keeps its settings (a new one: OFF and ON).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
cache="$build/CMakeCache.txt"

options=()
setting_differs() {  # NAME VALUE: build/ is not configured with NAME=VALUE
  ! grep -q "^$1:BOOL=$2\$" "$cache" 2>/dev/null
}
[ -n "${DIALGUARD_WERROR:-}" ] && setting_differs DIALGUARD_WERROR "$DIALGUARD_WERROR" &&
  options+=("-DDIALGUARD_WERROR=$DIALGUARD_WERROR")
[ -n "${DIALGUARD_BUILD_TESTING:-}" ] && setting_differs BUILD_TESTING "$DIALGUARD_BUILD_TESTING" &&
  options+=("-DBUILD_TESTING=$DIALGUARD_BUILD_TESTING")
if [ ! -f "$build/build.ninja" ] || [ ${#options[@]} -ne 0 ]; then
  cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
fi
ninja -C "$build" "$@" >&2
