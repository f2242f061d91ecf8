#!/usr/bin/env bash
# The soak figure: builds the release program and lets the expert bot play LEVELS levels headless
# (default 1000) on one core, printing every 100 level starts the scene's objects and the resident
# memory, and last the figures, one per line:
#   soak_objects_100, soak_objects_1000, soak_rss_mb_100, soak_rss_mb_1000 (MB),
#   soak_objects_growth_pct, soak_rss_growth_pct (%), soak_log_errors
#   ./scripts/soak.sh [LEVELS] [SEED]
# The environment's SOAK_CPU chooses the core (default 0); SOAK_DATA the data folder (default a fresh
# temporary one, removed afterwards). The run's log stays in the data folder while it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
levels="${1:-1000}"
seed="${2:-1}"
cpu="${SOAK_CPU:-0}"
./scripts/setup-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tidefire -j 2
data="${SOAK_DATA:-}"
if [ -z "$data" ]; then
  data="$(mktemp -d -t tidefire-soak.XXXXXX)"
  trap 'rm -rf "$data"' EXIT
fi
# Only the soak's lines: the bot's line per level goes to the log file as well.
taskset -c "$cpu" ./build/release/app/tidefire play --headless --autoplay --seed "$seed" --levels "$levels" \
  --soak --data-dir "$data" | grep --line-buffered -E '^soak'
