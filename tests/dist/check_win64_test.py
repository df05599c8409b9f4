#!/usr/bin/env python3
"""Tests of check_win64.py: a sound Windows archive passes, and each fault
that it looks for, put into an otherwise sound archive, is found and named.

    python3 tests/dist/check_win64_test.py
"""

import pathlib
import struct
import sys
import tempfile
import unittest
import warnings
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_win64  # noqa: E402
from check_dist_test import pack_zip  # noqa: E402

VERSION = "2.3.4"
LICENSE = "Copyright (c) 2026 someone\n\nUse it as you like.\n"


def block(key, value=b"", kind=0, children=(), value_length=None):
    """One block of a version resource, as the resource compiler lays it out:
    its length, its value's length (text in characters), its kind (1 text,
    0 binary), its key in UTF-16 with a zero, then the value and the
    children, each on a 4-byte boundary."""
    def aligned(data):
        return data + bytes(-len(data) % 4)

    body = aligned(b"\0" * 6 + key.encode("utf-16-le") + b"\0\0") + value
    for child in children:
        body = aligned(body) + child
    length = len(value) // 2 if kind == 1 else len(value)
    return struct.pack("<HHH", len(body), length if value_length is None else value_length, kind) + body[6:]


def version_resource(strings, numbers=(2, 3, 4, 0), signature=0xFEEF04BD):
    """A VS_VERSION_INFO with the fixed file version numbers and the strings."""
    most, least = numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3]
    fixed = struct.pack("<13I", signature, 0x10000, most, least, most, least, 0x3F, 0, 0x40004, 1, 0, 0, 0)
    values = [block(name, (text + "\0").encode("utf-16-le"), kind=1) for name, text in strings.items()]
    table = block("040904B0", kind=1, children=values)
    return block("VS_VERSION_INFO", fixed, children=[block("StringFileInfo", kind=1, children=[table])])


STRINGS = {"ProductName": "folian", "ProductVersion": VERSION, "FileVersion": VERSION,
           "LegalCopyright": "Copyright (c) 2026 someone"}
RSRC_ADDRESS = 0x1000


def resources(version_info, kind=16):
    """A .rsrc section at RSRC_ADDRESS holding one resource of the kind
    (16: a version resource), through the three levels of directories
    (kind, name, language) and its data entry."""
    def directory(name, target):
        return struct.pack("<IIHHHH", 0, 0, 0, 0, 0, 1) + struct.pack("<II", name, target)

    section = directory(kind, 0x80000000 | 24) + directory(1, 0x80000000 | 48) + directory(0x409, 72)
    section += struct.pack("<IIII", RSRC_ADDRESS + 88, len(version_info), 0, 0) + version_info
    return section


def pe(machine=0x8664, magic=0x20B, subsystem=3, signature=b"PE\0\0", sections=(".text", ".rdata"), symbols=0,
       rsrc=resources(version_resource(STRINGS))):
    """The headers of a Windows program as the checker reads them, its
    section table and a body; and, with symbols, a COFF symbol table of that
    many entries and its string table, which holds the section names of more
    than eight characters (named /offset in the table, as the linker does).
    rsrc, unless None, is the last section, .rsrc, which the resource data
    directory names."""
    head = bytearray(0x40)
    head[:2] = b"MZ"
    struct.pack_into("<I", head, 0x3C, 0x40)
    optional = bytearray(240)
    struct.pack_into("<H", optional, 0, magic)
    struct.pack_into("<H", optional, 68, subsystem)
    strings = bytearray(4)
    table = b""
    body = bytes(range(256)) * 8
    named = list(sections) + ([".rsrc"] if rsrc is not None else [])
    body_at = 0x40 + 24 + len(optional) + 40 * len(named)
    for section in named:
        name = section.encode()
        if len(name) > 8:
            name = b"/" + str(len(strings)).encode()
            strings += section.encode() + b"\0"
        if section == ".rsrc" and rsrc is not None:
            place = struct.pack("<IIII", len(rsrc), RSRC_ADDRESS, len(rsrc), body_at + len(body)) + bytes(16)
        else:
            place = bytes(32)
        table += name.ljust(8, b"\0") + place
    if rsrc is not None:
        struct.pack_into("<II", optional, 112 + 8 * 2, RSRC_ADDRESS, len(rsrc))
        body += rsrc
    struct.pack_into("<I", strings, 0, len(strings))
    symbols_at = body_at + len(body) if symbols or len(strings) > 4 else 0
    coff = signature + struct.pack("<HHIIIHH", machine, len(named), 0, symbols_at, symbols, len(optional), 0x22)
    tail = bytes(18 * symbols) + bytes(strings) if symbols_at else b""
    return bytes(head) + coff + bytes(optional) + table + body + tail


EXE = pe()
README = b"".join(
    line + b"\r\n"
    for line in (b"folian " + VERSION.encode() + b" for Windows (64-bit)", b"", b"x" * 80, b" ~printable ASCII only!")
)
LICENSE_TXT = LICENSE.replace("\n", "\r\n").encode()


class CheckWin64(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.exe = pathlib.Path(self.dir.name, "folian.exe")
        self.exe.write_bytes(EXE)
        self.zip = pathlib.Path(self.dir.name, "folian-win64.zip")

    def pack(self, members, extra=b""):
        pack_zip(self.zip, members, extra)

    def faults(self, exe=True, **changes):
        members = {"folian.exe": EXE, "README.txt": README, "LICENSE.txt": LICENSE_TXT}
        members.update(changes)
        self.pack({name: data for name, data in members.items() if data is not None})
        return check_win64.check(self.zip, self.exe if exe else None, VERSION, LICENSE)

    def assertFound(self, faults, words):
        self.assertTrue(any(words in fault for fault in faults), f"no fault with {words!r} in {faults}")

    def test_sound_archive_passes(self):
        self.assertEqual(self.faults(), [])
        self.assertEqual(self.faults(exe=False), [])

    def test_faults_in_the_members(self):
        cases = [
            ("an extra member", {"readme.md": b"hi\r\n"}, "not exactly"),
            ("a member missing", {"LICENSE.txt": None}, "not exactly"),
            ("a name in another case", {"README.txt": None, "readme.txt": README}, "not exactly"),
            ("a folder entry", {"folian/": b""}, "not exactly"),
            ("a member in a folder", {"folian.exe": None, "bin/folian.exe": EXE}, "not exactly"),
            ("another program", {"folian.exe": EXE[:-1] + b"\x01"}, "differs"),
            ("not a program", {"folian.exe": b"#!/bin/sh\n" * 100}, "no MZ header"),
            ("no PE header", {"folian.exe": pe(signature=b"NE\0\0")}, "no PE header"),
            ("a 32-bit program", {"folian.exe": pe(machine=0x14C, magic=0x10B)}, "not x86-64"),
            ("a PE32 header", {"folian.exe": pe(magic=0x10B)}, "not PE32+"),
            ("a GUI program", {"folian.exe": pe(subsystem=2)}, "not a console program"),
            ("a program with symbols", {"folian.exe": pe(symbols=3)}, "symbol table of 3 symbols"),
            ("a program with DWARF data", {"folian.exe": pe(sections=(".text", ".debug_info"), symbols=5)},
             "debugging sections .debug_info"),
            ("DWARF data without symbols", {"folian.exe": pe(sections=(".text", ".zdebug_line"))},
             "debugging sections .zdebug_line"),
            ("a short debug name", {"folian.exe": pe(sections=(".text", ".debug"))}, "debugging sections .debug"),
            ("a cut section table", {"folian.exe": pe()[:0x40 + 24 + 240 + 50]}, "section table lies outside"),
            ("README with LF line ends", {"README.txt": README.replace(b"\r\n", b"\n")}, "LF without a CR"),
            ("README with a lone CR", {"README.txt": README + b"a\rb\r\n"}, "CR without an LF"),
            ("README without a last line end", {"README.txt": README + b"end"}, "last line"),
            ("README line of 81 columns", {"README.txt": README + b"z" * 81 + b"\r\n"}, "81 columns"),
            ("README with a tab", {"README.txt": README + b"a\tb\r\n"}, "09h"),
            ("README in UTF-8", {"README.txt": README + "caf\u00e9\r\n".encode()}, "C3h"),
            ("README without the version", {"README.txt": README.replace(VERSION.encode(), b"2.3.45")}, "first line"),
            ("README about something else", {"README.txt": b"Read me\r\n" + README}, "first line"),
            ("LICENSE with LF line ends", {"LICENSE.txt": LICENSE.encode()}, "LF without a CR"),
            ("LICENSE of other words", {"LICENSE.txt": LICENSE_TXT.replace(b"like", b"wish")}, "not the words"),
            ("LICENSE cut short", {"LICENSE.txt": LICENSE_TXT[:-2]}, "not the words"),
            ("no version resource", {"folian.exe": pe(rsrc=None)}, "no version resource"),
            ("resources but no version", {"folian.exe": pe(rsrc=resources(version_resource(STRINGS), kind=3))},
             "no version resource"),
            ("another version's strings",
             {"folian.exe": pe(rsrc=resources(version_resource(dict(STRINGS, FileVersion="2.3.5"))))},
             "FileVersion is '2.3.5'"),
            ("another product", {"folian.exe": pe(rsrc=resources(version_resource(dict(STRINGS, ProductName="x"))))},
             "ProductName is 'x'"),
            ("no copyright", {"folian.exe": pe(rsrc=resources(version_resource(
                {k: v for k, v in STRINGS.items() if k != "LegalCopyright"})))}, "LegalCopyright is None"),
            ("another copyright", {"folian.exe": pe(rsrc=resources(version_resource(
                dict(STRINGS, LegalCopyright="Copyright (c) 2027 someone"))))}, "LegalCopyright is 'Copyright (c) 2027"),
            ("another fixed version", {"folian.exe": pe(rsrc=resources(version_resource(STRINGS, (2, 3, 5, 0))))},
             "file version is 2.3.5.0, not 2.3.4.0"),
            ("no fixed part", {"folian.exe": pe(rsrc=resources(version_resource(STRINGS, signature=0)))},
             "no VS_VERSION_INFO"),
            ("a damaged resource", {"folian.exe": pe(rsrc=resources(b"\xff\xff" + version_resource(STRINGS)[2:]))},
             "can't be read"),
        ]
        for name, changes, words in cases:
            with self.subTest(name):
                self.assertFound(self.faults(**changes), words)

    def test_long_section_names_that_are_not_debugging_pass(self):
        self.assertEqual(check_win64.pe_faults("folian.exe", pe(sections=(".text", ".rdata_long_one"))), [])

    def test_the_program_is_checked_without_the_built_one_too(self):
        self.assertFound(self.faults(exe=False, **{"folian.exe": pe(subsystem=2)}), "not a console program")

    def test_member_twice(self):
        self.pack({"folian.exe": EXE, "README.txt": README, "LICENSE.txt": LICENSE_TXT})
        with zipfile.ZipFile(self.zip, "a") as archive, warnings.catch_warnings():
            warnings.simplefilter("ignore")
            archive.writestr("README.txt", README)
        self.assertFound(check_win64.check(self.zip, self.exe, VERSION, LICENSE), "not exactly")

    def test_extra_fields(self):
        members = {"folian.exe": EXE, "README.txt": README, "LICENSE.txt": LICENSE_TXT}
        self.pack(members, extra=b"UT\x05\x00\x01\0\0\0\0")
        self.assertFound(check_win64.check(self.zip, self.exe, VERSION, LICENSE), "extra field")

    def test_damaged_member(self):
        self.faults()
        data = bytearray(self.zip.read_bytes())
        at = data.index(b"README.txt") + len(b"README.txt")  # its data follows its local header's name
        data[at] ^= 0xFF
        self.zip.write_bytes(bytes(data))
        self.assertFound(check_win64.check(self.zip, self.exe, VERSION, LICENSE), "damaged")

    def test_not_a_zip(self):
        self.zip.write_bytes(b"PK but not really")
        self.assertFound(check_win64.check(self.zip, self.exe, VERSION, LICENSE), "not a readable zip")

    def test_the_packer_makes_a_sound_archive(self):
        sys.path.insert(0, str(check_win64.ROOT / "packaging"))
        import pack_zip

        readme = pathlib.Path(self.dir.name, "README.txt")
        readme.write_bytes(README)
        license_txt = pathlib.Path(self.dir.name, "LICENSE.txt")
        license_txt.write_bytes(LICENSE_TXT)
        members = [(self.exe, "folian.exe"), (readme, "README.txt"), (license_txt, "LICENSE.txt")]
        pack_zip.pack(self.zip, members, 1797901200)
        self.assertEqual(check_win64.check(self.zip, self.exe, VERSION, LICENSE), [])
        first = self.zip.read_bytes()
        pack_zip.pack(self.zip, members, 1797901200)
        self.assertEqual(self.zip.read_bytes(), first)
        with zipfile.ZipFile(self.zip) as archive:
            self.assertEqual(archive.namelist(), ["folian.exe", "README.txt", "LICENSE.txt"])
            for info in archive.infolist():
                self.assertEqual((info.create_system, info.external_attr >> 16), (0, 0), info.filename)
                self.assertEqual(info.date_time, (2026, 12, 22, 1, 0, 0), info.filename)


if __name__ == "__main__":
    unittest.main(verbosity=1)
