#!/usr/bin/env python3
"""The file name of the BBS archive of a version: an 8.3 DOS name with the
version in it, as file areas name archives, so that the archives of two
versions, and the FreeDOS package (FOLIAN.ZIP), can lie in one folder.

    bbs_name.py [X.Y.Z]      (default: the version CMakeLists.txt sets, as
                             packaging/version.py reads it)

prints the name. The eight characters are FOLIAN and the major and minor
version, FOLIA and all three numbers when the patch level isn't 0:

    1.0.0  FOLIAN10.ZIP      1.2.0  FOLIAN12.ZIP      1.2.3  FOLIA123.ZIP

so each version has a name of its own. A version with a number above 9
has no such name (eight characters don't hold it): it is refused, with
status 1, until the rule is widened.
"""

import re
import sys

from version import project_version


class Refused(Exception):
    pass


def bbs_name(version):
    """FOLIAN10.ZIP for 1.0.0, FOLIA123.ZIP for 1.2.3."""
    found = re.fullmatch(r"([0-9]+)\.([0-9]+)\.([0-9]+)", version)
    if not found:
        raise Refused(f"the version {version!r} is not of the form X.Y.Z")
    major, minor, patch = (int(number) for number in found.groups())
    if max(major, minor, patch) > 9:
        raise Refused(f"the version {version} has a number above 9: the BBS archive's 8.3 name can't hold it")
    return f"FOLIAN{major}{minor}.ZIP" if patch == 0 else f"FOLIA{major}{minor}{patch}.ZIP"



def main():
    if len(sys.argv) > 2 or sys.argv[1:2] in (["-h"], ["--help"]):
        print(__doc__.strip())
        return 0 if len(sys.argv) == 2 else 2
    try:
        print(bbs_name(sys.argv[1] if len(sys.argv) == 2 else project_version()))
    except Refused as refused:
        print(f"bbs_name.py: {refused}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
