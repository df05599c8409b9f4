#!/usr/bin/env python3
"""Times folian against a baseline that makes the same system calls and
converts nothing, on a large generated list; reports medians, their ratio
and folian's peak resident memory."""
import argparse
import os
import pathlib
import statistics
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "conversion"))
import record_layout  # noqa: E402  tests/conversion/record_layout.py: the layout of a record, from src

RECORD = record_layout.SIZE


def run(build, argv, cwd, out_path):
    """Runs argv in cwd with standard output to out_path: (seconds, peak KiB)."""
    measure = os.path.join(build, "bench", "measure")
    done = subprocess.run([measure, out_path, cwd] + argv, capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"{argv[0]} failed: {done.stderr}")
    wall, peak = done.stdout.split()
    return float(wall), int(peak)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--lines", type=int, default=1_600_000)
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    folian = os.path.join(build, "folian")
    baseline = os.path.join(build, "bench", "baseline")
    os.makedirs(args.dir, exist_ok=True)
    big = os.path.join(args.dir, f"LIST{args.lines}.BBS")
    small = os.path.join(args.dir, "SMALL.BBS")
    for path, lines in ((big, args.lines), (small, 10)):
        if not os.path.exists(path):
            subprocess.run([os.path.join(build, "bench", "gen_list"), str(lines), path], check=True)
    size = os.path.getsize(big)
    name = os.path.basename(big).lower()
    print(f"list: {big}, {args.lines} lines, {size} bytes; {args.rounds} rounds")

    out = {"folian": os.path.join(args.dir, "out-folian"), "baseline": os.path.join(args.dir, "out-baseline")}
    times = {"folian": [], "baseline": []}
    rss = []
    for _ in range(args.rounds):
        wall, peak = run(build, [folian, name], args.dir, out["folian"])
        times["folian"].append(wall)
        rss.append(peak)
        times["baseline"].append(run(build, [baseline, big], args.dir, out["baseline"])[0])
    writes = {who: os.path.getsize(path) // RECORD for who, path in out.items()}

    folian_median = statistics.median(times["folian"])
    baseline_median = statistics.median(times["baseline"])
    small_rss = max(run(build, [folian, "small.bbs"], args.dir, out["folian"])[1] for _ in range(args.rounds))
    print(f"folian   median {folian_median:.3f} s")
    print(f"baseline median {baseline_median:.3f} s")
    print(f"ratio folian/baseline {folian_median / baseline_median:.3f}"
          f" (records written: folian {writes['folian']}, baseline {writes['baseline']};"
          " folian cuts lines past 255 bytes in two)")
    print(f"folian peak RSS (most over {args.rounds} runs): {max(rss)} KiB for {args.lines} lines,"
          f" {small_rss} KiB for 10 lines")


if __name__ == "__main__":
    main()
