#!/usr/bin/env python3
"""Tests of check_dist.py: a sound archive passes, and each fault that it
looks for, put into an otherwise sound archive, is found and named.

    python3 tests/dist/check_dist_test.py
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest
import warnings
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_dist  # noqa: E402

sys.path.insert(0, str(check_dist.ROOT / "packaging"))
import bbs_name  # noqa: E402

VERSION = "2.3.4"
BBS_ZIP = "FOLIA234.ZIP"
COM = bytes(range(256)) * 40  # every byte value, 10 KiB
MANUAL = b"".join(
    line + b"\r\n"
    for line in (
        b"FOLIAN " + VERSION.encode(),
        b"",
        b"x" * 80,
        b" ~printable ASCII only! In " + BBS_ZIP.encode() + b".",
    )
)
DIZ = b"".join(line + b"\r\n" for line in [b"FOLIAN " + VERSION.encode() + b" for DOS"] + [b"y" * 45] * 9)


FIXED_TIME = 1797901200  # FOLIAN_DIST_TIME: 2026-12-22 01:00:00 UTC


def pack_zip(path, members, extra=b""):
    """An archive of these members, in this order, each with that extra field."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in members.items():
            info = zipfile.ZipInfo(name, (2026, 12, 22, 1, 0, 0))
            info.extra = extra
            archive.writestr(info, data)

class BbsName(unittest.TestCase):
    def test_names(self):
        cases = [
            ("1.0.0", "FOLIAN10.ZIP"),
            ("1.2.0", "FOLIAN12.ZIP"),
            ("1.2.3", "FOLIA123.ZIP"),
            ("0.9.0", "FOLIAN09.ZIP"),
            ("0.0.1", "FOLIA001.ZIP"),
            ("9.9.9", "FOLIA999.ZIP"),
            ("01.02.00", "FOLIAN12.ZIP"),
        ]
        for version, name in cases:
            with self.subTest(version):
                self.assertEqual(bbs_name.bbs_name(version), name)
                stem, dot, extension = name.partition(".")
                self.assertTrue(len(stem) <= 8 and dot and len(extension) <= 3, name)

    def test_every_version_of_single_digits_has_a_name_of_its_own(self):
        versions = [f"{a}.{b}.{c}" for a in range(10) for b in range(10) for c in range(10)]
        self.assertEqual(len({bbs_name.bbs_name(version) for version in versions}), len(versions))

    def test_refused(self):
        for version in ("1.10.0", "10.0.0", "1.0.12", "1.0", "1.0.0.1", "1.0.0-rc1", ""):
            with self.subTest(version), self.assertRaises(bbs_name.Refused):
                bbs_name.bbs_name(version)

    def test_command_line(self):
        script = str(check_dist.ROOT / "packaging" / "bbs_name.py")
        given = subprocess.run([sys.executable, script, "1.2.3"], capture_output=True, text=True, check=False)
        self.assertEqual((given.returncode, given.stdout), (0, "FOLIA123.ZIP\n"))
        own = subprocess.run([sys.executable, script], capture_output=True, text=True, check=False)
        version = check_dist.project_version(check_dist.ROOT / "CMakeLists.txt")
        self.assertEqual((own.returncode, own.stdout), (0, bbs_name.bbs_name(version) + "\n"))
        refused = subprocess.run([sys.executable, script, "1.10.0"], capture_output=True, text=True, check=False)
        self.assertEqual((refused.returncode, refused.stdout), (1, ""))
        self.assertIn("above 9", refused.stderr)


class DistTime(unittest.TestCase):
    """cmake/dist.cmake's time stamp for the archives (all three), in a
    small project of its own: SOURCE_DATE_EPOCH, else the HEAD commit's
    time in a git checkout, else the fixed time."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.top = pathlib.Path(self.dir.name)
        self.env = {k: v for k, v in os.environ.items() if not k.startswith(("GIT_", "SOURCE_DATE_EPOCH"))}
        self.env.update(GIT_CONFIG_GLOBAL=os.devnull, GIT_CONFIG_NOSYSTEM="1", GIT_CEILING_DIRECTORIES=self.dir.name)

    def tree(self, path):
        path.mkdir(parents=True, exist_ok=True)
        (path / "CMakeLists.txt").write_text(
            "cmake_minimum_required(VERSION 3.20)\nproject(dated NONE)\n"
            f"include({(check_dist.ROOT / 'cmake' / 'dist.cmake').as_posix()})\n"
        )
        return path

    def git(self, tree, *words, when=None):
        env = dict(self.env)
        if when is not None:
            env.update(GIT_AUTHOR_DATE=f"@{when} +0000", GIT_COMMITTER_DATE=f"@{when} +0000")
        subprocess.run(["git", "-C", str(tree), "-c", "user.name=T", "-c", "user.email=t@example.org", *words],
                       env=env, check=True, capture_output=True)

    def commit(self, tree, when):
        (tree / "change.txt").write_text(str(when))
        self.git(tree, "add", "-A")
        self.git(tree, "commit", "-q", "-m", f"at {when}", when=when)

    def exported(self, tree, when):
        (tree / "packaging").mkdir()
        (tree / "packaging" / "source-commit").write_text(f"# filled in\n{'ab' * 20} {when}\n")
        return tree

    def configured_time(self, tree, **env):
        build = tree / "build"
        subprocess.run(["cmake", "-S", str(tree), "-B", str(build)], env=dict(self.env, **env), check=True,
                       capture_output=True)
        return int((build / "dist-time.txt").read_text())

    def test_the_time_stamp(self):
        checkout = self.tree(self.top / "checkout")
        self.git(checkout, "init", "-q")
        self.commit(checkout, 1700000000)
        plain = self.tree(self.top / "plain")
        outer = self.top / "outer"
        self.git(self.tree(outer), "init", "-q")
        self.commit(outer, 1600000000)
        inner = self.tree(outer / "unpacked")
        # Trees as git archive exports them: packaging/source-commit filled in.
        exported = self.exported(self.tree(self.top / "exported"), 1500000000)
        exported_inside = self.exported(self.tree(outer / "exported"), 1500000000)
        unfilled = self.tree(self.top / "unfilled")
        self.git(unfilled, "init", "-q")
        self.commit(unfilled, 1700000000)
        (unfilled / "packaging").mkdir()
        (unfilled / "packaging" / "source-commit").write_text("# ...\n$Format:%H %ct$\n")
        cases = [
            ("an exported tree: its commit's, git not called", exported, self.failing_git(), 1500000000),
            ("an exported tree inside another checkout: its own commit's", exported_inside, {}, 1500000000),
            ("SOURCE_DATE_EPOCH before the exported commit's", exported, {"SOURCE_DATE_EPOCH": "1234567890"},
             1234567890),
            ("a checkout, its source-commit unfilled: HEAD's", unfilled, {}, 1700000000),
            ("a git checkout: its HEAD commit's", checkout, {}, 1700000000),
            ("SOURCE_DATE_EPOCH before the commit's", checkout, {"SOURCE_DATE_EPOCH": "1234567890"}, 1234567890),
            ("no git: the fixed time", plain, {}, FIXED_TIME),
            ("SOURCE_DATE_EPOCH without git", plain, {"SOURCE_DATE_EPOCH": "1234567890"}, 1234567890),
            ("a tree inside another checkout: not that one's commit", inner, {}, FIXED_TIME),
        ]
        for name, tree, env, expected in cases:
            with self.subTest(name):
                shutil.rmtree(tree / "build", ignore_errors=True)
                self.assertEqual(self.configured_time(tree, **env), expected)
        self.assertFalse((self.top / "git-calls").exists(), "git called in an exported tree")

    def failing_git(self):
        """A PATH whose git fails, and notes that it was called."""
        bin_dir = self.top / "fake-bin"
        bin_dir.mkdir()
        (bin_dir / "git").write_text(f'#!/bin/sh\necho "$*" >> "{self.top / "git-calls"}"\nexit 127\n')
        (bin_dir / "git").chmod(0o755)
        return {"PATH": f"{bin_dir}:{self.env.get('PATH', '')}"}

    def test_a_new_commit_is_taken_at_the_next_configure(self):
        checkout = self.tree(self.top / "checkout")
        self.git(checkout, "init", "-q")
        self.commit(checkout, 1700000000)
        self.assertEqual(self.configured_time(checkout), 1700000000)
        stamp = (checkout / "build" / "dist-time.txt").stat().st_mtime_ns
        self.assertEqual(self.configured_time(checkout), 1700000000)
        self.assertEqual((checkout / "build" / "dist-time.txt").stat().st_mtime_ns, stamp, "rewritten unchanged")
        self.commit(checkout, 1700086400)
        self.assertEqual(self.configured_time(checkout), 1700086400)


class CheckDist(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.com = pathlib.Path(self.dir.name, "FOLIAN.COM")
        self.com.write_bytes(COM)
        self.zip = pathlib.Path(self.dir.name, BBS_ZIP)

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

    def test_archive_of_another_name(self):
        for name in ("FOLIAN.ZIP", "FOLIAN23.ZIP", "folia234.zip", "FOLIAN-2.3.4.ZIP"):
            with self.subTest(name):
                self.zip = pathlib.Path(self.dir.name, name)
                self.assertFound(self.faults(), f"not named {BBS_ZIP}")

    def test_version_without_an_8_3_name(self):
        self.zip = pathlib.Path(self.dir.name, "FOLIAN.ZIP")
        self.pack({"FOLIAN.COM": COM, "FOLIAN.TXT": MANUAL.replace(b"2.3.4", b"2.10.4"), "FILE_ID.DIZ": DIZ})
        self.assertFound(check_dist.check(self.zip, self.com, "2.10.4"), "has a number above 9")

    def test_manual_without_the_archives_name(self):
        manual = MANUAL.replace(BBS_ZIP.encode(), b"FOLIAN.ZIP")
        self.assertFound(self.faults(**{"FOLIAN.TXT": manual}), f"{BBS_ZIP}, is nowhere")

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
