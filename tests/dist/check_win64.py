#!/usr/bin/env python3
"""Checks folian-<version>-win64.zip, the Windows archive, against the
rules of its kind.

    check_win64.py ZIP [--exe EXE] [--version X.Y.Z] [--license LICENSE]

ZIP is the archive (build-windows/folian-<version>-win64.zip); EXE, when
given, the program it must hold (build-windows/folian.exe). The version
defaults to the one that CMakeLists.txt's project() sets, the license to
the tree's LICENSE.

The archive must hold exactly folian.exe, README.txt and LICENSE.txt, no
folders, each entry intact and without extra fields. folian.exe must be a
64-bit Windows console program (PE32+ for x86-64), stripped (no COFF
symbols, no .debug sections), and the program as packed byte for byte
when EXE is given. README.txt, the README for Windows
users, must be printable ASCII in lines of at most 80 columns, every one
ended by CR LF, and name folian and its version on its first line.
LICENSE.txt must be LICENSE with CR LF line ends. Every fault is listed;
the exit status is 1 when there is any, else 0.
"""

import argparse
import pathlib
import struct
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from check_dist import ROOT, check_text, crlf_lines, names_version, project_version, read_members, report  # noqa: E402

MEMBERS = ("folian.exe", "README.txt", "LICENSE.txt")
README_COLUMNS = 80
MACHINE_X86_64 = 0x8664
PE32_PLUS = 0x20B
SUBSYSTEM_CONSOLE = 3


def pe_faults(name, data):
    """Why data is not a 64-bit Windows console program, if it isn't."""
    if len(data) < 0x40 or data[:2] != b"MZ":
        return [f"{name}: not a Windows program (no MZ header)"]
    (at,) = struct.unpack_from("<I", data, 0x3C)
    if len(data) < at + 24 + 70 or data[at : at + 4] != b"PE\0\0":
        return [f"{name}: no PE header"]
    faults = []
    (machine,) = struct.unpack_from("<H", data, at + 4)
    if machine != MACHINE_X86_64:
        faults.append(f"{name}: built for machine {machine:04X}h, not x86-64 ({MACHINE_X86_64:04X}h)")
    magic, subsystem = struct.unpack_from("<H", data, at + 24)[0], struct.unpack_from("<H", data, at + 24 + 68)[0]
    if magic != PE32_PLUS:
        faults.append(f"{name}: optional header {magic:03X}h, not PE32+ ({PE32_PLUS:03X}h)")
    if subsystem != SUBSYSTEM_CONSOLE:
        faults.append(f"{name}: subsystem {subsystem}, not a console program ({SUBSYSTEM_CONSOLE})")
    return faults + strip_faults(name, data, at)


def section_names(data, at):
    """The names of the sections, long ones (/offset) looked up in the COFF
    string table; None when the section table lies outside the data."""
    count, symbols_at, symbols, optional_size = struct.unpack_from("<HxxxxIIH", data, at + 6)
    table = at + 24 + optional_size
    if len(data) < table + 40 * count:
        return None
    strings = symbols_at + 18 * symbols
    names = []
    for number in range(count):
        raw = data[table + 40 * number : table + 40 * number + 8].rstrip(b"\0")
        if raw.startswith(b"/") and raw[1:].isdigit() and symbols_at:
            start = strings + int(raw[1:])
            raw = data[start : data.find(b"\0", start)] if start < len(data) else raw
        names.append(raw.decode("ascii", "replace"))
    return names


def strip_faults(name, data, at):
    """Why the program is not stripped, as the Debian package's is: symbols
    or debugging sections left in it."""
    (symbols,) = struct.unpack_from("<I", data, at + 16)
    faults = []
    if symbols:
        faults.append(f"{name}: not stripped: a COFF symbol table of {symbols} symbols")
    names = section_names(data, at)
    if names is None:
        return faults + [f"{name}: the section table lies outside the file"]
    debug = [section for section in names if section.startswith((".debug", ".zdebug"))]
    if debug:
        faults.append(f"{name}: not stripped: debugging sections {', '.join(debug)}")
    return faults


def check(zip_path, exe_path, version, license_text):
    faults = []
    exe = None
    if exe_path is not None:
        try:
            exe = exe_path.read_bytes()
        except OSError as error:
            return [f"{exe_path}: can't be read: {error}"]
    members = read_members(zip_path, MEMBERS, faults)
    if members is None:
        return faults

    if "folian.exe" in members:
        faults += pe_faults("folian.exe", members["folian.exe"])
        if exe is not None and members["folian.exe"] != exe:
            faults.append(f"folian.exe in the archive differs from {exe_path}")

    if "README.txt" in members:
        lines = crlf_lines("README.txt", members["README.txt"], faults)
        check_text("README.txt", lines, README_COLUMNS, faults)
        first = lines[0] if lines else b""
        if not first.lower().startswith(b"folian") or not names_version(first, version):
            faults.append(f"README.txt: the first line, {first!r}, does not name folian {version}")

    if "LICENSE.txt" in members:
        data = members["LICENSE.txt"]
        lines = crlf_lines("LICENSE.txt", data, faults)
        check_text("LICENSE.txt", lines, README_COLUMNS, faults)
        if data != license_text.replace("\n", "\r\n").encode("ascii", "replace"):
            faults.append("LICENSE.txt: not the words of LICENSE")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("zip", type=pathlib.Path, help="the archive, folian-<version>-win64.zip")
    parser.add_argument("--exe", type=pathlib.Path, help="the built folian.exe, to compare with")
    parser.add_argument("--version", help="the version to find (default: the one CMakeLists.txt sets)")
    parser.add_argument("--license", type=pathlib.Path, default=ROOT / "LICENSE", help="the license (LICENSE)")
    args = parser.parse_args()
    version = args.version or project_version(ROOT / "CMakeLists.txt")

    faults = check(args.zip, args.exe, version, args.license.read_text(encoding="ascii"))
    return report(args.zip, MEMBERS, version, faults)


if __name__ == "__main__":
    sys.exit(main())
