#!/usr/bin/env bash
# Builds the Debian package from a build of the program alone (no tests, so
# no GoogleTest), has lintian --pedantic find no error and no warning in it,
# unpacks it into a scratch root with dpkg -x and runs the binary from
# there: --version, a check on a list it added to, and the full screen in
# tmux, started and quit. Also checks what the package holds: the binary
# stripped with its debug info in the -dbgsym package, the man page, the
# runtime dependencies (ncursesw as a shared library).
# Usage: tests/package/check_package.sh [BUILD_DIR]   (default build-package)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-package}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "package: $*" >&2
  exit 1
}

cmake -S "$root" -B "$build" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" >/dev/null
if grep -qi '^GTest' "$build/CMakeCache.txt"; then
  fail "a build without tests looked for GoogleTest"
fi
rm -f "$build"/*.deb "$build"/*.ddeb
if ! (cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1); then
  cat "$build/cpack.log" >&2
  fail "cpack failed"
fi
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
release="$(sed -n 's/^DIALGUARD_DEBIAN_RELEASE:STRING=//p' "$build/CMakeCache.txt")"
deb="$(ls "$build"/dialguard_"$version-$release"_*.deb)"
ddeb="$(ls "$build"/dialguard-dbgsym_"$version-$release"_*.ddeb)"

# Every error and warning lintian has, and the informational tags too (an
# override says why where the program keeps what lintian questions).
if ! lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" >"$build/lintian.log" 2>&1; then
  cat "$build/lintian.log" >&2
  fail "lintian found fault with $(basename "$deb")"
fi

depends="$(dpkg-deb --field "$deb" Depends)"
[[ "$depends" == *"libc6 "* ]] || fail "Depends lacks libc6: $depends"
# ncursesw is a shared library, loaded when the full screen starts (the
# command line starts without it), so the package names it by hand; with
# the C++ runtime linked in, the binary loads libc alone at start-up.
needed="$(readelf -d "$build/dialguard" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v '^ld-linux' | tr '\n' ' ')"
[[ "$depends" == *"libncursesw6 "* ]] || fail "Depends lacks libncursesw6: $depends"
if grep -q '^DIALGUARD_STATIC_RUNTIME:BOOL=ON' "$build/CMakeCache.txt"; then
  [ "$needed" = "libc.so.6 " ] || fail "the binary loads $needed(only libc expected)"
  for library in libstdc++6 libgcc-s1; do
    [[ "$depends" != *"$library"* ]] || fail "Depends names $library, which is linked in: $depends"
  done
else
  [[ "$depends" == *"libstdc++6 "* ]] || fail "Depends lacks libstdc++6: $depends"
fi
if nm "$build/dialguard" 2>/dev/null | grep -qw 'newterm\|_nc_setupterm'; then
  fail "the binary has ncurses linked in"
fi
# libcups and libxlsxwriter are loaded only to print and to write a
# workbook, so they are named by hand, not found by dpkg-shlibdeps; the
# command line must start without them.
for library in libcups libxlsxwriter; do
  if readelf -d "$build/dialguard" | grep -q "NEEDED.*$library"; then fail "the binary links $library"; fi
done
[[ "$depends" == *"libcups2 "* ]] || fail "Depends lacks libcups2: $depends"
[[ "$depends" == *"libxlsxwriter4"* ]] || fail "Depends lacks libxlsxwriter4: $depends"

dpkg -x "$deb" "$scratch/root"
binary="$scratch/root/usr/bin/dialguard"
[ -x "$binary" ] || fail "no /usr/bin/dialguard in the package"
grep -q '^Copyright: ' "$scratch/root/usr/share/doc/dialguard/copyright" ||
  fail "no /usr/share/doc/dialguard/copyright in the package"
zcat "$scratch/root/usr/share/doc/dialguard/changelog.Debian.gz" | head -1 | grep -qF "dialguard ($version-$release)" ||
  fail "no changelog.Debian.gz of $version-$release in the package"
if readelf -S "$binary" | grep -q '\.debug_info'; then fail "the binary keeps its debug info"; fi
build_id="$(readelf -n "$binary" | sed -n 's/.*Build ID: //p')"
dpkg-deb -c "$ddeb" | grep -q "usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" ||
  fail "the -dbgsym package has no debug info for build id $build_id"
# Unpacked whole first: grep -q ends at the first match, and under pipefail
# zcat's broken pipe would read as a missing page.
zcat "$scratch/root/usr/share/man/man1/dialguard.1.gz" >"$scratch/dialguard.1" 2>/dev/null &&
  grep -q '^\.TH DIALGUARD' "$scratch/dialguard.1" ||
  fail "no man page at /usr/share/man/man1/dialguard.1.gz"

[ "$("$binary" --version)" = "dialguard $version" ] || fail "--version did not say dialguard $version"
list="$scratch/DGLIST.DAT"
: >"$list"  # add appends to a list that exists, as the full screen's Add does
"$binary" --list "$list" add 5550101234 "Ann Lee" Quill || fail "add failed"
[ "$("$binary" --list "$list" check 5550101234)" = $'5550101234\tAnn Lee\tQuill' ] || fail "check did not find the record"
status=0
"$binary" --list "$list" check 5550000000 >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "check of an absent number answered $status, not 1"

# The full screen from the package: the terminal's description is found
# where the system keeps it (no TERMINFO given), the main screen is drawn,
# and Quit ends the run with status 0.
socket="$scratch/tmux.sock"
pane_shows() {
  tmux -S "$socket" capture-pane -p -t dg 2>/dev/null | grep -qF "$1"
}
wait_for_pane() {
  for _ in $(seq 100); do
    pane_shows "$1" && return 0
    sleep 0.1
  done
  tmux -S "$socket" capture-pane -p -t dg >&2 || true
  tmux -S "$socket" kill-server 2>/dev/null || true
  fail "the full screen never showed $1"
}
tmux -S "$socket" -f /dev/null new-session -d -s dg -x 80 -y 25 -c "$scratch" -e LANG=C.UTF-8 \
  "sh -c '\"$binary\"; echo \"[exit \$?]\"; exec sleep 60'"
wait_for_pane "[DIALGUARD]>"
tmux -S "$socket" send-keys -t dg -l .q
tmux -S "$socket" send-keys -t dg Enter
wait_for_pane "Press any key"
tmux -S "$socket" send-keys -t dg Space
wait_for_pane "[exit "
pane_shows "[exit 0]" || fail "the full screen did not end with status 0 after Quit"
tmux -S "$socket" kill-server

echo "package: $(basename "$deb") and $(basename "$ddeb"): installed into a scratch root, --version, check and the full screen work"
