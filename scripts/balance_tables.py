#!/usr/bin/env python3
"""Prints a balance report (the JSON that `tidefire balance` writes) as Markdown: the shares per set
and profile, the targets they are held against, and a table per set with a row per level."""
import json
import sys


def pct(x):
    return "–" if x is None else f"{round(100 * x):.0f} %"


def secs(m):
    return "/".join("–" if m[p] is None else f"{m[p]:.1f}" for p in ("novice", "average", "expert"))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: balance_tables.py REPORT.json")
    with open(sys.argv[1]) as f:
        report = json.load(f)
    sets = {}
    for level in report["levels"]:
        sets.setdefault(level["set"], []).append(level)

    print("| set | novice | average | expert | idle cleared | idle failed | blocks of five where the average falls, boss hardest |")
    print("|---|---|---|---|---|---|---|")
    for name, levels in sets.items():
        mean = {p: sum(l["clear_rate"][p] for l in levels) / len(levels) for p in ("novice", "average", "expert")}
        idle_cleared = sum(l["idle_clear_rate"] for l in levels) / len(levels)
        idle_failed = sum(l["idle_fail_rate"] for l in levels) / len(levels)
        falling = 0
        blocks = range(0, len(levels), 5)
        for b in blocks:
            a = [l["clear_rate"]["average"] for l in levels[b:b + 5]]
            if all(a[i] >= a[i + 1] for i in range(len(a) - 1)) and a[-1] < min(a[:-1]):
                falling += 1
        print(f"| {name} | {pct(mean['novice'])} | {pct(mean['average'])} | {pct(mean['expert'])} | "
              f"{pct(idle_cleared)} | {pct(idle_failed)} | {falling} of {len(blocks)} |")

    for name, levels in sets.items():
        print(f"\n**{name}**\n")
        print("| # | level file | gun | novice | average | expert | idle cleared | idle failed | idle median fail s | "
              "median clear s (n/a/e) | shots (n/a/e) |")
        print("|---|---|---|---|---|---|---|---|---|---|---|")
        for l in levels:
            shots = "/".join(f"{l['shots'][p]:.0f}" for p in ("novice", "average", "expert"))
            fail_s = l.get("idle_median_fail_s")
            print(f"| {l['index'] + 1} | `{l['file']}` | {l['gun']} | {pct(l['clear_rate']['novice'])} | "
                  f"{pct(l['clear_rate']['average'])} | {pct(l['clear_rate']['expert'])} | {pct(l['idle_clear_rate'])} | "
                  f"{pct(l['idle_fail_rate'])} | {'–' if fail_s is None else f'{fail_s:.0f}'} | "
                  f"{secs(l['median_clear_s'])} | {shots} |")


if __name__ == "__main__":
    main()
