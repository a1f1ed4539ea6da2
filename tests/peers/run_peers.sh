#!/usr/bin/env bash
# The door and the new-user event under two real BBSes, from the peers'
# tarballs (DIALGUARD_PEERS, else ../shared/peers beside the checkout):
# WWIV 5 built from source and ENiGMA½ with its npm dependencies, both kept
# in build-bbs/ (rebuilt only when a tarball changes), then each one's tests,
# every BBS in a network namespace of its own.
#   tests/peers/run_peers.sh path/to/dialguard [JOBS]
# Status 0 when both ran and passed; 77 (skipped) when one could not run
# here, saying why, the other's tests still run and counted; else 1.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
binary="$(realpath "$1")"
jobs="${2:-$(nproc)}"
cache="$root/build-bbs"
here="$root/tests/peers"
mkdir -p "$cache"

peers="${DIALGUARD_PEERS:-}"
if [ -z "$peers" ]; then
  for candidate in "$root/../shared/peers" "$root/../../shared/peers"; do
    [ -d "$candidate" ] && { peers="$(realpath "$candidate")"; break; }
  done
fi

skipped=()
summary=()
failed=0

# The one tarball in peers whose name begins with $1, or nothing.
tarball() { ls "$peers"/"$1"-*.tar.gz 2>/dev/null | head -1; }

# True when $1.stamp holds the checksum of tarball $2 (what is built is current).
current() { [ -f "$cache/$1.stamp" ] && [ "$(cat "$cache/$1.stamp")" = "$(sha256sum <"$2")" ]; }
stamp() { sha256sum <"$2" >"$cache/$1.stamp"; }

build_wwiv() {
  local archive=$1 source="$cache/wwiv-peer" build="$cache/wwiv-build" board="$cache/wwiv-board"
  rm -rf "$source" "$board" "$cache/wwiv.stamp"
  mkdir -p "$source"
  tar xzf "$archive" -C "$source" --strip-components=1 &&
    (cd "$source/wwiv" && patch -p1 -s <../patches/wwiv-no-basic.patch) &&
    cmake -S "$source/wwiv" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE= \
      -DWWIV_BUILD_TESTS=OFF -DWWIV_BASIC=OFF "-DCMAKE_CXX_FLAGS=-I$source/compat" \
      -DCMAKE_CXX_STANDARD_LIBRARIES=-lcpp-httplib >/dev/null &&
    ninja -C "$build" -j "$jobs" >"$cache/wwiv-build.log" 2>&1 &&
    cmake --install "$build" --prefix "$board" >/dev/null &&
    (cd "$board" && unzip -qo unix.zip && TERM=dumb ./wwivconfig --initialize </dev/null >/dev/null 2>&1) &&
    [ -f "$board/config.json" ] && stamp wwiv "$archive"
}

run_wwiv() {
  local archive
  archive="$(tarball wwiv-bbs-peer)"
  if [ -z "$archive" ]; then
    skipped+=("WWIV: no wwiv-bbs-peer tarball in ${peers:-../shared/peers}")
    return
  fi
  if ! current wwiv "$archive"; then
    echo "building WWIV from $archive (build-bbs/wwiv-build.log)"
    build_wwiv "$archive" || { echo "WWIV did not build"; tail -30 "$cache/wwiv-build.log"; failed=1; return; }
  fi
  run_tests WWIV "$here/test_wwiv.py" "$binary" "$cache/wwiv-board"
}

# run_tests NAME SCRIPT ARGUMENTS...: the script's tests, their count or failure in the summary.
run_tests() {
  local name=$1 output status
  shift
  output="$(mktemp)"
  python3 "$@" 2>&1 | tee "$output"
  status=${PIPESTATUS[0]}
  local count
  count="$(grep -oE '^Ran [0-9]+ tests?' "$output" | grep -oE '[0-9]+' | tail -1)"
  rm -f "$output"
  if [ "$status" = 0 ]; then
    summary+=("$name ${count:-0} tests")
  else
    summary+=("$name FAILED")
    failed=1
  fi
}

# Why ENiGMA½ cannot run here, or nothing.
enigma_missing() {
  command -v node >/dev/null || { echo "no Node.js (node) on the PATH"; return; }
  local major
  major="$(node -p 'process.versions.node.split(".")[0]')"
  [ "$major" -ge 20 ] 2>/dev/null || { echo "Node.js $(node --version) is older than 20"; return; }
  command -v npm >/dev/null || { echo "no npm on the PATH"; return; }
  [ -f "$gyp" ] || echo "no node-gyp at $gyp"
}

build_enigma() {
  local archive=$1 peer="$cache/enigma-peer"
  rm -rf "$peer" "$cache/enigma.stamp"
  mkdir -p "$peer"
  # The native modules build against the Node headers in /usr/include/node;
  # npm's own run of node-gyp crashes there, so they are built by hand.
  tar xzf "$archive" -C "$peer" --strip-components=1 &&
    (cd "$peer/enigma" &&
      npm_config_nodedir=/usr npm install --no-audit --no-fund --ignore-scripts &&
      (cd node_modules/better-sqlite3 && npm_config_nodedir=/usr node "$gyp" rebuild --release) &&
      (cd node_modules/node-pty && npm_config_nodedir=/usr node "$gyp" rebuild && node scripts/post-install.js)
    ) >"$cache/enigma-build.log" 2>&1 && stamp enigma "$archive"
}

run_enigma() {
  local archive missing
  archive="$(tarball enigma-bbs-peer)"
  if [ -z "$archive" ]; then
    skipped+=("ENiGMA½: no enigma-bbs-peer tarball in ${peers:-../shared/peers}")
    return
  fi
  missing="$(enigma_missing)"
  if [ -n "$missing" ]; then
    skipped+=("ENiGMA½: $missing")
    return
  fi
  if ! current enigma "$archive"; then
    echo "installing ENiGMA½ from $archive and its npm packages (build-bbs/enigma-build.log)"
    build_enigma "$archive" || { echo "ENiGMA½ did not install"; tail -30 "$cache/enigma-build.log"; failed=1; return; }
  fi
  run_tests ENiGMA½ "$here/test_enigma.py" "$binary" "$cache/enigma-peer"
}

gyp="${DIALGUARD_NODE_GYP:-/usr/lib/node_modules/npm/node_modules/node-gyp/bin/node-gyp.js}"
run_wwiv
run_enigma

for reason in "${skipped[@]}"; do
  summary+=("${reason%%:*} skipped")
  echo "skipped: $reason"
done
(IFS=,; echo "summary: ${summary[*]}" | sed 's/,/, /g')
[ $failed = 0 ] || exit 1
[ ${#skipped[@]} = 0 ] || exit 77
exit 0
