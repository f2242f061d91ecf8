#!/usr/bin/env bash
# Installs what is missing, builds the game (release) and runs it. Arguments pass through to the
# program, e.g. ./scripts/run.sh --headless --frames 120 --data-dir /tmp/td
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tidefire
exec ./build/release/app/tidefire "$@"
