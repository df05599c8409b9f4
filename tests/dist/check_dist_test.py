#!/usr/bin/env python3
"""Tests of check_dist.py: a sound archive passes, and each fault that it
looks for, put into an otherwise sound archive, is found and named.

    python3 tests/dist/check_dist_test.py
"""

import pathlib
import sys
import tempfile
import unittest
import warnings
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_dist  # noqa: E402

VERSION = "2.3.4"
COM = bytes(range(256)) * 40  # every byte value, 10 KiB
MANUAL = b"".join(
    line + b"\r\n"
    for line in (
        b"FOLIAN " + VERSION.encode(),
        b"",
        b"x" * 80,
        b" ~printable ASCII only!",
    )
)
DIZ = b"".join(line + b"\r\n" for line in [b"FOLIAN " + VERSION.encode() + b" for DOS"] + [b"y" * 45] * 9)



def pack_zip(path, members, extra=b""):
    """An archive of these members, in this order, each with that extra field."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in members.items():
            info = zipfile.ZipInfo(name, (2026, 12, 22, 1, 0, 0))
            info.extra = extra
            archive.writestr(info, data)

class CheckDist(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.com = pathlib.Path(self.dir.name, "FOLIAN.COM")
        self.com.write_bytes(COM)
        self.zip = pathlib.Path(self.dir.name, "FOLIAN.ZIP")

    def pack(self, members, extra=b""):
        pack_zip(self.zip, members, extra)

    def faults(self, **changes):
        members = {"FOLIAN.COM": COM, "FOLIAN.TXT": MANUAL, "FILE_ID.DIZ": DIZ}
        members.update(changes)
        self.pack({name: data for name, data in members.items() if data is not None})
        return check_dist.check(self.zip, self.com, VERSION)

    def assertFound(self, faults, words):
        self.assertTrue(any(words in fault for fault in faults), f"no fault with {words!r} in {faults}")

    def test_sound_archive_passes(self):
        self.assertEqual(self.faults(), [])

    def test_extra_member(self):
        self.assertFound(self.faults(**{"README.TXT": b"hi\r\n"}), "not exactly")

    def test_missing_member(self):
        self.assertFound(self.faults(**{"FILE_ID.DIZ": None}), "not exactly")

    def test_folder_entry(self):
        self.assertFound(self.faults(**{"DOC/": b""}), "not exactly")

    def test_member_in_a_folder(self):
        faults = self.faults(**{"FOLIAN.TXT": None, "DOC/FOLIAN.TXT": MANUAL})
        self.assertFound(faults, "not exactly")

    def test_member_twice(self):
        members = {"FOLIAN.COM": COM, "FOLIAN.TXT": MANUAL, "FILE_ID.DIZ": DIZ}
        self.pack(members)
        with zipfile.ZipFile(self.zip, "a") as archive, warnings.catch_warnings():
            warnings.simplefilter("ignore")
            archive.writestr("FOLIAN.TXT", MANUAL)
        self.assertFound(check_dist.check(self.zip, self.com, VERSION), "not exactly")

    def test_program_differs(self):
        self.assertFound(self.faults(**{"FOLIAN.COM": COM[:-1] + b"\x00"}), "differs")

    def test_program_too_large(self):
        self.com.write_bytes(b"\x90" * 16385)
        self.assertFound(self.faults(**{"FOLIAN.COM": b"\x90" * 16385}), "more than 16384")

    def test_manual_with_lf_line_ends(self):
        self.assertFound(self.faults(**{"FOLIAN.TXT": MANUAL.replace(b"\r\n", b"\n")}), "LF without a CR")

    def test_manual_with_a_lone_cr(self):
        self.assertFound(self.faults(**{"FOLIAN.TXT": MANUAL + b"a\rb\r\n"}), "CR without an LF")

    def test_manual_without_a_last_line_end(self):
        self.assertFound(self.faults(**{"FOLIAN.TXT": MANUAL + b"end"}), "last line")

    def test_manual_line_of_81_columns(self):
        self.assertFound(self.faults(**{"FOLIAN.TXT": MANUAL + b"z" * 81 + b"\r\n"}), "81 columns")

    def test_manual_with_a_tab(self):
        self.assertFound(self.faults(**{"FOLIAN.TXT": MANUAL + b"a\tb\r\n"}), "09h")

    def test_manual_with_a_byte_above_ascii(self):
        self.assertFound(self.faults(**{"FOLIAN.TXT": MANUAL + "caf\u00e9\r\n".encode("cp437")}), "82h")

    def test_manual_with_ctrl_z(self):
        self.assertFound(self.faults(**{"FOLIAN.TXT": MANUAL + b"\x1a\r\n"}), "1Ah")

    def test_manual_without_the_version(self):
        manual = MANUAL.replace(VERSION.encode(), b"2.3.45")
        self.assertFound(self.faults(**{"FOLIAN.TXT": manual}), "version")

    def test_manual_with_the_license(self):
        license_text = "Copyright (c) 2026 someone\n\nUse it.\n"
        manual = MANUAL + license_text.replace("\n", "\r\n").encode()
        self.pack({"FOLIAN.COM": COM, "FOLIAN.TXT": manual, "FILE_ID.DIZ": DIZ})
        self.assertEqual(check_dist.check(self.zip, self.com, VERSION, license_text), [])

    def test_manual_without_the_license(self):
        self.faults()
        self.assertFound(check_dist.check(self.zip, self.com, VERSION, "Copyright (c) 2026 someone\n"), "license")

    def test_manual_with_a_license_of_other_words(self):
        manual = MANUAL + b"Copyright (c) 2026 someone\r\n\r\nUse it!\r\n"
        self.pack({"FOLIAN.COM": COM, "FOLIAN.TXT": manual, "FILE_ID.DIZ": DIZ})
        faults = check_dist.check(self.zip, self.com, VERSION, "Copyright (c) 2026 someone\n\nUse it.\n")
        self.assertFound(faults, "license")

    def test_diz_of_11_lines(self):
        self.assertFound(self.faults(**{"FILE_ID.DIZ": DIZ + b"more\r\n"}), "11 lines")

    def test_diz_line_of_46_characters(self):
        self.assertFound(self.faults(**{"FILE_ID.DIZ": DIZ.replace(b"y" * 45, b"y" * 46, 1)}), "46 columns")

    def test_diz_with_lf_line_ends(self):
        self.assertFound(self.faults(**{"FILE_ID.DIZ": DIZ.replace(b"\r\n", b"\n")}), "LF without a CR")

    def test_diz_with_a_byte_above_ascii(self):
        self.assertFound(self.faults(**{"FILE_ID.DIZ": DIZ.replace(b"y", b"\xc4", 1)}), "C4h")

    def test_diz_without_the_version_first(self):
        diz = b"A listing maker\r\n" + DIZ
        self.assertFound(self.faults(**{"FILE_ID.DIZ": diz}), "first line")

    def test_diz_with_the_template_unfilled(self):
        diz = DIZ.replace(VERSION.encode(), b"@PROJECT_VERSION@", 1)
        self.assertFound(self.faults(**{"FILE_ID.DIZ": diz}), "first line")

    def test_extra_fields(self):
        members = {"FOLIAN.COM": COM, "FOLIAN.TXT": MANUAL, "FILE_ID.DIZ": DIZ}
        self.pack(members, extra=b"UT\x05\x00\x01\x00\x00\x00\x00")
        self.assertFound(check_dist.check(self.zip, self.com, VERSION), "extra field")

    def test_damaged_member(self):
        self.faults()
        data = bytearray(self.zip.read_bytes())
        at = data.index(b"FOLIAN.TXT") + len(b"FOLIAN.TXT")  # its data follows its local header's name
        data[at] ^= 0xFF
        self.zip.write_bytes(bytes(data))
        self.assertFound(check_dist.check(self.zip, self.com, VERSION), "damaged")

    def test_not_a_zip(self):
        self.zip.write_bytes(b"PK but not really")
        self.assertFound(check_dist.check(self.zip, self.com, VERSION), "not a readable zip")

    def test_version_from_cmakelists(self):
        cmakelists = pathlib.Path(self.dir.name, "CMakeLists.txt")
        cmakelists.write_text("cmake_minimum_required(VERSION 3.20)\nproject(folian VERSION 7.8.9 LANGUAGES CXX)\n")
        self.assertEqual(check_dist.project_version(cmakelists), "7.8.9")


if __name__ == "__main__":
    unittest.main(verbosity=1)
