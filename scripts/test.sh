#!/usr/bin/env bash
# Installs what is missing, builds everything (debug) and runs every test through ctest.
# The suite runs under a virtual X display so that the window and screenshot tests can draw.
# Extra arguments go to ctest (e.g. -R Save). PRESET=asan runs the sanitizer build instead.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
preset="${PRESET:-debug}"
jobs="$(nproc)"
# The sanitizer build ignores leaks inside the system's GL and X libraries.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
run=(ctest --preset "$preset" -j "$jobs" "$@")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"
fi
exec "${run[@]}"
