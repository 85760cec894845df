#!/bin/sh
# Builds every fuzz/*_fuzz.cpp target with clang and libFuzzer in build-fuzz
# and runs each for $FUZZ_SECONDS (default 60) on its corpus under
# fuzz/corpus/<target>/. Seeds are kept in git; what the fuzzer adds goes to a
# scratch corpus in the build directory. Exits non-zero on the first crash.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
JOBS=${FUZZ_JOBS:-2}

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVOS_FUZZ=ON -DTARVOS_TESTS=OFF >/dev/null

for source in "$ROOT"/fuzz/*_fuzz.cpp; do
  target=$(basename "$source" .cpp)
  cmake --build "$BUILD" --target "$target" -j"$JOBS"
  seeds="$ROOT/fuzz/corpus/$target"
  scratch="$BUILD/corpus/$target"
  mkdir -p "$seeds" "$scratch"
  echo "== $target: ${SECONDS_EACH}s"
  (cd "$BUILD" && "./fuzz/$target" -max_total_time="$SECONDS_EACH" -max_len=65536 \
      -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$scratch" "$seeds")
done
