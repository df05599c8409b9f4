#!/usr/bin/env python3
"""Tests of check_freedos.py: a sound FreeDOS package passes, and each fault
that it looks for, put into an otherwise sound package, is found and named;
and packaging/pack_freedos.py makes a sound package, the same twice.

    python3 tests/dist/check_freedos_test.py
"""

import io
import pathlib
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_freedos  # noqa: E402

VERSION = "2.3.4"
LICENSE = "Copyright (c) 2026 someone\n\nUse it as you like.\n"
COM = bytes(range(256)) * 40


def crlf(*lines):
    return b"".join(line + b"\r\n" for line in lines)


LSM_LINES = [
    b"Begin3",
    b"Title:          folian",
    b"Version:        " + VERSION.encode(),
    b"Entered-date:   2026-12-22",
    b"Description:    Turns a file-description list into listing records",
    b"Summary:        A longer text that goes on",
    b"                over a second line.",
    b"Keywords:       bbs, listing",
    b"Author:         someone",
    b"Maintained-by:  someone else <else@example.org>",
    b"Primary-site:   none yet",
    b"Original-site:  none yet",
    b"Platforms:      DOS",
    b"Copying-policy: BSD 2-Clause License",
    b"End",
]
LSM = crlf(*LSM_LINES)
MANUAL = crlf(b"FOLIAN " + VERSION.encode(), b"", b"x" * 80, b" ~printable ASCII only!")
LICENSE_TXT = LICENSE.replace("\n", "\r\n").encode()
TOP = f"folian-{VERSION}/"
CMAKELISTS = f"project(folian VERSION {VERSION} LANGUAGES CXX)\n".encode()


def zip_of(members, method=zipfile.ZIP_DEFLATED, extra=b""):
    """A zip archive of (name, bytes) members, in their order, as bytes."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, data in members.items():
            info = zipfile.ZipInfo(name, (2026, 12, 22, 1, 0, 0))
            info.compress_type = method
            info.extra = extra
            archive.writestr(info, data)
    return buffer.getvalue()


SOURCES = zip_of({TOP + "CMakeLists.txt": CMAKELISTS, TOP + "src/main.cpp": b"int main() {}\n"})


def lsm_with(old, new):
    """The LSM file with the line that begins with old replaced by new (or dropped)."""
    lines = [new if line.startswith(old) else line for line in LSM_LINES]
    return crlf(*[line for line in lines if line is not None])


class CheckFreedos(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.com = pathlib.Path(self.dir.name, "FOLIAN.COM")
        self.com.write_bytes(COM)
        self.zip = pathlib.Path(self.dir.name, "FOLIAN.ZIP")

    def sound(self):
        return {
            check_freedos.LSM: LSM,
            check_freedos.COM: COM,
            check_freedos.MANUAL: MANUAL,
            check_freedos.LICENSE: LICENSE_TXT,
            check_freedos.SOURCES: SOURCES,
        }

    def faults(self, method=zipfile.ZIP_DEFLATED, extra=b"", **changes):
        members = self.sound()
        members.update(changes)
        self.zip.write_bytes(zip_of({n: d for n, d in members.items() if d is not None}, method, extra))
        return check_freedos.check(self.zip, self.com, VERSION, LICENSE)[0]

    def assertFound(self, faults, words):
        self.assertTrue(any(words in fault for fault in faults), f"no fault with {words!r} in {faults}")

    def test_sound_package_passes(self):
        self.assertEqual(self.faults(), [])
        self.assertEqual(self.faults(method=zipfile.ZIP_STORED), [])
        _, lsm = check_freedos.check(self.zip, self.com, VERSION, LICENSE)
        self.assertEqual(lsm["Summary"], "A longer text that goes on over a second line.")
        self.assertEqual(lsm["Maintained-by"], "someone else <else@example.org>")

    def test_sound_package_with_more_that_may_be_there(self):
        more = {
            "DOC/": b"",
            "DOC/FOLIAN/": b"",
            "DOC/FOLIAN/NEWS.TXT": crlf(b"news"),
            "BIN/FOLIANX.EXE": b"MZ",
            "BIN/RUN.BAT": crlf(b"@FOLIAN"),
            "HELP/FOLIAN.EN": b"help",
            "NLS/FOLIAN.DE": b"nls",
            "SOURCE/FOLIAN/README.TXT": b"source",
        }
        self.assertEqual(self.faults(**more), [])

    def test_names(self):
        cases = [
            ("a part longer than 8", {"DOC/FOLIAN/LONGNAME1.TXT": crlf(b"a")}, "'LONGNAME1.TXT' is not an 8.3"),
            ("an extension longer than 3", {"DOC/FOLIAN/FOLIAN.TEXT": crlf(b"a")}, "not an 8.3"),
            ("two dots", {"DOC/FOLIAN/READ.ME.TXT": crlf(b"a")}, "not an 8.3"),
            ("a blank", {"DOC/FOLIAN/READ ME.TXT": crlf(b"a")}, "not an 8.3"),
            ("a way up", {"DOC/FOLIAN/../../X.TXT": crlf(b"a")}, "'..' is not an 8.3"),
            ("backslashes", {"BIN\\FOLIANX.COM": b"x"}, "not a relative name"),
            ("a leading slash", {"/BIN/FOLIANX.COM": b"x"}, "not a relative name"),
            ("a drive", {"C:/BIN/FOLIANX.COM": b"x"}, "not a relative name"),
            ("a file at the top", {"FOLIAN.COM": COM}, "a file outside"),
            ("a leading folder", {"FDOS/BIN/FOLIAN.COM": COM}, "a file outside"),
            ("a folder entry of its own", {"FDOS/": b""}, "a folder outside"),
            ("a text in BIN", {"BIN/FOLIAN.TXT": MANUAL}, "a file outside"),
            ("a folder in BIN", {"BIN/X/FOLIAN.COM": COM}, "a file outside"),
            ("another file in APPINFO", {"APPINFO/OTHER.LSM": LSM}, "a file outside"),
            ("another package's documents", {"DOC/OTHER/X.TXT": crlf(b"a")}, "a file outside"),
            ("documents straight in DOC", {"DOC/X.TXT": crlf(b"a")}, "a file outside"),
            ("another package's source", {"SOURCE/OTHER/X.ZIP": SOURCES}, "a file outside"),
            ("a name twice but for case", {"bin/folian.com": COM}, "the same DOS name as BIN/FOLIAN.COM"),
        ]
        for name, changes, words in cases:
            with self.subTest(name):
                self.assertFound(self.faults(**changes), words)

    def test_package_name(self):
        members = self.sound()
        for name in ("FOLIANPKG.ZIP", "FOLIAN-1.ZIP", "FOLIAN.7Z"):
            with self.subTest(name):
                self.zip = pathlib.Path(self.dir.name, name)
                self.zip.write_bytes(zip_of(members))
                self.assertFound(check_freedos.check(self.zip, self.com, VERSION, LICENSE)[0], "not a package name")

    def test_members(self):
        cases = [
            ("no LSM file", {check_freedos.LSM: None}, "no APPINFO/FOLIAN.LSM"),
            ("no program", {check_freedos.COM: None}, "no BIN/FOLIAN.COM"),
            ("no manual", {check_freedos.MANUAL: None}, "no DOC/FOLIAN/FOLIAN.TXT"),
            ("no license", {check_freedos.LICENSE: None}, "no DOC/FOLIAN/LICENSE.TXT"),
            ("no source", {check_freedos.SOURCES: None}, "no SOURCE/FOLIAN/SOURCES.ZIP"),
            ("another program", {check_freedos.COM: COM[:-1] + b"\x01"}, "differs"),
        ]
        for name, changes, words in cases:
            with self.subTest(name):
                self.assertFound(self.faults(**changes), words)

    def test_methods(self):
        for method in (zipfile.ZIP_BZIP2, zipfile.ZIP_LZMA):
            with self.subTest(method=method):
                self.assertFound(self.faults(method=method), f"method {method}, not stored (0) or deflated (8)")
                sources = zip_of({TOP + "CMakeLists.txt": CMAKELISTS}, method)
                faults = self.faults(**{check_freedos.SOURCES: sources})
                self.assertFound(faults, f"SOURCES.ZIP: {TOP}CMakeLists.txt: packed by method {method}")

    def test_lsm(self):
        cases = [
            ("LF line ends", LSM.replace(b"\r\n", b"\n"), "LF without a CR"),
            ("a lone CR", LSM.replace(b"DOS\r\n", b"DOS\r"), "CR without an LF"),
            ("no last line end", LSM[:-2], "last line"),
            ("a line of 81 columns", lsm_with(b"Keywords", b"Keywords: " + b"k" * 71), "81 columns"),
            ("not ASCII", lsm_with(b"Author", "Author: G\u00fcnter".encode("cp437")), "81h"),
            ("a tab", lsm_with(b"Author", b"Author:\tsomeone"), "09h"),
            ("no Begin3", LSM.replace(b"Begin3\r\n", b""), "does not begin with the line Begin3"),
            ("Begin in place of Begin3", LSM.replace(b"Begin3", b"Begin"), "does not begin with the line Begin3"),
            ("no End", LSM.replace(b"End\r\n", b""), "does not end with the line End"),
            ("a line behind End", LSM + b"Title: again\r\n", "does not end with the line End"),
            ("a blank line", lsm_with(b"Keywords", b""), "not a 'Field: value' line"),
            ("a line without a colon", lsm_with(b"Keywords", b"Keywords bbs"), "not a 'Field: value' line"),
            ("a field without a value", lsm_with(b"Keywords", b"Keywords:"), "not a 'Field: value' line"),
            ("an indented first line", LSM.replace(b"Begin3\r\n", b"Begin3\r\n  more\r\n"), "before any field"),
            ("a missing field", lsm_with(b"Copying-policy", None), "no Copying-policy"),
            ("two missing fields", lsm_with(b"Primary-site", None).replace(b"Original", b"Orig"), "no Primary-site"),
            ("an unknown field", LSM.replace(b"Keywords", b"Key-words"), "Key-words is not one of the fields"),
            ("a field twice", LSM.replace(b"Original-site", b"Primary-site"), "Primary-site a second time"),
            ("another title", lsm_with(b"Title", b"Title: folio"), "Title is 'folio'"),
            ("another version", lsm_with(b"Version", b"Version: 2.3.45"), "Version is '2.3.45', not 2.3.4"),
            ("the template unfilled", lsm_with(b"Version", b"Version: @VERSION@"), "Version is '@VERSION@'"),
            ("a date of other form", lsm_with(b"Entered-date", b"Entered-date: 22 Dec 2026"), "not a date"),
            ("a month 13", lsm_with(b"Entered-date", b"Entered-date: 2026-13-01"), "not a date"),
            ("a short year", lsm_with(b"Entered-date", b"Entered-date: 26-12-22"), "not a date"),
            ("a description continued", LSM.replace(b"records\r\n", b"records\r\n  and more\r\n"), "over 2 lines"),
            ("no DOS platform", lsm_with(b"Platforms", b"Platforms: Linux, DOSBox"), "does not name DOS"),
        ]
        for name, lsm, words in cases:
            with self.subTest(name):
                self.assertFound(self.faults(**{check_freedos.LSM: lsm}), words)

    def test_documents(self):
        cases = [
            ("a manual with LF line ends", {check_freedos.MANUAL: MANUAL.replace(b"\r\n", b"\n")}, "an LF"),
            ("a manual with a lone CR", {check_freedos.MANUAL: MANUAL + b"a\rb\r\n"}, "CR without an LF"),
            ("a manual line of 81 columns", {check_freedos.MANUAL: MANUAL + b"z" * 81 + b"\r\n"}, "81 columns"),
            ("a manual with Ctrl-Z", {check_freedos.MANUAL: MANUAL + b"\x1a\r\n"}, "1Ah"),
            ("a manual in UTF-8", {check_freedos.MANUAL: MANUAL + "caf\u00e9\r\n".encode()}, "C3h"),
            ("a manual of another version", {check_freedos.MANUAL: MANUAL.replace(b"4", b"45")}, "2.3.4 is nowhere"),
            ("an empty manual", {check_freedos.MANUAL: b""}, "FOLIAN.TXT: empty"),
            ("a license with LF line ends", {check_freedos.LICENSE: LICENSE.encode()}, "LF without a CR"),
            ("a license of other words", {check_freedos.LICENSE: LICENSE_TXT[:-3] + b"!\r\n"}, "not the words"),
            ("another document with LF", {"DOC/FOLIAN/NEWS.TXT": b"news\n"}, "NEWS.TXT line 1: an LF"),
            ("another document too wide", {"DOC/FOLIAN/NEWS.TXT": crlf(b"n" * 81)}, "NEWS.TXT line 1: 81 columns"),
        ]
        for name, changes, words in cases:
            with self.subTest(name):
                self.assertFound(self.faults(**changes), words)

    def test_sources(self):
        damaged = bytearray(SOURCES)
        damaged[damaged.index(b"CMakeLists.txt") + len(b"CMakeLists.txt")] ^= 0xFF
        cases = [
            ("not a zip", b"PK but not really", "SOURCES.ZIP: not a readable zip"),
            ("a damaged entry", bytes(damaged), "SOURCES.ZIP: a member"),
            ("no top folder", zip_of({"CMakeLists.txt": CMAKELISTS}), "1 entries not below folian-2.3.4/"),
            ("another version's folder", zip_of({"folian-2.3.5/CMakeLists.txt": CMAKELISTS}), "not below"),
            ("no CMakeLists.txt", zip_of({TOP + "README.md": b"hi\n"}), "no folian-2.3.4/CMakeLists.txt"),
            ("another version", zip_of({TOP + "CMakeLists.txt": CMAKELISTS.replace(b"2.3.4", b"2.4.0")}), "2.3.4"),
        ]
        for name, sources, words in cases:
            with self.subTest(name):
                self.assertFound(self.faults(**{check_freedos.SOURCES: sources}), words)

    def test_the_package_itself(self):
        self.assertFound(self.faults(extra=b"UT\x05\x00\x01\0\0\0\0"), "extra field")
        self.faults()
        data = bytearray(self.zip.read_bytes())
        data[data.index(b"FOLIAN.TXT") + len(b"FOLIAN.TXT")] ^= 0xFF  # its data follows its local header's name
        self.zip.write_bytes(bytes(data))
        self.assertFound(check_freedos.check(self.zip, self.com, VERSION, LICENSE)[0], "damaged")
        self.zip.write_bytes(b"PK but not really")
        self.assertFound(check_freedos.check(self.zip, self.com, VERSION, LICENSE)[0], "not a readable zip")


class Packer(unittest.TestCase):
    """packaging/pack_freedos.py, from a tarball and from a folder."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.root = pathlib.Path(self.dir.name)
        self.tree = self.root / "tree"
        files = (("CMakeLists.txt", CMAKELISTS), ("src/main.cpp", b"int main() {}\n"), ("run", b"#!/bin/sh\n"))
        for name, data in files:
            (self.tree / name).parent.mkdir(parents=True, exist_ok=True)
            (self.tree / name).write_bytes(data)
        (self.tree / "run").chmod(0o755)
        for name in ("build/junk.o", "build-dos/FOLIAN.COM", "tests/__pycache__/x.pyc"):
            (self.tree / name).parent.mkdir(parents=True, exist_ok=True)
            (self.tree / name).write_bytes(b"not source")
        self.com = self.root / "FOLIAN.COM"
        self.com.write_bytes(COM)
        self.manual = self.root / "FOLIAN.TXT"
        self.manual.write_bytes(MANUAL)
        self.license = self.root / "LICENSE"
        self.license.write_text(LICENSE)
        self.lsm = check_freedos.ROOT / "doc" / "freedos" / "FOLIAN.LSM.in"

    def pack(self, source, *more):
        out = self.root / "out" / "FOLIAN.ZIP"
        out.parent.mkdir(exist_ok=True)
        command = [sys.executable, str(check_freedos.ROOT / "packaging" / "pack_freedos.py"), "--time", "1797901200",
                   "--version", VERSION, "--source", str(source), *more,
                   str(out), str(self.lsm), str(self.com), str(self.manual), str(self.license)]
        result = subprocess.run(command, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        return out

    def sources(self, package):
        with zipfile.ZipFile(package) as archive:
            inner = zipfile.ZipFile(io.BytesIO(archive.read(check_freedos.SOURCES)))
        with inner:
            return {info.filename: (info.external_attr >> 16, inner.read(info)) for info in inner.infolist()}

    def test_from_a_folder(self):
        package = self.pack(self.tree, "--maintainer", "Pat Packager <pat@example.org>")
        faults, lsm = check_freedos.check(package, self.com, VERSION, LICENSE)
        self.assertEqual(faults, [])
        self.assertEqual((lsm["Version"], lsm["Entered-date"]), (VERSION, "2026-12-22"))
        self.assertEqual(lsm["Maintained-by"], "Pat Packager <pat@example.org>")
        self.assertEqual(
            self.sources(package),
            {
                TOP + "CMakeLists.txt": (0o100644, CMAKELISTS),
                TOP + "run": (0o100755, b"#!/bin/sh\n"),
                TOP + "src/main.cpp": (0o100644, b"int main() {}\n"),
            },
        )
        first = package.read_bytes()
        self.assertEqual(self.pack(self.tree, "--maintainer", "Pat Packager <pat@example.org>").read_bytes(), first)
        with zipfile.ZipFile(package) as archive:
            self.assertEqual(archive.namelist(), list(check_freedos.MEMBERS))
            self.assertEqual(archive.read(check_freedos.LICENSE), LICENSE_TXT)
            for info in archive.infolist():
                self.assertEqual((info.create_system, info.date_time), (0, (2026, 12, 22, 1, 0, 0)), info.filename)

    def test_from_a_tarball(self):
        tarball = self.root / f"folian-{VERSION}.tar.gz"
        with tarfile.open(tarball, "w:gz") as archive:
            for name in ("src/main.cpp", "CMakeLists.txt", "run"):  # not in the order of their names
                archive.add(self.tree / name, TOP + name)
        package = self.pack(tarball)
        faults, lsm = check_freedos.check(package, self.com, VERSION, LICENSE)
        self.assertEqual(faults, [])
        self.assertEqual(lsm["Maintained-by"], "the folian developers")
        self.assertEqual(list(self.sources(package)), [TOP + "src/main.cpp", TOP + "CMakeLists.txt", TOP + "run"])
        self.assertEqual(self.sources(package)[TOP + "run"][0], 0o100755)

    def test_a_maintainer_too_long_for_a_line(self):
        out = self.root / "FOLIAN.ZIP"
        command = [sys.executable, str(check_freedos.ROOT / "packaging" / "pack_freedos.py"), "--time", "0",
                   "--version", VERSION, "--maintainer", "M" * 70, "--source", str(self.tree),
                   str(out), str(self.lsm), str(self.com), str(self.manual), str(self.license)]
        result = subprocess.run(command, capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("86 columns, more than 80", result.stderr)
        self.assertFalse(out.exists())


if __name__ == "__main__":
    unittest.main(verbosity=1)
