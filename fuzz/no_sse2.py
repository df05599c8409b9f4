#!/usr/bin/env python3
"""Checks that programs hold no SSE2 instruction, as objdump disassembles them.

    no_sse2.py [--objdump OBJDUMP] PROGRAM... [--sse2 PROGRAM...]

Each PROGRAM must hold no instruction of SSE2 or later: none that works on
an xmm register but those of SSE, which x86-64 always has, and none of
SSE2's others (movnti, clflush, lfence, mfence). Each program after --sse2
must hold some, so that the check is seen to find them: the same code built
with SSE2. The instructions found are listed by function; the exit status
is 1 when a program is not as it must be, else 0.
"""

import argparse
import re
import subprocess
import sys

# SSE's own instructions on xmm registers (AT&T names, with their operand
# size suffixes and the comparison predicates' aliases).
SSE = re.compile(
    r"^(mov(aps|ups|ss|lps|hps|lhps|hlps|msk ps|ntps)|(add|sub|mul|div|rcp|sqrt|rsqrt|max|min)(ps|ss)"
    r"|andn?ps|orps|xorps|cmp[a-z]*(ps|ss)|u?comiss|shufps|unpck[hl]ps|cvt(si2ss[lq]?|t?ss2si[lq]?|pi2ps|t?ps2pi)"
    r"|ldmxcsr|stmxcsr)$".replace(" ", "")
)
SSE2_WITHOUT_XMM = {"movnti", "movntil", "movntiq", "clflush", "lfence", "mfence"}
FUNCTION = re.compile(r"^[0-9a-f]+ <(.*)>:$")
INSTRUCTION = re.compile(r"^\s+[0-9a-f]+:\s+(\S+)\s*(.*)$")


def sse2_instructions(objdump, program):
    """The SSE2 instructions of program, as (function, instruction) pairs, and the count of all."""
    listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", program], capture_output=True, text=True,
                             check=True).stdout
    function, found, count = "?", [], 0
    for line in listing.splitlines():
        named = FUNCTION.match(line)
        if named:
            function = named.group(1)
            continue
        instruction = INSTRUCTION.match(line)
        if not instruction:
            continue
        count += 1
        mnemonic, operands = instruction.groups()
        if ("%xmm" in operands and not SSE.match(mnemonic)) or mnemonic in SSE2_WITHOUT_XMM:
            found.append((function, f"{mnemonic} {operands}".strip()))
    return found, count


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", default="objdump")
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--sse2", nargs="+", default=[], help="programs that must hold SSE2 instructions")
    args = parser.parse_args()
    faults = 0
    for program in args.programs:
        found, count = sse2_instructions(args.objdump, program)
        if count == 0:
            print(f"FAIL {program}: objdump shows no instruction")
            faults += 1
        elif found:
            faults += 1
            print(f"FAIL {program}: {len(found)} SSE2 instructions, such as:")
            for function, text in found[:20]:
                print(f"    {function}: {text}")
        else:
            print(f"ok   {program}: {count} instructions, none of SSE2")
    for program in args.sse2:
        found, count = sse2_instructions(args.objdump, program)
        if not found:
            print(f"FAIL {program}: no SSE2 instruction found in {count}, in a build with SSE2")
            faults += 1
        else:
            print(f"ok   {program}: {len(found)} SSE2 instructions, such as {found[0][1]} in {found[0][0]}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
