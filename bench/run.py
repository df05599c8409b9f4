#!/usr/bin/env python3
"""Times folian against a baseline that makes the same system calls and
converts nothing, on a large generated list; reports medians, their ratio
and folian's peak resident memory."""
import argparse
import os
import statistics
import subprocess
import time


def run(argv, cwd, out_path):
    with open(out_path, "wb") as out:
        start = time.perf_counter()
        child = subprocess.Popen(argv, cwd=cwd, stdout=out, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{argv[0]} failed: {status}")
    return wall, usage.ru_maxrss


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
    big = os.path.join(args.dir, f"BIG{args.lines}.BBS")
    small = os.path.join(args.dir, "SMALL.BBS")
    for path, lines in ((big, args.lines), (small, 10)):
        if not os.path.exists(path):
            subprocess.run([os.path.join(build, "bench", "gen_list"), str(lines), path], check=True)
    size = os.path.getsize(big)
    name = os.path.basename(big).lower()
    print(f"list: {big}, {args.lines} lines, {size} bytes; {args.rounds} rounds")

    out = os.path.join(args.dir, "out")
    times = {"folian": [], "baseline": []}
    rss = []
    for _ in range(args.rounds):
        wall, peak = run([folian, name], args.dir, out)
        times["folian"].append(wall)
        rss.append(peak)
        times["baseline"].append(run([baseline, big], args.dir, out)[0])

    folian_median = statistics.median(times["folian"])
    baseline_median = statistics.median(times["baseline"])
    _, small_rss = run([folian, "small.bbs"], args.dir, out)
    print(f"folian   median {folian_median:.3f} s")
    print(f"baseline median {baseline_median:.3f} s")
    print(f"ratio folian/baseline {folian_median / baseline_median:.3f}")
    print(f"folian peak RSS: {max(rss)} KiB for {args.lines} lines, {small_rss} KiB for 10 lines")


if __name__ == "__main__":
    main()
