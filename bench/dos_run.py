#!/usr/bin/env python3
"""Times FOLIAN.COM against FLOOR.COM, which makes the same DOS calls and
converts nothing, under DOSBox at a fixed cycle count.

The clock is inside DOS: TICKS.COM reads the BIOS tick count and the timer
chip's count within the tick, so a figure is emulated time, that is the
number of emulated instructions divided by the cycle count, and does not
depend on how fast or how loaded the host is. One DOSBox session runs each
program several times, alternating, between readings of the clock; the
cost of the clock itself and of the shell between two programs is taken
from back-to-back readings and subtracted. FOLIAN.COM's records must be
byte for byte those of the host's folian, or the run fails."""
import argparse
import filecmp
import os
import pathlib
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "conversion"))
import record_layout  # noqa: E402  tests/conversion/record_layout.py: the layout of a record, from src

RECORD = record_layout.SIZE

TIMER_HZ = 1193182  # the timer chip's input clock
COUNTS_PER_TICK = 65536
TICKS_PER_DAY = 0x1800B0  # where the BIOS tick count goes back to 0


def write_dos_text(path, lines):
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("ascii"))


def readings(path):
    """The clock readings in TICKS.TXT, in timer counts since midnight."""
    with open(path, "rb") as f:
        text = f.read().decode("ascii")
    times = []
    for line in text.split("\r\n"):
        if line:
            ticks, count = line.split()
            times.append(int(ticks) * COUNTS_PER_TICK + int(count))
    day = TICKS_PER_DAY * COUNTS_PER_TICK
    # A session that passes midnight: later readings come out smaller.
    for i in range(1, len(times)):
        while times[i] < times[i - 1]:
            times[i] += day
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the host build (folian, bench/gen_list)")
    parser.add_argument("--dos-build", required=True, help="the DOS build (FOLIAN.COM, FLOOR.COM, TICKS.COM)")
    parser.add_argument("--dir", required=True, help="a folder for the list, the outputs and DOSBox's files")
    parser.add_argument("--lines", type=int, default=20_000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cycles", type=int, default=20_000, help="emulated instructions a millisecond")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    dos_build = os.path.abspath(args.dos_build)
    work = os.path.abspath(args.dir)
    os.makedirs(work, exist_ok=True)
    for name in ("FOLIAN.COM", "FLOOR.COM", "TICKS.COM"):
        shutil.copyfile(os.path.join(dos_build, name), os.path.join(work, name))
    for name in os.listdir(work):
        if name.endswith(".OUT") or name == "TICKS.TXT":
            os.remove(os.path.join(work, name))

    listing = os.path.join(work, "LIST.BBS")
    subprocess.run([os.path.join(build, "bench", "gen_list"), str(args.lines), listing], check=True)
    with open(listing, "rb") as f:
        crs = f.read().count(b"\r")
    reference = os.path.join(work, "HOST.REF")
    with open(reference, "wb") as out:
        subprocess.run([os.path.join(build, "folian"), "list.bbs"], cwd=work, stdout=out, check=True)

    # Clock, then each program with the clock behind it. EMPTY pairs of
    # readings give the clock's and the shell's own share of an interval.
    empties = args.rounds
    batch = ["@echo off", "TICKS /2 >TICKS.TXT"]
    batch += ["TICKS >>TICKS.TXT"] * empties
    for _ in range(args.rounds):
        batch += ["FOLIAN LIST.BBS >FOLIAN.OUT", "TICKS >>TICKS.TXT", "FLOOR LIST.BBS >FLOOR.OUT",
                  "TICKS >>TICKS.TXT"]
    write_dos_text(os.path.join(work, "BENCH.BAT"), batch)

    conf = os.path.join(work, "bench.conf")
    with open(conf, "w") as f:
        f.write(f"""[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cputype=386
cycles=fixed {args.cycles}
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
xms=false
ems=false
umb=false
[autoexec]
mount c "{work}"
c:
call BENCH.BAT
exit
""")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    subprocess.run(["dosbox", "-conf", conf, "-noconsole"], cwd=work, env=env, check=True, timeout=1800,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    times = readings(os.path.join(work, "TICKS.TXT"))
    if len(times) != 1 + empties + 2 * args.rounds:
        sys.exit(f"dos_run: {len(times)} clock readings in TICKS.TXT, expected {1 + empties + 2 * args.rounds}")
    gaps = [b - a for a, b in zip(times, times[1:])]
    empty = statistics.median(gaps[:empties])
    runs = gaps[empties:]
    ms = 1000 / TIMER_HZ
    folian = [(t - empty) * ms for t in runs[0::2]]
    floor = [(t - empty) * ms for t in runs[1::2]]

    folian_out = os.path.join(work, "FOLIAN.OUT")
    if not filecmp.cmp(folian_out, reference, shallow=False):
        sys.exit(f"dos_run: FAILED: {folian_out} differs from the host folian's records in {reference}")
    floor_size = os.path.getsize(os.path.join(work, "FLOOR.OUT"))
    if floor_size != RECORD * crs:
        sys.exit(f"dos_run: FAILED: FLOOR.OUT has {floor_size} bytes, expected {RECORD} for each of {crs} CRs")

    def show(who, values):
        lo, hi = min(values), max(values)
        med = statistics.median(values)
        print(f"{who:<7} median {med:9.2f} ms  (min {lo:.2f}, max {hi:.2f};"
              f" about {med * args.cycles / 1e6:.2f} M instructions)")
        return med

    size = os.path.getsize(listing)
    records = os.path.getsize(folian_out) // RECORD
    print(f"list: {listing}, {args.lines} lines, {size} bytes; DOSBox core=normal cputype=386"
          f" cycles=fixed {args.cycles}; {args.rounds} rounds, emulated time")
    print(f"clock and shell between two readings: {empty * ms:.3f} ms, subtracted")
    f = show("FOLIAN", folian)
    b = show("FLOOR", floor)
    print(f"ratio FOLIAN/FLOOR {f / b:.3f} (records: FOLIAN {records}, FLOOR {floor_size // RECORD};"
          " FOLIAN.OUT is byte for byte the host folian's)")


if __name__ == "__main__":
    main()
