#!/usr/bin/env bash
# Crash safety through the real program: starts headless autoplay on one data folder again and
# again, kills it with SIGKILL at a random moment each time, and checks after every kill that the
# save file parses, that its counters never went backwards, and that every SQLite database passes
# PRAGMA integrity_check. Then ($CLEAR_KILLS times, default 5) it kills a run right after a clear
# and checks that the save holds that clear.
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

# Kills right after a clear. The level index advances only on a clear, so a level-start line whose
# index differs from the one before it shows that a clear has just been recorded; the next level
# starts only once the clear is on disk, so a kill at that line must find every clear seen saved.
clear_kills="${CLEAR_KILLS:-5}"
for ((k = 1; k <= clear_kills; k++)); do
  cdata="$data/clear-$k"
  mkdir -p "$cdata"
  target=$((1 + RANDOM % 3))
  coproc RUN { exec "$binary" --headless --autoplay --levels 100000 --data-dir "$cdata" --seed "$((seed + 1000 + k))" \
    --log-level info 2>&1 >/dev/null; }
  pid=$RUN_PID
  clears=0
  last=""
  index=""
  while IFS= read -r -t 120 line <&"${RUN[0]}"; do
    [[ $line =~ \[GameManager\.CoStartLevel\]\ Level:([0-9]+) ]] || continue
    index="${BASH_REMATCH[1]}"
    if [[ -n $last && $index != "$last" ]]; then
      clears=$((clears + 1))
      if ((clears >= target)); then
        kill -KILL "$pid"
        break
      fi
    fi
    last="$index"
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if ((clears < target)); then
    echo "kill-test: clear run $k saw $clears of $target clears before the program stopped" >&2
    exit 1
  fi
  python3 - "$cdata" "$k" "$clears" "$index" <<'PY'
import json, pathlib, sys
data, run, clears, index = pathlib.Path(sys.argv[1]), sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
save = data / "SaveData" / "UserData" / "user_data.txt"
def fail(message):
    print(f"kill-test: clear run {run} (killed after clear {clears}): {message}", file=sys.stderr)
    sys.exit(1)
try:
    record = json.loads(save.read_text(encoding="utf-8"))
except (OSError, ValueError, UnicodeDecodeError) as e:
    fail(f"{save} cannot be read: {e}")
if record.get("totalClearLevel", 0) < clears:
    fail(f"totalClearLevel is {record.get('totalClearLevel')}, but {clears} clears were recorded")
if record.get("level") != index:
    fail(f"level is {record.get('level')}, but the clear led to level {index}")
PY
  echo "kill-test: clear run $k killed right after clear $clears: the save holds it (level $index)"
done
echo "kill-test: all $clear_kills kills right after a clear found the clear saved"
