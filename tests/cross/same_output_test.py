#!/usr/bin/env python3
"""Tests of same_output.py: the host's folian against itself passes; each
fault put behind it (one byte of a record, the exit status, the console
text, a lost tag) is found and named; and two programs that both give
nothing can't pass.

    python3 tests/cross/same_output_test.py HOST_FOLIAN HOST_GEN_LIST
"""

import pathlib
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
FOLIAN = GEN_LIST = ""

# Runs folian, then changes what it gave as the mode says.
FAULTY = r"""
import subprocess, sys
mode, program, *arguments = sys.argv[1:]
if mode == "tag":
    arguments = arguments[:1]
done = subprocess.run([program, *arguments], capture_output=True)
out, err, status = done.stdout, done.stderr, done.returncode
if mode == "byte" and len(out) > 5000:
    out = out[:4321] + bytes([out[4321] ^ 0x20]) + out[4322:]
if mode == "status" and status == 1:
    status = 0
if mode == "console" and err:
    err += b"\r\n"
sys.stdout.buffer.write(out)
sys.stderr.buffer.write(err)
sys.exit(status)
"""


class SameOutput(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.faulty = pathlib.Path(self.dir.name, "faulty.py")
        self.faulty.write_text(FAULTY)

    def compare(self, command, expected=None):
        done = subprocess.run(
            [sys.executable, HERE / "same_output.py", "--expected", expected or FOLIAN, "--gen-list", GEN_LIST,
             "--work", self.dir.name, "--count", "8", "--"] + command,
            capture_output=True, text=True, errors="replace")
        return done.returncode, done.stdout + done.stderr

    def with_fault(self, mode):
        return [sys.executable, str(self.faulty), mode, FOLIAN]

    def test_the_same_program_passes(self):
        for command in ([FOLIAN], self.with_fault("none")):
            status, report = self.compare(command)
            self.assertEqual(status, 0, report)
            self.assertIn("35 runs, 0 differ", report)

    def test_each_fault_is_found_and_named(self):
        faults = {
            "byte": ("standard output", "part at byte 4321 (record 66)"),
            "status": ("exit status: 1 expected, 0 got", "a missing name"),
            "console": ("the console (standard error)", "a missing name"),
            "tag": ("standard output", ", tagged: folian"),
        }
        for mode, words in faults.items():
            with self.subTest(mode):
                status, report = self.compare(self.with_fault(mode))
                self.assertEqual(status, 1, report)
                for word in words:
                    self.assertIn(word, report)

    def test_a_host_build_without_records_cant_pass(self):
        # Both programs write nothing and end with status 0.
        nothing = pathlib.Path(self.dir.name, "nothing")
        nothing.write_text("#!/bin/sh\nexit 0\n")
        nothing.chmod(0o755)
        status, report = self.compare([str(nothing)], expected=str(nothing))
        self.assertEqual(status, 1, report)
        self.assertIn("the host build itself", report)


if __name__ == "__main__":
    FOLIAN, GEN_LIST = (str(pathlib.Path(a).resolve()) for a in sys.argv[1:3])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
