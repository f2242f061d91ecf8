#!/usr/bin/env bash
# Lists the benchmarks, or builds one in release mode and runs it:
#   ./scripts/bench.sh            lists them
#   ./scripts/bench.sh physics    runs bench/physics; its figures come last, one per line, "name: value unit"
set -euo pipefail
cd "$(dirname "$0")/.."
available=()
for d in bench/*/; do
  [ -f "$d/CMakeLists.txt" ] && available+=("$(basename "$d")")
done
if [ $# -eq 0 ]; then
  echo "benchmarks: ${available[*]}"
  echo "usage: $0 NAME [arguments for the benchmark]"
  exit 0
fi
name="$1"
shift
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
