#!/usr/bin/env python3
"""How the fights end, over the three level sets and a range of seeds.

  idle:     no input at all for --frames frames (default three minutes); the levels cleared and
            failed are read from the run's analytics (ts_clear_level, ts_fail_level) with the play
            time at each, so the seconds from a level's start to its failure are known.
  autoplay: the bot plays --levels levels; its report gives the levels cleared and failed.

Usage: scripts/fight_figures.py [--exe build/release/app/tidefire] [--seeds 1-5] [--mode idle|autoplay|both]
"""
import argparse
import json
import os
import sqlite3
import statistics
import subprocess
import sys
import tempfile

SETS = ["Default", "Ketch83", "Ketch83_Sort"]
RECORD = '{"canSkipGdprCheck":true,"level":0}\n'


def fresh_dir(root, name):
    d = os.path.join(root, name)
    os.makedirs(os.path.join(d, "SaveData", "UserData"), exist_ok=True)
    with open(os.path.join(d, "SaveData", "UserData", "user_data.txt"), "w") as f:
        f.write(RECORD)
    return d


def level_events(data_dir):
    db = sqlite3.connect(os.path.join(data_dir, "analytics.sqlite"))
    rows = db.execute(
        "select e.name, p.int_value from events e join event_parameters p on p.event_id = e.id "
        "where p.name = 'play_time' and e.name in ('ts_start_level', 'ts_clear_level', 'ts_fail_level') "
        "order by e.session_id, e.seq").fetchall()
    db.close()
    return rows


def idle(exe, level_set, seed, frames, root):
    d = fresh_dir(root, f"idle-{level_set}-{seed}")
    subprocess.run([exe, "play", "--headless", "--frames", str(frames), "--seed", str(seed), "--data-dir", d,
                    "--level-set", level_set, "--log-level", "off"], check=True, stdout=subprocess.DEVNULL)
    cleared, failed, unfinished, to_fail = 0, 0, 0, []
    start = None
    for name, t in level_events(d):
        if name == "ts_start_level":
            if start is not None:
                unfinished += 1  # a level replaced without an ending (not expected)
            start = t
        elif start is not None:
            if name == "ts_clear_level":
                cleared += 1
            else:
                failed += 1
                to_fail.append(t - start)
            start = None
    if start is not None:
        unfinished += 1  # still running when the frames ran out
    return {"cleared": cleared, "failed": failed, "running": unfinished, "seconds_to_fail": to_fail}


def autoplay(exe, level_set, seed, levels, root):
    d = fresh_dir(root, f"bot-{level_set}-{seed}")
    report = os.path.join(d, "report.json")
    subprocess.run([exe, "play", "--headless", "--autoplay", "--levels", str(levels), "--seed", str(seed),
                    "--data-dir", d, "--level-set", level_set, "--report", report, "--log-level", "off"],
                   check=True, stdout=subprocess.DEVNULL)
    with open(report) as f:
        r = json.load(f)
    return {"cleared": r["levels_cleared"], "failed": r["levels_failed"], "retried": r["levels_retried"]}


def seeds_of(text):
    a, _, b = text.partition("-")
    return list(range(int(a), int(b or a) + 1))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", default="build/release/app/tidefire")
    ap.add_argument("--seeds", default="1-5")
    ap.add_argument("--frames", type=int, default=10800)
    ap.add_argument("--levels", type=int, default=20)
    ap.add_argument("--mode", default="both", choices=["idle", "autoplay", "both"])
    args = ap.parse_args()
    seeds = seeds_of(args.seeds)
    with tempfile.TemporaryDirectory(prefix="tidefire-figures-") as root:
        if args.mode in ("idle", "both"):
            total = {"cleared": 0, "failed": 0, "running": 0}
            times = []
            print("idle (no input, %d frames)" % args.frames)
            for s in SETS:
                for seed in seeds:
                    r = idle(args.exe, s, seed, args.frames, root)
                    for k in total:
                        total[k] += r[k]
                    times += r["seconds_to_fail"]
                    print(f"  {s:13} seed {seed}: cleared {r['cleared']:2}  failed {r['failed']:2}  "
                          f"running {r['running']}  seconds to fail {r['seconds_to_fail']}")
            ended = total["cleared"] + total["failed"] + total["running"]
            print(f"  total: cleared {total['cleared']}, failed {total['failed']}, still running {total['running']}"
                  f" of {ended} levels; failed share {100.0 * total['failed'] / max(ended, 1):.0f} %")
            if times:
                within = sum(1 for t in times if t <= 60)
                print(f"  seconds to fail: median {statistics.median(times)}, max {max(times)}, "
                      f"within a minute {within} of {len(times)}")
        if args.mode in ("autoplay", "both"):
            print("autoplay (%d levels)" % args.levels)
            cleared = ended = 0
            for s in SETS:
                for seed in seeds:
                    r = autoplay(args.exe, s, seed, args.levels, root)
                    cleared += r["cleared"]
                    ended += r["cleared"] + r["failed"] + r["retried"]
                    print(f"  {s:13} seed {seed}: cleared {r['cleared']:2}  failed {r['failed']:2}  "
                          f"retried {r['retried']}")
            print(f"  total: cleared {cleared} of {ended} ({100.0 * cleared / max(ended, 1):.0f} %)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
