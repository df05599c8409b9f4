#!/usr/bin/env python3
"""Reads the manuals against the program: what they show is what it does.

    check_manuals.py examples -- PROGRAM [WORD...]
    check_manuals.py man [--width COLUMNS]

The manuals are README.md, doc/folian.1 (the manual page), and the texts
of the Windows and DOS archives, doc/windows/README.txt.in and
doc/dos/FOLIAN.TXT.in, read with the version that CMakeLists.txt sets in
place of their @PROJECT_VERSION@, as the build fills it in.

examples runs the program (its words: an emulator before it, say) as the
manuals show it:
- The lines that don't fit the form: each manual shows a line in quotes
  (LF and TAB outside them stand for a line feed and a tab) and below it
  its record without the trailing blanks. Each such line, alone in a
  list and ended by CR LF, must give that one record, with status 0; and every manual must
  show the same lines, comment lines with and without a dot among them.
- The usage message: each manual shows it below the command that gives
  it; those lines must be what the program writes to standard error when
  it is given no name, with status 1 and nothing on standard output.
- README.md's shell sessions (its first example, a path on the command
  line, a byte-order mark, an empty list: each code block that begins
  with a `$ ` line and runs folian, but the usage message's) are run in
  bash, each in a folder of its own that holds a copy of examples/, with
  the program as `folian`: each command's output must be what the README
  shows (the records without their trailing blanks, as it says).
- README.md's commands that give an LF list its CRs (`sed ...` that
  writes a CR and `unix2dos ...`, in a `$ ` line or a code span) are run in bash on a
  list of LF and CR LF lines: the file they write (behind `>`, behind
  unix2dos's `-n` and its input, else the input itself, converted in
  place) must hold every line ended by CR LF, the input left as it was
  when another file is written, and the program must give a record for
  each line of it. Without unix2dos its commands are left out, saying so.

man lays out the manual page with groff as `man` does at COLUMNS (default
80) and fails on any line that ends in a hyphen (a word hyphenated, or a
name such as MS-DOS broken at its hyphen) and on any bold or italic text
(the names, commands and files) broken across two lines. Without groff it
says so and exits with status 77, which CTest counts as skipped. It also
runs README.md's `man ./...` commands in the tree's top folder, as a reader
of the unpacked source does: each must show the page, its NAME line
first (without man-db's man it says so and leaves them out). The page's
title line must name the version and the month of its CHANGELOG.md
entry, which must be the newest.

Every fault is listed; the exit status is 1 when there is any, else 0.
"""

import argparse
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "conversion"))
sys.path.insert(0, str(ROOT / "packaging"))
import record_layout  # noqa: E402  (tests/conversion/record_layout.py: the layout of a record, from src)
from version import project_version  # noqa: E402  (the version CMakeLists.txt sets)

MANUALS = ("README.md", "doc/folian.1", "doc/windows/README.txt.in", "doc/dos/FOLIAN.TXT.in")
# The commands that give the usage message, as each manual shows them.
USAGE_PROMPTS = {
    "README.md": "$ folian",
    "doc/folian.1": "$ folian",
    "doc/windows/README.txt.in": "C:\\BBS>folian",
    "doc/dos/FOLIAN.TXT.in": "C:\\>FOLIAN",
}
# Lines every manual must show among those that don't fit the form.
MUST_SHOW = ("; Utilities", "; Utilities v1.0", "| continued: needs DOS 3.0", "         with sound")
SKIPPED = 77

SHOWN_LINE = re.compile(r'^(\s*)((?:"[^"]*"|LF|TAB|\(an empty line\))(?:\s+(?:"[^"]*"|LF|TAB|\(an empty line\)))*)\s*$')
TOKEN = re.compile(r'"([^"]*)"|(LF)|(TAB)|(\(an empty line\))')
SHOWN_RECORD = re.compile(r'^(\s*)"([^"]*)"\s*$')


def manual_text(manual):
    """A manual's text, its version filled in where the build fills it in."""
    text = (ROOT / manual).read_text(encoding="utf-8")
    return text.replace("@PROJECT_VERSION@", project_version()) if manual.endswith(".in") else text


def run(program, arguments, folder, list_bytes=None, name="LIST.BBS"):
    if list_bytes is not None:
        (folder / name).write_bytes(list_bytes)
    return subprocess.run(program + arguments, cwd=folder, capture_output=True, check=False)


def shown_pairs(text):
    """The (line, record) pairs a manual shows: a line of quoted pieces, LF
    and TAB, and below it, further in, one quoted record."""
    lines = text.splitlines()
    pairs = []
    for first, second in zip(lines, lines[1:]):
        shown, record = SHOWN_LINE.match(first), SHOWN_RECORD.match(second)
        if not shown or not record or len(record.group(1)) <= len(shown.group(1)):
            continue
        data = b""
        for quoted, lf, tab, _ in TOKEN.findall(shown.group(2)):
            data += b"\n" if lf else b"\t" if tab else quoted.encode("latin-1")
        pairs.append((shown.group(2), data, record.group(2)))
    return pairs


def block_after(lines, prompt):
    """The lines below the first one that is the prompt, less its indent."""
    for number, line in enumerate(lines):
        if line.strip() == prompt:
            indent = line[: len(line) - len(line.lstrip())]
            return [below[len(indent) :] if below.startswith(indent) else below for below in lines[number + 1 :]]
    return None


def check_pairs(program, folder, faults):
    seen = {}
    given = {}  # each line is run once (the manuals show the same lines): under Wine a run takes seconds
    for manual in MANUALS:
        pairs = shown_pairs(manual_text(manual))
        seen[manual] = [shown for shown, _, _ in pairs]
        for shown, data, record in pairs:
            if data not in given:
                given[data] = run(program, ["list.bbs"], folder, data + b"\r\n")  # a line of a list, as DOS ends it
            result = given[data]
            expected = record_layout.shown(record.encode("latin-1"))
            if (result.returncode, result.stdout, result.stderr) != (0, expected, b""):
                faults.append(f"{manual}: {shown} gives {result.stdout!r} with status {result.returncode},"
                              f" not the record shown, {record!r}")
        lines = {data.decode("latin-1") for _, data, _ in pairs}
        for must in MUST_SHOW:
            if must not in lines:
                faults.append(f"{manual}: the line {must!r} is not among the lines that don't fit the form")
    first = seen[MANUALS[0]]
    for manual in MANUALS[1:]:
        if seen[manual] != first:
            faults.append(f"{manual} shows other lines that don't fit the form than {MANUALS[0]}:"
                          f" {sorted(set(seen[manual]) ^ set(first))}")


def roff_text(line):
    """A line of a no-fill block of the manual page, as it shows."""
    return line.replace("\\-", "-").replace("\\e", "\\").replace("\\(aq", "'")


def check_usage(program, folder, faults):
    result = run(program, [], folder)
    text = result.stderr.decode("latin-1")
    # Windows ends the console's lines in CR LF, Linux in LF: the lines are
    # the same, each ended the one way.
    message = text.split("\r\n" if text.endswith("\r\n") else "\n")
    if message[-1] == "":
        message.pop()
    if result.returncode != 1 or result.stdout or len(message) != 3 or message[0] != "":
        faults.append(f"folian with no name: status {result.returncode}, {result.stdout!r} on standard output and"
                      f" {result.stderr!r} on standard error, not the usage message's three lines")
    for manual, prompt in USAGE_PROMPTS.items():
        lines = manual_text(manual).splitlines()
        if manual.endswith(".1"):
            lines = [roff_text(line) for line in lines]
        shown = block_after(lines, prompt)
        if shown is None:
            faults.append(f"{manual}: no {prompt!r} showing the usage message")
            continue
        # Below the message: the block's end, or the next command.
        below = (shown[len(message) : len(message) + 1] or [""])[0]
        ends = below in ("", ".fi") or below.startswith(("$ ", "C:\\"))
        if shown[: len(message)] != message or not ends:
            faults.append(f"{manual}: below {prompt!r} it shows {shown[: len(message) + 1]},"
                          f" not the usage message's lines {message} and then no more")
        if manual in ("README.md", "doc/folian.1") and shown[len(message) : len(message) + 2] != ["$ echo $?", "1"]:
            faults.append(f"{manual}: the usage message's status is not shown as 1 below it")


def readme_sessions():
    """README.md's shell sessions, each a code block that begins with a `$ `
    line and runs folian: [(command, shown output lines), ...] in order.
    The usage message's block is checked by check_usage: its output is
    standard error's."""
    lines = (ROOT / "README.md").read_text(encoding="utf-8").splitlines()
    sessions = []
    steps = None
    for line in lines + [""]:
        text = line[4:] if line.startswith("    ") else None
        if text is None:
            if steps and any("folian" in command for command, _ in steps) and steps[0][0] != "folian":
                sessions.append(steps)
            steps = None
        elif steps is None:
            steps = [[text[2:], []]] if text.startswith("$ ") else []
        elif text.startswith("$ "):
            steps.append([text[2:], []])
        elif text.startswith(">   ") and steps and not steps[-1][1]:
            steps[-1][0] += "\n" + text[2:]
        elif steps:
            steps[-1][1].append(text)
    return sessions


def check_readme_session(program, folder, faults):
    """Each of README.md's sessions, run in bash in a folder of its own that
    holds a copy of examples/, with the program as `folian`: each command's
    standard output must be what the README shows below it, with status 0
    and nothing on standard error, but where the command shows its own
    status (`echo $?`)."""
    bin_dir = folder / "bin"
    bin_dir.mkdir()
    wrapper = bin_dir / "folian"
    words = " ".join("'" + word.replace("'", "'\\''") + "'" for word in program)
    wrapper.write_text(f'#!/bin/sh\nexec {words} "$@"\n')
    wrapper.chmod(0o755)
    env = dict(os.environ, PATH=f"{bin_dir}{os.pathsep}{os.environ['PATH']}", LC_ALL="C")
    sessions = readme_sessions()
    if not sessions or not any("folian files.bbs" in command for command, _ in sessions[0]):
        faults.append("README.md: its first example does not run folian files.bbs")
    for number, steps in enumerate(sessions):
        work = folder / f"session{number}"
        shutil.copytree(ROOT / "examples", work / "examples")
        for command, shown in steps:
            result = subprocess.run(["bash", "-c", command], cwd=work, env=env, capture_output=True, check=False)
            given = [line.rstrip() for line in result.stdout.decode("latin-1").splitlines()]
            quiet = result.returncode == 0 and not result.stderr
            if not (quiet or "echo $?" in command) or given != [line.rstrip() for line in shown]:
                faults.append(f"README.md's example: {command!r} gives {given} (status {result.returncode},"
                              f" {result.stderr!r}), not {shown}")


# README.md's commands that give an LF list its CRs.
CONVERSION = re.compile(r"(?:^ *\$ |`)((?:sed|unix2dos) [^`\n]*)", re.M)
LF_LIST = (b"ONE.TXT first\n", b"TWO.TXT second, already DOS\r\n", b"THREE.TXT third\n")


def conversion_files(words):
    """(input, the file written) of a conversion command; None when it
    names no file."""
    if ">" in words:
        at = words.index(">")
        return (words[at - 1], words[at + 1]) if 2 <= at < len(words) - 1 else None
    if words[0] == "unix2dos" and "-n" in words:
        at = words.index("-n")
        return (words[at + 1], words[at + 2]) if at + 2 < len(words) else None
    return (words[-1], words[-1]) if len(words) > 1 and not words[-1].startswith("-") else None


def check_conversions(program, folder, faults):
    found = CONVERSION.findall((ROOT / "README.md").read_text(encoding="utf-8"))
    commands = [command for command in found if command.startswith("unix2dos") or "\\r" in command]
    if not commands:
        faults.append("README.md: no command that gives an LF list its CRs")
    dos_list = b"".join(line.rstrip(b"\r\n") + b"\r\n" for line in LF_LIST)
    for number, command in enumerate(commands):
        words = shlex.split(command)
        if words[0] == "unix2dos" and shutil.which("unix2dos") is None:
            print(f"no unix2dos (Debian: dos2unix): README.md's {command!r} not run")
            continue
        files = conversion_files(words)
        if files is None:
            faults.append(f"README.md: {command!r} names no file to convert")
            continue
        source, written = files
        work = folder / str(number)
        work.mkdir()
        (work / source).write_bytes(b"".join(LF_LIST))
        result = subprocess.run(["bash", "-c", command], cwd=work, capture_output=True, check=False)
        got = (work / written).read_bytes() if (work / written).exists() else None
        kept = (work / source).read_bytes() if (work / source).exists() else None
        if result.returncode != 0 or got != dos_list or (source != written and kept != b"".join(LF_LIST)):
            faults.append(f"README.md: {command!r} on {b''.join(LF_LIST)!r} (status {result.returncode},"
                          f" {result.stderr!r}) writes {got!r} into {written}, leaving {kept!r} in {source},"
                          f" not {dos_list!r}")
            continue
        listed = run(program, [written], work)
        if listed.returncode != 0 or len(listed.stdout) != len(LF_LIST) * record_layout.SIZE:
            faults.append(f"README.md: after {command!r}, folian {written} gives {listed.stdout!r}"
                          f" (status {listed.returncode}), not {len(LF_LIST)} records")


def examples(program):
    faults = []
    with tempfile.TemporaryDirectory(prefix="folian-manuals.") as temp:
        folder = pathlib.Path(temp)
        for number, check in enumerate((check_pairs, check_usage, check_readme_session, check_conversions)):
            place = folder / str(number)
            place.mkdir()
            check(program, place, faults)
    return faults


# ---- The manual page's layout ------------------------------------------------

STYLED = re.compile(r"(.)\x08(.)")


def styles(line):
    """The visible characters of a line that grotty overstrikes (-c), each
    with its style: B bold, I italic (underlined), or a blank."""
    shown = []
    at = 0
    while at < len(line):
        found = STYLED.match(line, at)
        if found:
            shown.append((found.group(2), "I" if found.group(1) == "_" else "B"))
            at = found.end()
        else:
            shown.append((line[at], " "))
            at += 1
    return shown


def man_faults(page, width):
    """The faults of the page laid out in width columns, as man does."""
    groff = shutil.which("groff")
    if groff is None:
        return None
    # man-db lays out a page of width columns with a line length 2 less.
    result = subprocess.run(
        [groff, "-man", "-Tutf8", f"-rLL={width - 2}n", f"-rLT={width - 2}n", "-P-c", "-ww", str(page)],
        capture_output=True, check=False,
    )
    if result.returncode != 0 or result.stderr:
        return [f"groff on {page.name}: status {result.returncode}: {result.stderr.decode(errors='replace')}"]
    lines = [styles(line) for line in result.stdout.decode("utf-8").splitlines()]
    faults = []
    for number, line in enumerate(lines, 1):
        text = "".join(char for char, _ in line).rstrip()
        if len(text) > width:
            faults.append(f"{page.name} at {width} columns, line {number}: {len(text)} columns: {text.strip()}")
        if text.endswith(("-", "\u2010", "\u00ad")):
            faults.append(f"{page.name} at {width} columns, line {number} ends in a hyphen: {text.strip()}")
    for number, (line, below) in enumerate(zip(lines, lines[1:]), 1):
        visible = [(char, style) for char, style in line if char != " "]
        after = [(char, style) for char, style in below if char != " "]
        heading = all(style != " " for _, style in visible)
        if not visible or not after or heading:
            continue
        if visible[-1][1] != " " and visible[-1][1] == after[0][1]:
            text = "".join(char for char, _ in line).strip()
            faults.append(f"{page.name} at {width} columns, line {number}: a name broken across lines:"
                          f" ...{text[-30:]} / {''.join(char for char, _ in below).strip()[:30]}...")
    return faults


def man_command_faults(page):
    """README.md's `man ./...` commands, run in the top folder: each shows
    the page, whose NAME line is the first of its text."""
    commands = sorted(set(re.findall(r"`(man \./[^`]+)`", (ROOT / "README.md").read_text(encoding="utf-8"))))
    if not commands:
        return ["README.md gives no `man ./doc/folian.1`, which shows the manual page before it is installed"]
    man = shutil.which("man")
    if man is None:
        print(f"no man (Debian: man-db): README.md's {commands} not run")
        return []
    lines = page.read_text(encoding="utf-8").splitlines()
    name = roff_text(lines[lines.index(".SH NAME") + 1])
    env = dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH="80", LC_ALL="C")
    faults = []
    for command in commands:
        result = subprocess.run([man] + command.split()[1:], cwd=ROOT, env=env, capture_output=True, check=False)
        shown = [line.strip() for line in result.stdout.decode("utf-8", errors="replace").splitlines() if line.strip()]
        if result.returncode != 0 or shown[2:3] != [name]:
            faults.append(f"README.md's `{command}`: status {result.returncode}, showing {shown[:3]}"
                          f" ({result.stderr!r}), not the page with {name!r}")
    return faults


def title_faults(page):
    """The manual page's title line names this version and the month of its
    CHANGELOG.md entry, the newest, which is this version's."""
    import debian_docs  # packaging/debian_docs.py: CHANGELOG.md's entries

    version = project_version()
    newest, date, _ = debian_docs.read_entries((ROOT / "CHANGELOG.md").read_text(encoding="utf-8"))[0]
    title = next(line for line in page.read_text(encoding="utf-8").splitlines() if line.startswith(".TH "))
    month = f"{MONTHS[date.month - 1]} {date.year}"
    wanted = f'.TH FOLIAN 1 "{month}" "folian {version}" "User Commands"'
    faults = []
    if newest != version:
        faults.append(f"CHANGELOG.md: the newest entry is {newest}, not {version}, the version CMakeLists.txt sets")
    if title != wanted:
        faults.append(f"{page.name}: the title line is {title!r}, not {wanted!r} (the version and the month of"
                      f" its CHANGELOG.md entry)")
    return faults


MONTHS = ("January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
          "November", "December")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="what", required=True)
    ran = sub.add_parser("examples", help="run the manuals' examples")
    ran.add_argument("program", nargs="+", help="the program, and the words before it")
    laid = sub.add_parser("man", help="the manual page's layout")
    laid.add_argument("--width", type=int, default=80)
    args = parser.parse_args()
    if args.what == "examples":
        # The tests run in folders of their own: a program named by a relative path is found first.
        program = [str(pathlib.Path(word).resolve()) if os.sep in word and os.path.exists(word) else word
                   for word in args.program]
        faults = examples(program)
        done = "the manuals' examples are what the program does"
    else:
        faults = man_faults(ROOT / "doc" / "folian.1", args.width)
        if faults is None:
            print("skipped: no groff to lay out the manual page with (Debian: groff-base)")
            return SKIPPED
        faults += man_command_faults(ROOT / "doc" / "folian.1") + title_faults(ROOT / "doc" / "folian.1")
        done = (f"doc/folian.1 at {args.width} columns: no hyphenated word, no name broken across lines;"
                " README.md's man commands show it; its title names the version and its month")
    for fault in faults:
        print(f"FAIL {fault}")
    if faults:
        return 1
    print(done)
    return 0


if __name__ == "__main__":
    sys.exit(main())
