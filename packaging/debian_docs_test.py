#!/usr/bin/env python3
"""Tests of debian_docs.py: the Debian changelog and copyright files it
makes, and the CHANGELOG.md faults it refuses.

    python3 packaging/debian_docs_test.py
"""

import pathlib
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import debian_docs  # noqa: E402

MAINTAINER = "Pat Packager <pat@example.org>"
SOUND = """# Changelog

Some introduction, not part of any entry.

## 1.1.0 - 2027-01-05

- Faster `make bench`.
- A longer item that goes on and on
  over a second line.

## 1.0.0 - 2026-12-22

The first release.
"""


class Changelog(unittest.TestCase):
    def test_sound_changelog(self):
        self.assertEqual(
            debian_docs.debian_changelog(SOUND, "1.1.0", MAINTAINER),
            "folian (1.1.0) unstable; urgency=medium\n"
            "\n"
            "  * Faster make bench.\n"
            "  * A longer item that goes on and on over a second line.\n"
            "\n"
            " -- Pat Packager <pat@example.org>  Tue, 05 Jan 2027 00:00:00 +0000\n"
            "\n"
            "folian (1.0.0) unstable; urgency=medium\n"
            "\n"
            "  * The first release.\n"
            "\n"
            " -- Pat Packager <pat@example.org>  Tue, 22 Dec 2026 00:00:00 +0000\n",
        )

    def test_long_items_are_wrapped(self):
        words = " ".join(f"word{n}" for n in range(60))
        text = f"## 1.0.0 - 2026-12-22\n\n- {words}\n"
        lines = debian_docs.debian_changelog(text, "1.0.0", MAINTAINER).splitlines()
        items = [line for line in lines if line.startswith("  ")]
        self.assertGreater(len(items), 3)
        self.assertTrue(all(len(line) <= 80 for line in lines), lines)
        self.assertTrue(items[0].startswith("  * word0 "))
        self.assertTrue(all(line.startswith("    word") for line in items[1:]), items)
        self.assertEqual(" ".join(line[4:] for line in items).split(), words.split())

    def test_refused(self):
        cases = [
            ("another version", SOUND, "1.2.0", MAINTAINER, "the newest entry is 1.1.0"),
            ("no entry", "# Changelog\n\nNothing yet.\n", "1.0.0", MAINTAINER, "no version heading"),
            ("heading with a dash", "## 1.0.0 -- 2026-12-22\n\n- x\n", "1.0.0", MAINTAINER, "line 1: not a heading"),
            ("no such date", "## 1.0.0 - 2026-02-30\n\n- x\n", "1.0.0", MAINTAINER, "not a date"),
            ("empty entry", "## 1.0.0 - 2026-12-22\n\n## 0.9.0 - 2026-12-01\n\n- x\n", "1.0.0", MAINTAINER,
             "says nothing"),
            ("oldest first", "## 0.9.0 - 2026-12-01\n\n- x\n\n## 1.0.0 - 2026-12-22\n\n- y\n", "0.9.0", MAINTAINER,
             "newest first"),
            ("an older date above", "## 1.0.0 - 2026-11-01\n\n- x\n\n## 0.9.0 - 2026-12-01\n\n- y\n", "1.0.0",
             MAINTAINER, "newest first"),
            ("a subheading", "## 1.0.0 - 2026-12-22\n\n### Added\n\n- x\n", "1.0.0", MAINTAINER, "line 3"),
            ("a stray indent", "## 1.0.0 - 2026-12-22\n\n   x\n", "1.0.0", MAINTAINER, "continues no item"),
            ("no maintainer", SOUND, "1.1.0", "", "Name <address>"),
            ("an address only", SOUND, "1.1.0", "<pat@example.org>", "Name <address>"),
            ("a host without a dot", SOUND, "1.1.0", "Pat <pat@invalid>", "Name <address>"),
        ]
        for name, text, version, maintainer, words in cases:
            with self.subTest(name):
                with self.assertRaises(debian_docs.Refused) as refused:
                    debian_docs.debian_changelog(text, version, maintainer)
                self.assertIn(words, str(refused.exception))

    def test_the_projects_changelog(self):
        root = HERE.parent
        from version import project_version

        version = project_version()
        made = debian_docs.debian_changelog((root / "CHANGELOG.md").read_text(encoding="utf-8"), version, MAINTAINER)
        self.assertTrue(made.startswith(f"folian ({version}) unstable; urgency=medium\n\n  * "), made[:80])
        self.assertTrue(all(len(line) <= 80 and line.isascii() for line in made.splitlines()))

    def test_the_projects_changelog_names_every_release_file(self):
        root = HERE.parent
        import bbs_name
        from version import project_version

        version = project_version()

        made = debian_docs.debian_changelog((root / "CHANGELOG.md").read_text(encoding="utf-8"), version, MAINTAINER)
        newest = " ".join(made.split("\n\n -- ")[0].split())
        for named in ("source tarball", "Debian package", "Windows zip", bbs_name.bbs_name(version),
                      "FreeDOS package", "SHA256SUMS"):
            with self.subTest(named):
                self.assertIn(named, newest)


class Copyright(unittest.TestCase):
    LICENSE = "Copyright (c) 2026 the folian developers\n\nFirst paragraph\nof two lines.\n\n1. A clause.\n"

    def test_machine_readable(self):
        self.assertEqual(
            debian_docs.debian_copyright(self.LICENSE),
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
            "Upstream-Name: folian\n"
            "\n"
            "Files: *\n"
            "Copyright: 2026 the folian developers\n"
            "License: BSD-2-Clause\n"
            "\n"
            "License: BSD-2-Clause\n"
            " First paragraph\n"
            " of two lines.\n"
            " .\n"
            " 1. A clause.\n",
        )

    def test_license_without_its_copyright_line(self):
        with self.assertRaises(debian_docs.Refused):
            debian_docs.debian_copyright("Redistribution and use...\n")

    def test_the_projects_license(self):
        made = debian_docs.debian_copyright((HERE.parent / "LICENSE").read_text(encoding="utf-8"))
        paragraphs = made.split("\n\n")
        self.assertEqual(len(paragraphs), 3, made)
        self.assertIn("Copyright: 2026 the folian developers\n", paragraphs[1])
        body = paragraphs[2].splitlines()[1:]
        self.assertTrue(all(line.startswith(" ") and line.strip() for line in body), body)
        self.assertIn(" THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS \"AS IS\"", body)


if __name__ == "__main__":
    unittest.main(verbosity=1)
