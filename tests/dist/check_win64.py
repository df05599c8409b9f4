#!/usr/bin/env python3
"""Checks folian-<version>-win64.zip, the Windows archive, against the
rules of its kind.

    check_win64.py ZIP [--exe EXE] [--version X.Y.Z] [--license LICENSE]
    check_win64.py --resource EXE [--version X.Y.Z] [--license LICENSE]

ZIP is the archive (build-windows/folian-<version>-win64.zip); EXE, when
given, the program it must hold (build-windows/folian.exe). The version
defaults to the one that CMakeLists.txt's project() sets, the license to
the tree's LICENSE.

The archive must hold exactly folian.exe, README.txt and LICENSE.txt, no
folders, each entry intact and without extra fields. folian.exe must be a
64-bit Windows console program (PE32+ for x86-64), stripped (no COFF
symbols, no .debug sections), carry a version resource that names the
product folian, the version (as text, and as the fixed file version
X.Y.Z.0) and LICENSE's copyright line, and be the program as packed byte
for byte when EXE is given. README.txt, the README for Windows
users, must be printable ASCII in lines of at most 80 columns, every one
ended by CR LF, and name folian and its version on its first line.
LICENSE.txt must be LICENSE with CR LF line ends. --resource checks only
the version resource of a program (the build's, read back). Every fault is listed;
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


RT_VERSION = 16
RESOURCE_DIRECTORY = 2  # the data directory of the resources
FIXED_SIGNATURE = 0xFEEF04BD


class Unreadable(Exception):
    pass


def rva_offset(data, at, rva):
    """The file offset of a relative virtual address, by the section table."""
    count, optional_size = struct.unpack_from("<H", data, at + 6)[0], struct.unpack_from("<H", data, at + 20)[0]
    table = at + 24 + optional_size
    for number in range(count):
        size, address, raw_size, raw_at = struct.unpack_from("<IIII", data, table + 40 * number + 8)
        if address <= rva < address + max(size, raw_size):
            return raw_at + rva - address
    raise Unreadable(f"the address {rva:X}h lies in no section")


def version_block(data, at):
    """One block of a version resource: (key, value bytes, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    if length < 6 or at + length > len(data):
        raise Unreadable(f"a block of {length} bytes at {at}")
    end = at + length
    key_end = at + 6
    while data[key_end : key_end + 2] != b"\0\0":
        key_end += 2
        if key_end >= end:
            raise Unreadable("a block's key has no end")
    key = data[at + 6 : key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if kind == 1 else value_length  # text counts in characters
    value = data[value_at : value_at + value_size]
    children = []
    child = (value_at + value_size + 3) & ~3
    while child < end:
        block = version_block(data, child)
        children.append(block)
        child = (block[3] + 3) & ~3
    return key, value, children, end


def version_info(data):
    """The version resource of a Windows program: ("a.b.c.d" of the fixed
    file version, {name: text} of its strings), or None when it has none.
    Unreadable when the resource is damaged."""
    try:
        (at,) = struct.unpack_from("<I", data, 0x3C)
        magic = struct.unpack_from("<H", data, at + 24)[0]
        directories = at + 24 + (112 if magic == PE32_PLUS else 96)
        rva, size = struct.unpack_from("<II", data, directories + 8 * RESOURCE_DIRECTORY)
        if not size:
            return None
        base = rva_offset(data, at, rva)

        def entries(offset):
            named, numbered = struct.unpack_from("<HH", data, base + offset + 12)
            return [struct.unpack_from("<II", data, base + offset + 16 + 8 * n) for n in range(named + numbered)]

        found = [target for name, target in entries(0) if name == RT_VERSION]
        if not found:
            return None
        level = found[0]
        while level & 0x80000000:  # a directory: its name, then its language
            level = entries(level & 0x7FFFFFFF)[0][1]
        data_rva, data_size = struct.unpack_from("<II", data, base + level)
        start = rva_offset(data, at, data_rva)
        key, fixed, children, _ = version_block(data[start : start + data_size], 0)
    except (struct.error, UnicodeError, IndexError) as error:
        raise Unreadable(str(error)) from error
    if key != "VS_VERSION_INFO" or len(fixed) < 52 or struct.unpack_from("<I", fixed)[0] != FIXED_SIGNATURE:
        raise Unreadable(f"no VS_VERSION_INFO with a fixed part ({key!r})")
    most, least = struct.unpack_from("<II", fixed, 8)
    numbers = ".".join(str(n) for n in (most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF))
    strings = {}
    for name, _, tables, _ in children:
        if name == "StringFileInfo":
            for _, _, values, _ in tables:
                for string, text, _, _ in values:
                    strings[string] = text.decode("utf-16-le").rstrip("\0")
    return numbers, strings


def version_faults(name, data, version, license_text):
    """Why the program's version resource does not say folian, the version
    and the copyright of LICENSE, if it doesn't."""
    try:
        info = version_info(data)
    except Unreadable as error:
        return [f"{name}: its version resource can't be read: {error}"]
    if info is None:
        return [f"{name}: no version resource"]
    numbers, strings = info
    copyright_line = next((line for line in license_text.splitlines() if line.startswith("Copyright ")), None)
    wanted = {"ProductName": "folian", "ProductVersion": version, "FileVersion": version,
              "LegalCopyright": copyright_line}
    faults = [f"{name}: its version resource's {key} is {strings.get(key)!r}, not {value!r}"
              for key, value in wanted.items() if strings.get(key) != value]
    if numbers != f"{version}.0":
        faults.append(f"{name}: its version resource's file version is {numbers}, not {version}.0")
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
        if not faults:
            faults += version_faults("folian.exe", members["folian.exe"], version, license_text)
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
    parser.add_argument("zip", type=pathlib.Path, nargs="?", help="the archive, folian-<version>-win64.zip")
    parser.add_argument("--resource", type=pathlib.Path, metavar="EXE",
                        help="check only the version resource of EXE, as the build made it")
    parser.add_argument("--exe", type=pathlib.Path, help="the built folian.exe, to compare with")
    parser.add_argument("--version", help="the version to find (default: the one CMakeLists.txt sets)")
    parser.add_argument("--license", type=pathlib.Path, default=ROOT / "LICENSE", help="the license (LICENSE)")
    args = parser.parse_args()
    version = args.version or project_version(ROOT / "CMakeLists.txt")
    license_text = args.license.read_text(encoding="ascii")
    if args.resource:
        faults = version_faults(args.resource.name, args.resource.read_bytes(), version, license_text)
        for fault in faults:
            print(f"FAIL {fault}")
        if not faults:
            print(f"{args.resource}: its version resource names folian {version}, {version}.0, and LICENSE's copyright")
        return 1 if faults else 0
    if args.zip is None:
        parser.error("give the archive, or --resource EXE")

    faults = check(args.zip, args.exe, version, license_text)
    return report(args.zip, MEMBERS, version, faults)


if __name__ == "__main__":
    sys.exit(main())
