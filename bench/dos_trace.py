#!/usr/bin/python3
"""Counts the instructions FOLIAN.COM runs for each record, by part, with
no DOSBox: its code runs under the unicorn emulator (Debian's
python3-unicorn, for the system's /usr/bin/python3) in 16-bit real mode,
and the few DOS calls it makes (open, read, write, close, exit; int 10h's
cursor read) are answered here. A run on the list less a run on an empty
list, over the records, is what a record costs; each address is given to
a part by the ELF file's line information (build it with CXXFLAGS=-g:
the image comes out the same), innermost line first: the reader (src/io),
steps C1 to C7 by their line in convert_line, the record write, the loop.
Addresses without a line go with the one before. The records must be
byte for byte the host folian's.

  dos_trace.py FOLIAN.COM.elf FOLIAN.COM LIST HOST_OUTPUT"""
import pathlib
import re
import subprocess
import sys
from collections import defaultdict

from unicorn import UC_ARCH_X86, UC_HOOK_CODE, UC_HOOK_INTR, UC_MODE_16, Uc
from unicorn.x86_const import (UC_X86_REG_AX, UC_X86_REG_BX, UC_X86_REG_CS, UC_X86_REG_CX, UC_X86_REG_DS,
                               UC_X86_REG_DX, UC_X86_REG_EFLAGS, UC_X86_REG_ES, UC_X86_REG_ESP, UC_X86_REG_SS)

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "conversion"))
import record_layout  # noqa: E402  tests/conversion/record_layout.py: the layout of a record, from src

RECORD = record_layout.SIZE
SEGMENT = 0x1000
BASE = SEGMENT * 16


def run(image, data):
    """Counts per offset in the segment, and the bytes written."""
    mu = Uc(UC_ARCH_X86, UC_MODE_16)
    mu.mem_map(0, 0x110000)
    mu.mem_write(BASE, b"\xAA" * 0x10000)  # DOS leaves memory as it was
    mu.mem_write(BASE + 0x100, image)
    tail = b" list.bbs"
    mu.mem_write(BASE + 0x80, bytes([len(tail)]) + tail + b"\r")
    mu.mem_write(BASE, b"\xCD\x20")
    mu.mem_write(0x410, b"\x20\x00")  # colour, 80 x 25, mode 3
    mu.mem_write(0x449, b"\x03")
    mu.mem_write(0x44A, b"\x50\x00")
    mu.mem_write(0x484, b"\x18")
    for reg in (UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS):
        mu.reg_write(reg, SEGMENT)
    mu.reg_write(UC_X86_REG_ESP, 0xFFFE)
    counts = defaultdict(int)
    out = bytearray()
    state = {"at": 0}

    def code(uc, address, size, user):
        counts[address - BASE] += 1

    def answer(uc, value, failed=False):
        uc.reg_write(UC_X86_REG_AX, value)
        flags = uc.reg_read(UC_X86_REG_EFLAGS)
        uc.reg_write(UC_X86_REG_EFLAGS, flags | 1 if failed else flags & ~1)

    def interrupt(uc, number, user):
        ah = uc.reg_read(UC_X86_REG_AX) >> 8
        cx = uc.reg_read(UC_X86_REG_CX)
        dx = uc.reg_read(UC_X86_REG_DX)
        if number == 0x10:
            if ah == 3:
                uc.reg_write(UC_X86_REG_DX, 0)
        elif number != 0x21 or ah == 0x4C:
            uc.emu_stop()
        elif ah == 0x3D:
            answer(uc, 5)
        elif ah == 0x3F:
            chunk = data[state["at"]:state["at"] + cx]
            state["at"] += len(chunk)
            uc.mem_write(BASE + dx, chunk)
            answer(uc, len(chunk))
        elif ah == 0x40:
            out.extend(uc.mem_read(BASE + dx, cx))
            answer(uc, cx)
        elif ah == 0x3E:
            answer(uc, 0)
        else:
            sys.exit(f"dos_trace: int 21h function {ah:02X}h is not answered here")

    mu.hook_add(UC_HOOK_CODE, code)
    mu.hook_add(UC_HOOK_INTR, interrupt)
    mu.emu_start(0x100, 0)
    return counts, bytes(out)


# The steps of convert_line by the statement each begins with, in order:
# each step runs to the line before the next, the last to the function's end.
STEP_STARTS = (("C1", "dotPos = text_find"), ("C2", "spacePos = text_find"), ("C3", "descField ="),
               ("C4", "if (dotPos > 0)"), ("C5", "nameField = text_concat(text_lower"),
               ("C6", "extField = text_concat(text_lower"), ("C7", "recordText ="))


def steps(text):
    """convert_line's steps by line number in conversion.hpp, read from it,
    so that an edit above or in it moves them along."""
    lines = text.splitlines()
    at = next(i for i, line in enumerate(lines) if "void convert_line()" in line)
    starts = []
    for name, statement in STEP_STARTS:
        at = next(i for i in range(at, len(lines)) if lines[i].strip().startswith(statement))
        starts.append((name, at))
    end = next(i for i in range(at, len(lines)) if lines[i] == "}")
    found = {}
    for (name, first), (_, following) in zip(starts, starts[1:] + [("", end)]):
        found.update({number + 1: name for number in range(first, following)})
    return found


STEPS = steps(record_layout.HEADER.read_text(encoding="utf-8"))


def line_of(place):
    found = re.search(r":(\d+)", place)
    return int(found.group(1)) if found else 0


def part(frames):
    """frames: (function, file:line), innermost first. None when unknown."""
    if not frames or line_of(frames[0][1]) == 0:
        return None
    for function, place in frames:
        if function.startswith("convert_line"):
            return STEPS.get(line_of(place), "convert_line, its own lines") if "conversion.hpp" in place else \
                "convert_line, its own lines"
    for function, place in frames:
        if "/io/" in place or function.startswith("read_line"):
            return "reader"
    for function, place in frames:
        if "record_write" in place or function.startswith("write_record"):
            return "record write"
    for function, _ in frames:
        if function.startswith("run_conversion"):
            return "loop"
    return "other"


def main():
    elf, com, listing, reference = sys.argv[1:5]
    image = open(com, "rb").read()
    data = open(listing, "rb").read()
    counts, out = run(image, data)
    empty, _ = run(image, b"")
    if out != open(reference, "rb").read():
        sys.exit("dos_trace: FAILED: the records differ from the host folian's")
    records = len(out) // RECORD
    addresses = sorted(set(counts) | set(empty))
    lines = subprocess.run(["addr2line", "-e", elf, "-i", "-f", "-C", "-a"], capture_output=True, text=True,
                           check=True, input="".join(f"{a:#x}\n" for a in addresses)).stdout.splitlines()
    frames = defaultdict(list)
    at = None
    i = 0
    while i < len(lines):
        if lines[i].startswith("0x"):
            at = int(lines[i], 16)
            i += 1
        else:
            frames[at].append((lines[i], lines[i + 1]))
            i += 2
    parts = defaultdict(int)
    last = "start-up"
    for a in addresses:
        last = part(frames[a]) or last
        parts[last] += counts.get(a, 0) - empty.get(a, 0)
    print(f"{records} records; instructions a record, less an empty list's run")
    order = ["reader", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "convert_line, its own lines", "record write", "loop"]
    for name in order + sorted(set(parts) - set(order)):
        if parts.get(name):
            print(f"  {name:<30} {parts[name] / records:8.1f}")
    print(f"  {'in all':<30} {sum(parts.values()) / records:8.1f}")


if __name__ == "__main__":
    main()
