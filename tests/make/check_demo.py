#!/usr/bin/env python3
"""make demo on a machine without GoogleTest, as a new user meets it.

    check_demo.py --make MAKE --ctest CTEST --work FOLDER [-- CMAKE_ARG...]

Configures a fresh build in FOLDER/build through the tree's Makefile with
GoogleTest kept out of reach (CMAKE_DISABLE_FIND_PACKAGE_GTest), and the
CMake arguments given:
- `make demo` must succeed, build the program and nothing else, print no
  "Entering directory" lines of make's, and show the command that it runs
  (a `$ ` line) and below it the records that the program gives for
  examples/files.bbs tagged /new; that command, typed into a shell in the
  tree's top folder, must give those records;
- `make test` in the same build must fail before building anything,
  saying that it needs GoogleTest and where Debian has it;
- CTest run on that build (as make package runs it) must fail, saying
  the same, rather than pass with no tests.

Every fault is listed; the exit status is 1 when there is any, else 0.
"""

import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "conversion"))
import record_layout  # noqa: E402  tests/conversion/record_layout.py: the layout of a record, from src

# The demo's command: the list is opened in the current folder.
COMMAND = re.compile(rb"^\$ (cd examples && \S*/folian files\.bbs /new)\n", re.M)
RECORD = record_layout.SIZE
NEEDS = "make test needs GoogleTest (Debian: libgtest-dev)"


def make(tool, target, build, cmake_args):
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    arguments = " ".join(["-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"] + cmake_args)
    # In the tree's top folder, as a user types it there.
    command = [tool, target, f"BUILD={build}", "JOBS=2", f"CMAKE_ARGS={arguments}"]
    return subprocess.run(command, cwd=ROOT, env=env, capture_output=True, check=False)


def programs(build):
    """The names of the programs built in the folder, CMake's own probes aside."""
    return sorted(path.name for path in build.rglob("*")
                  if path.is_file() and os.access(path, os.X_OK) and "CMakeFiles" not in path.parts)


def check(tool, ctest, work, cmake_args):
    faults = []
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    build = work / "build"

    demo = make(tool, "demo", build, cmake_args)
    if demo.returncode != 0:
        return [f"make demo without GoogleTest: status {demo.returncode}:\n"
                f"{(demo.stdout + demo.stderr).decode(errors='replace')[-3000:]}"]
    command = COMMAND.search(demo.stdout)
    shown = demo.stdout[command.end() :] if command else b""
    expected = subprocess.run([str(build / "folian"), "files.bbs", "/new"], cwd=ROOT / "examples",
                              capture_output=True, check=False).stdout
    if not command:
        faults.append(f"make demo shows no '$ cd examples && .../folian files.bbs /new' line:"
                      f" {demo.stdout[-600:]!r}")
    elif not expected or len(expected) % RECORD != 0 or shown != expected:
        faults.append(f"make demo shows {shown[:200]!r}..., not the records of examples/files.bbs"
                      f" ({len(expected) // RECORD} of them)")
    else:
        typed = subprocess.run(["bash", "-c", command.group(1).decode()], cwd=ROOT, capture_output=True, check=False)
        if (typed.returncode, typed.stdout, typed.stderr) != (0, expected, b""):
            faults.append(f"make demo's command {command.group(1)!r}, typed in {ROOT}, gives status"
                          f" {typed.returncode} and {typed.stdout[:130]!r}, not the records it shows")
    entering = [line for line in (demo.stdout + demo.stderr).splitlines() if b"Entering directory" in line]
    if entering:
        faults.append(f"make demo prints make's directory lines: {entering[:2]}")
    if programs(build) != ["folian"]:
        faults.append(f"make demo built {programs(build)}, not the program alone")

    test = make(tool, "test", build, cmake_args)
    said = test.stderr.decode(errors="replace")
    if test.returncode == 0 or NEEDS not in said:
        faults.append(f"make test without GoogleTest: status {test.returncode}, saying {said[-500:]!r},"
                      f" not failing with {NEEDS!r}")
    if programs(build) != ["folian"]:
        faults.append(f"make test without GoogleTest built {programs(build)} before it stopped")

    tested = subprocess.run([ctest, "--test-dir", str(build), "--output-on-failure"], capture_output=True, check=False)
    said = tested.stdout.decode(errors="replace")
    if tested.returncode == 0 or NEEDS not in said:
        faults.append(f"ctest without GoogleTest: status {tested.returncode}, saying {said[-500:]!r},"
                      f" not failing with {NEEDS!r}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--make", required=True, help="GNU make")
    parser.add_argument("--ctest", required=True, help="CTest")
    parser.add_argument("--work", required=True, type=pathlib.Path, help="a folder of the test's own")
    parser.add_argument("cmake_args", nargs="*", help="more CMake arguments for the configure")
    args = parser.parse_args()
    faults = check(args.make, args.ctest, args.work.resolve(), args.cmake_args)
    for fault in faults:
        print(f"FAIL {fault}")
    if faults:
        return 1
    print("make demo builds the program alone without GoogleTest, and make test and CTest say they need it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
