#!/usr/bin/env bash
# Lists the benchmarks, or builds one in release mode and runs it:
#   ./scripts/bench.sh            lists them
#   ./scripts/bench.sh physics    runs bench/physics; its figures come last, one per line, "name: value unit"
#   ./scripts/bench.sh figures    runs physics, combat, play and drone and prints the frame's figures
#                                 together at the end (add --soak for the 1,000-level soak's too)
set -euo pipefail
cd "$(dirname "$0")/.."
available=()
for d in bench/*/; do
  [ -f "$d/CMakeLists.txt" ] && available+=("$(basename "$d")")
done
if [ $# -eq 0 ]; then
  echo "benchmarks: ${available[*]}"
  echo "usage: $0 NAME [arguments for the benchmark]"
  echo "       $0 figures [--soak]   (physics, combat, play and drone, their figures together at the end)"
  exit 0
fi
name="$1"
shift
if [ "$name" = figures ]; then
  wanted='^(ratio_awake|ratio_resting|real_frame_median_ms|real_frame_p99_ms|slice_bevel_8_with_step_ms|steady_allocs_per_frame|level_change_allocs|level_change_worst_ms|drone_steps_per_s_30|soak_[a-z0-9_]+):'
  out="$(mktemp -t tidefire-figures.XXXXXX)"
  trap 'rm -f "$out"' EXIT
  for b in physics combat play drone; do
    echo "== $b" >&2
    "$0" "$b" | tee -a "$out" >&2
  done
  if [ "${1:-}" = --soak ]; then
    echo "== soak" >&2
    ./scripts/soak.sh | tee -a "$out" >&2
  fi
  echo "== figures"
  grep -E "$wanted" "$out"
  exit 0
fi
if [[ ! " ${available[*]} " =~ " ${name} " ]]; then
  echo "bench.sh: no benchmark named '$name' (have: ${available[*]})" >&2
  exit 2
fi
./scripts/setup-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target "bench_${name}"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "./build/release/bench/${name}/bench_${name}" "$@"
fi
exec "./build/release/bench/${name}/bench_${name}" "$@"
