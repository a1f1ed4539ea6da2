#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) in build-fuzz,
# replays the seed corpus, then fuzzes each target for SECONDS (default 60;
# 0 only replays). Exits non-zero on a crash; the input that caused it is
# left in build-fuzz/artifacts/.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -G Ninja -DDIALGUARD_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
mkdir -p "$build/artifacts"

for source in "$root"/tests/fuzz/*_fuzz.cpp; do
  target="$(basename "$source" .cpp)"
  seeds="$root/tests/fuzz/corpus/${target%_fuzz}"
  found="$build/corpus/${target%_fuzz}"
  mkdir -p "$seeds" "$found"
  ninja -C "$build" "$target"
  echo "== $target: replaying the seed corpus"
  if compgen -G "$seeds/*" >/dev/null; then
    "$build/$target" -artifact_prefix="$build/artifacts/" "$seeds"/*
  fi
  if [ "$seconds" != 0 ]; then
    echo "== $target: fuzzing for $seconds s"
    # New inputs go to the first directory, so the seeds stay as they are.
    "$build/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/" "$found" "$seeds"
  fi
done
