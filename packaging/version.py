#!/usr/bin/env python3
"""What this source tree says of itself: the version that CMakeLists.txt's
project(folian VERSION ...) sets, and, in a tree that git archive exported
(the unpacked release tarball), the commit and its time. The one reader of
both, for the Makefile, make release, the build and the checks.

    version.py [TREE]              prints the version
    version.py --exported [TREE]   prints "COMMIT SECONDS" when TREE was
                                   exported by git archive, else nothing,
                                   with status 1

TREE defaults to this tree. A tree that sets no version gives status 1.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
# Filled in by git archive (export-subst): the commit and its time.
EXPORTED = re.compile(r"^([0-9a-f]{40,64}) ([0-9]+)$", re.M)


def cmake_version(text):
    """The version that a CMakeLists.txt's project(folian ...) sets, or None."""
    found = re.search(r"project\s*\(\s*folian\b[^)]*\bVERSION\s+([0-9][0-9.]*)", text)
    return found.group(1) if found else None


def project_version(cmakelists=ROOT / "CMakeLists.txt"):
    version = cmake_version(pathlib.Path(cmakelists).read_text(encoding="utf-8"))
    if not version:
        raise SystemExit(f"{cmakelists}: no project(folian VERSION ...)")
    return version


def exported(tree=ROOT):
    """(commit, seconds) of a tree that git archive exported, else None."""
    try:
        text = (pathlib.Path(tree) / "packaging" / "source-commit").read_text(encoding="ascii")
    except (OSError, UnicodeError):
        return None
    found = EXPORTED.search(text)
    return (found.group(1), int(found.group(2))) if found else None


def main():
    arguments = sys.argv[1:]
    if arguments[:1] in (["-h"], ["--help"]):
        print(__doc__.strip())
        return 0
    export = arguments[:1] == ["--exported"]
    arguments = arguments[1:] if export else arguments
    if len(arguments) > 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    tree = pathlib.Path(arguments[0]) if arguments else ROOT
    if export:
        found = exported(tree)
        if found:
            print(*found)
        return 0 if found else 1
    print(project_version(tree / "CMakeLists.txt"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
