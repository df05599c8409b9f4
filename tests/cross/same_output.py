#!/usr/bin/env python3
"""folian built for another machine against the host's build of the same
tree: the same standard output, console text and exit status, byte for
byte, on a generated list and on random inputs.

    same_output.py --expected HOST_FOLIAN --gen-list HOST_GEN_LIST --work DIR
                   [--count N] [--seed S] [--jobs J] -- COMMAND...

COMMAND starts the other build, e.g. `qemu-s390x -L /usr/s390x-linux-gnu
build-cross/s390x-linux-gnu/folian`. The inputs, written into DIR/inputs:
the generated list; N inputs of random bytes; N lists of `NAME.EXT
description` lines with CR, LF, Ctrl-Z, zero bytes, bytes 80h to FFh and
lines past 255 bytes; and a name that isn't there. Each is run untagged
and with a tag. The same seed gives the same inputs.

The host build must give records for every list (status 0, and at least
a record a line for the generated one) and the usage message for the
missing name, so that two programs that both fail can't pass. Every
difference is counted; the first few are shown, and their inputs stay in
DIR/inputs. The exit status is 1 when anything differs, else 0.
"""

import argparse
import concurrent.futures
import os
import pathlib
import random
import shutil
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "conversion"))
import record_layout  # tests/conversion/record_layout.py: the layout of a record, from src

RECORD = record_layout.SIZE
GEN_LINES = 20000
SHOWN = 5
TIMEOUT = 60  # seconds a run may take under the emulator
TAGS = [b"/NEW", b"/x", b"/", b"/abcd", b"/\xe9a", b"/ b"]

LETTERS = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
HIGH = bytes(range(0x80, 0x100))
# Bytes the reader and the case mapping treat apart, dealt into the lines.
ODD = b"\0\t\n\r\x1a@[`{\x7f" + HIGH[:8] + HIGH[-8:]
LINE_ENDS = [b"\r\n"] * 8 + [b"\n", b"\r", b"\r\n\n", b"\r\r\n", b"\n\r", b"\r\n\n\n"]


def some_bytes(rng, alphabet, count):
    return bytes(rng.choice(alphabet) for _ in range(count))


def random_bytes(rng):
    """Any bytes; mostly without Ctrl-Z, which ends the input early."""
    roll = rng.random()
    size = rng.randrange(64) if roll < 0.1 else rng.randrange(64, 2500) if roll < 0.85 else rng.randrange(2500, 7000)
    data = rng.randbytes(size)
    if rng.random() < 0.7:
        data = data.replace(b"\x1a", b"\x1b")
    return data


def field(rng, longest):
    """Letters in both cases, now and then an odd byte or a high one."""
    out = bytearray()
    for _ in range(rng.randrange(longest + 1)):
        roll = rng.random()
        out.append(rng.choice(ODD) if roll < 0.03 else rng.choice(HIGH) if roll < 0.08 else rng.choice(LETTERS))
    return bytes(out)


def description(rng):
    roll = rng.random()
    size = 0 if roll < 0.1 else rng.randrange(1, 70) if roll < 0.85 else rng.randrange(70, 450)
    words = []
    while sum(len(w) + 1 for w in words) < size:
        words.append(field(rng, 12) if rng.random() < 0.9 else b"")
    return b" ".join(words)


def random_line(rng):
    line = rng.choice([b"", b"", b"", b"", b" ", b"\t", b"  "])
    line += field(rng, 12)
    if rng.random() < 0.8:
        line += b"." + field(rng, 5)
    if rng.random() < 0.05:
        line += b"." + field(rng, 3)
    line += rng.choice([b" "] * 6 + [b"", b"  ", b"\t", b" \t "])
    return line + description(rng) + rng.choice(LINE_ENDS)


def random_list(rng):
    """NAME.EXT description lines; now and then a Ctrl-Z, text behind it,
    or a last line without a line end."""
    count = rng.randrange(1, 60) if rng.random() < 0.85 else rng.randrange(100, 300)
    data = b"".join(random_line(rng) for _ in range(count))
    if rng.random() < 0.2:
        at = rng.randrange(len(data) + 1)
        data = data[:at] + b"\x1a" + data[at:]
    if rng.random() < 0.2:
        data = data.rstrip(b"\r\n")
    return data


def cases(args, inputs):
    """(what, arguments) for each run: the inputs written, each untagged
    and with a tag; the generated list first."""
    rng = random.Random(args.seed)
    made = subprocess.run([args.gen_list, str(GEN_LINES), str(inputs / "GEN.TXT")], capture_output=True)
    if made.returncode != 0:
        sys.exit(f"same_output: {args.gen_list} failed: {made.stderr.decode(errors='replace')}")
    names = [("the generated list", b"GEN.TXT")]
    for i in range(args.count):
        for what, make, name in (("random bytes", random_bytes, f"R{i:04}.TXT"),
                                 ("random lines", random_list, f"L{i:04}.TXT")):
            (inputs / name).write_bytes(make(rng))
            names.append((what, name.encode()))
    found = []
    for what, name in names:
        found.append((what, [name]))
        found.append((what + ", tagged", [name, rng.choice(TAGS)]))
    found.append(("a missing name", [b"MISSING.TXT"]))
    return found


def run(command, arguments, folder):
    """Exit status, standard output and standard error; a run that doesn't
    end in time gives the status "no end"."""
    try:
        done = subprocess.run(command + arguments, cwd=folder, capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired as late:
        return "no end", late.stdout or b"", late.stderr or b""
    return done.returncode, done.stdout, done.stderr


def parting(expected, actual):
    """Where two outputs part, with the record around it from each."""
    at = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b), min(len(expected), len(actual)))
    start = at // RECORD * RECORD
    return (f"{len(expected)} bytes expected, {len(actual)} got; they part at byte {at} (record {at // RECORD})\n"
            f"      expected {expected[start:start + RECORD]!r}\n      got      {actual[start:start + RECORD]!r}")


def differences(expected, actual):
    found = []
    if expected[0] != actual[0]:
        found.append(f"  exit status: {expected[0]} expected, {actual[0]} got")
    for stream, index in (("standard output", 1), ("the console (standard error)", 2)):
        if expected[index] != actual[index]:
            found.append(f"  {stream}: " + parting(expected[index], actual[index]))
    return found


def unsound_host(what, arguments, expected):
    """Why the host build's outcome can't be the yardstick, if it can't."""
    if what == "a missing name":
        return None if expected[0] == 1 and expected[1] == b"" and b"Usage" in expected[2] else "no usage message"
    if expected[0] != 0 or expected[2] != b"":
        return f"status {expected[0]}, console {expected[2][:80]!r}"
    if len(expected[1]) % RECORD != 0:
        return f"{len(expected[1])} bytes, not whole records"
    if arguments[0] == b"GEN.TXT" and len(expected[1]) < GEN_LINES * RECORD:
        return f"{len(expected[1]) // RECORD} records for {GEN_LINES} lines"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--expected", required=True, help="the host build's folian")
    parser.add_argument("--gen-list", required=True, help="the host build's gen_list")
    parser.add_argument("--work", required=True, type=pathlib.Path, help="a folder for the inputs")
    parser.add_argument("--count", type=int, default=400, help="random inputs of each kind")
    parser.add_argument("--seed", type=int, default=15)
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("command", nargs="+", help="starts the build to check")
    args = parser.parse_args()
    # The programs run in the inputs' folder.
    args.expected = os.path.abspath(args.expected)
    args.gen_list = os.path.abspath(args.gen_list)
    args.command = [os.path.abspath(word) if "/" in word and os.path.exists(word) else word for word in args.command]

    inputs = args.work / "inputs"
    shutil.rmtree(inputs, ignore_errors=True)
    inputs.mkdir(parents=True)
    planned = cases(args, inputs)

    def compare(case):
        what, arguments = case
        expected = run([args.expected], arguments, inputs)
        unsound = unsound_host(what, arguments, expected)
        if unsound:
            return [f"  the host build itself: {unsound}"]
        return differences(expected, run(args.command, arguments, inputs))

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        outcomes = list(pool.map(compare, planned))
    failed = [(case, found) for case, found in zip(planned, outcomes) if found]
    for (what, arguments), found in failed[:SHOWN]:
        shown = " ".join(a.decode("latin-1") for a in arguments)
        print(f"{what}: folian {shown} (in {inputs})")
        print("\n".join(found))
    print(f"same_output: {len(planned)} runs, {len(failed)} differ"
          f" ({args.count} inputs of each kind, seed {args.seed}): {' '.join(args.command)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
