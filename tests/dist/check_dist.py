#!/usr/bin/env python3
"""Checks the BBS archive of the DOS program (its name from the version,
as packaging/bbs_name.py gives it) against the rules of its kind.

    check_dist.py ZIP COM [--version X.Y.Z] [--license LICENSE]

ZIP is the archive (in build-dos/, named as packaging/bbs_name.py names
it), COM the program it must hold (build-dos/FOLIAN.COM). The version defaults to the one that
CMakeLists.txt's project() sets, the license to the tree's LICENSE.

The archive must be named with the 8.3 name of the version that
packaging/bbs_name.py gives, and hold exactly FOLIAN.COM, FOLIAN.TXT and
FILE_ID.DIZ, no folders, each entry intact. FOLIAN.COM must be the built
program byte for byte. FOLIAN.TXT, the manual, must be printable ASCII in
lines of at most 80 columns, every one ended by CR LF, name the archive
and carry the license's words.
FILE_ID.DIZ must be printable ASCII,
CR LF, at most 10 lines of at most 45 characters, and name the program and
its version on its first line. Every fault is listed; the exit status is 1
when there is any, else 0.
"""

import argparse
import pathlib
import re
import sys
import zipfile
import zlib

MEMBERS = ("FOLIAN.COM", "FOLIAN.TXT", "FILE_ID.DIZ")
MANUAL_COLUMNS = 80
DIZ_LINES = 10
DIZ_COLUMNS = 45
COM_MOST = 16384

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "packaging"))
from bbs_name import Refused, bbs_name  # noqa: E402
from version import cmake_version, project_version  # noqa: E402, F401  (for the checks)


def crlf_lines(name, data, faults):
    """The lines of data, which must all end in CR LF; faults are added."""
    if not data:
        faults.append(f"{name}: empty")
        return []
    if not data.endswith(b"\r\n"):
        faults.append(f"{name}: the last line does not end in CR LF")
    lines = data.split(b"\r\n")
    if lines[-1] == b"":
        lines.pop()
    for number, line in enumerate(lines, 1):
        if b"\n" in line:
            faults.append(f"{name} line {number}: an LF without a CR before it")
        if b"\r" in line:
            faults.append(f"{name} line {number}: a CR without an LF behind it")
    return lines


def names_version(line, version):
    """Whether the line holds the version as a word of its own."""
    return re.search(rf"(?<![0-9.]){re.escape(version)}(?![0-9.])", line.decode("ascii", "replace")) is not None


def check_text(name, lines, most_columns, faults):
    for number, line in enumerate(lines, 1):
        bad = sorted({b for b in line if not 0x20 <= b <= 0x7E and b not in b"\r\n"})
        if bad:
            shown = ", ".join(f"{b:02X}h" for b in bad)
            faults.append(f"{name} line {number}: not printable ASCII: {shown}")
        if len(line) > most_columns:
            faults.append(f"{name} line {number}: {len(line)} columns, more than {most_columns}")



def read_members(zip_path, expected, faults):
    """The expected members of the archive, by name (every member when
    expected is None), with the faults of the archive itself added to
    faults; None when it can't be read whole."""
    try:
        archive = zipfile.ZipFile(zip_path)
    except (OSError, zipfile.BadZipFile) as error:
        faults.append(f"{zip_path}: not a readable zip archive: {error}")
        return None
    with archive:
        names = archive.namelist()
        if expected is None:
            expected = names
        elif sorted(names) != sorted(expected):
            faults.append(f"{zip_path}: holds {names}, not exactly {list(expected)}")
        try:
            broken = archive.testzip()
        except (zipfile.BadZipFile, zlib.error, EOFError) as error:
            broken = f"a member ({error})"
        if broken is not None:
            faults.append(f"{zip_path}: {broken} is damaged (CRC or header)")
            return None
        for info in archive.infolist():
            if info.extra:
                faults.append(f"{info.filename}: has an extra field (a packer's own data, time stamps or owners)")
        return {name: archive.read(name) for name in expected if name in names}


def check(zip_path, com_path, version, license_text=None):
    """The faults of the archive; license_text, when given, is LICENSE's."""
    faults = []
    try:
        com = com_path.read_bytes()
    except OSError as error:
        return [f"{com_path}: can't be read: {error}"]
    if len(com) > COM_MOST:
        faults.append(f"{com_path}: {len(com)} bytes, more than {COM_MOST}")
    try:
        name = bbs_name(version)
    except Refused as refused:
        faults.append(f"the archive has no name: {refused}")
        name = None
    if name is not None and zip_path.name != name:
        faults.append(f"{zip_path}: not named {name}, the BBS archive's name for {version}")
    members = read_members(zip_path, MEMBERS, faults)
    if members is None:
        return faults

    if "FOLIAN.COM" in members and members["FOLIAN.COM"] != com:
        faults.append(f"FOLIAN.COM in the archive differs from {com_path}")

    if "FOLIAN.TXT" in members:
        lines = crlf_lines("FOLIAN.TXT", members["FOLIAN.TXT"], faults)
        check_text("FOLIAN.TXT", lines, MANUAL_COLUMNS, faults)
        if not any(names_version(line, version) for line in lines):
            faults.append(f"FOLIAN.TXT: the version {version} is nowhere in it")
        if name is not None and not any(re.search(rf"\b{re.escape(name)}\b", line.decode("ascii", "replace"))
                                        for line in lines):
            faults.append(f"FOLIAN.TXT: the archive's name, {name}, is nowhere in it")
        if license_text is not None and license_text.strip().replace("\n", "\r\n") not in members[
            "FOLIAN.TXT"
        ].decode("ascii", "replace"):
            faults.append("FOLIAN.TXT: the license's words, as in LICENSE, are not in it")

    if "FILE_ID.DIZ" in members:
        lines = crlf_lines("FILE_ID.DIZ", members["FILE_ID.DIZ"], faults)
        check_text("FILE_ID.DIZ", lines, DIZ_COLUMNS, faults)
        if len(lines) > DIZ_LINES:
            faults.append(f"FILE_ID.DIZ: {len(lines)} lines, more than {DIZ_LINES}")
        first = lines[0] if lines else b""
        if not first.upper().startswith(b"FOLIAN") or not names_version(first, version):
            faults.append(f"FILE_ID.DIZ: the first line, {first!r}, does not name FOLIAN {version}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("zip", type=pathlib.Path, help="the archive, named as packaging/bbs_name.py names it")
    parser.add_argument("com", type=pathlib.Path, help="the built FOLIAN.COM")
    parser.add_argument("--version", help="the version to find (default: the one CMakeLists.txt sets)")
    parser.add_argument("--license", type=pathlib.Path, default=ROOT / "LICENSE", help="the license (LICENSE)")
    args = parser.parse_args()
    version = args.version or project_version(ROOT / "CMakeLists.txt")

    faults = check(args.zip, args.com, version, args.license.read_text(encoding="ascii"))
    return report(args.zip, MEMBERS, version, faults)


def report(zip_path, members, version, faults):
    """Prints the faults, or that there are none; the exit status."""
    for fault in faults:
        print(f"FAIL {fault}")
    if faults:
        return 1
    print(f"{zip_path}: {', '.join(members)}; version {version}; all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
