#!/usr/bin/env bash
# Crash safety through the real program: starts headless autoplay on one data folder again and
# again, kills it with SIGKILL at a random moment each time, and checks after every kill that the
# save file parses, that its counters never went backwards, and that every SQLite database passes
# PRAGMA integrity_check.
#
#   scripts/kill-test.sh [KILLS] [BINARY]     (defaults: 20 kills, build/debug/app/tidefire)
#
# The random moments come from $KILL_TEST_SEED (default: the clock), printed first so that a
# failing run can be repeated. Exits 1 at the first broken check, naming it.
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-20}"
binary="${2:-build/debug/app/tidefire}"
seed="${KILL_TEST_SEED:-$(date +%s)}"
[ -x "$binary" ] || { echo "kill-test: no program at $binary (build it first)" >&2; exit 2; }
data="$(mktemp -d "${TMPDIR:-/tmp}/tidefire-kill-test.XXXXXX")"
trap 'rm -rf "$data"' EXIT
echo "kill-test: $kills kills of $binary, seed $seed, data in $data"
RANDOM=$seed
previous="{}"
for ((k = 1; k <= kills; k++)); do
  # Kill between 0.3 s and 4.3 s after the start: during start-up, the first save and the levels.
  delay_ms=$((300 + RANDOM % 4000))
  "$binary" --headless --autoplay --levels 100000 --data-dir "$data" --seed "$((seed + k))" \
    --log-level off >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || true
    echo "kill-test: run $k ended by itself before its kill" >&2
    exit 1
  fi
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  previous="$(python3 - "$data" "$k" "$delay_ms" "$previous" <<'PY'
import json, pathlib, sqlite3, sys
data, run, delay, previous = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3], json.loads(sys.argv[4])
where = f"run {run} (killed after {delay} ms)"
def fail(message):
    print(f"kill-test: {where}: {message}", file=sys.stderr)
    sys.exit(1)
save = data / "SaveData" / "UserData" / "user_data.txt"
counters = {}
if save.exists():
    try:
        record = json.loads(save.read_text(encoding="utf-8"))
    except (ValueError, UnicodeDecodeError) as e:
        fail(f"{save} does not parse: {e}")
    if not isinstance(record, dict):
        fail(f"{save} is not a JSON object")
    counters = {k: v for k, v in record.items() if k.startswith("total") and isinstance(v, (int, float))}
    for name, before in previous.items():
        if name not in counters:
            fail(f"{save} lost its member {name}")
        if counters[name] < before:
            fail(f"{name} went backwards: {before} -> {counters[name]}")
elif previous:
    fail(f"{save} vanished")
for db in sorted(data.rglob("*.sqlite")):
    try:
        result = sqlite3.connect(f"file:{db}?mode=ro", uri=True).execute("PRAGMA integrity_check").fetchall()
    except sqlite3.Error as e:
        fail(f"{db.name} cannot be checked: {e}")
    if result != [("ok",)]:
        fail(f"{db.name} fails its integrity check: {result[:3]}")
print(json.dumps(counters))
PY
)"
  echo "kill-test: run $k killed after ${delay_ms} ms: save and databases sound $previous"
done
echo "kill-test: all $kills kills left a sound save and sound databases"
