#!/usr/bin/env bash
# Builds one libFuzzer target with clang and the address and undefined-behaviour sanitizers (in
# build/fuzz) and runs it for SECONDS, seeded with its corpus in tests/fuzz/corpus/NAME.
#   scripts/fuzz.sh NAME SECONDS     NAME: save_file, level_file, ad_statistics, remote_config_cache
#   scripts/fuzz.sh --list           the target names
# New inputs the run finds go to build/fuzz/corpus/NAME, crashes to build/fuzz/artifacts/NAME/;
# the exit status is non-zero when the target crashed or broke one of its checks.
set -euo pipefail
cd "$(dirname "$0")/.."

TARGETS=(save_file level_file ad_statistics remote_config_cache)
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${TARGETS[@]}"
  exit 0
fi
if [ $# -ne 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh NAME SECONDS (NAME: ${TARGETS[*]})" >&2
  exit 2
fi
NAME=$1
SECONDS_TO_RUN=$2
if ! printf '%s\n' "${TARGETS[@]}" | grep -qx "$NAME"; then
  echo "fuzz.sh: unknown target \"$NAME\" (one of: ${TARGETS[*]})" >&2
  exit 2
fi
for tool in clang-14 clang++-14; do
  command -v "$tool" >/dev/null || { echo "fuzz.sh: $tool is missing; run scripts/setup-deps.sh" >&2; exit 2; }
done

BUILD=build/fuzz
JOBS=${FUZZ_JOBS:-3}
# clang 14 cannot emit the function-type check of coroutine frames under coverage instrumentation
# ("Cannot represent a difference across sections"); every other undefined-behaviour check stays.
FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize=function -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
    -DTIDEFIRE_FUZZ=ON -DTIDEFIRE_BUILD_BENCH=OFF -DTIDEFIRE_WERROR=OFF >/dev/null
fi
cmake --build "$BUILD" --target "fuzz_$NAME" -j "$JOBS"

WORK="$BUILD/corpus/$NAME"
ARTIFACTS="$BUILD/artifacts/$NAME"
mkdir -p "$WORK" "$ARTIFACTS"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$BUILD/tests/fuzz/fuzz_$NAME" -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -rss_limit_mb=2048 \
  -timeout=10 -print_final_stats=1 -artifact_prefix="$ARTIFACTS/" "$WORK" "tests/fuzz/corpus/$NAME"
