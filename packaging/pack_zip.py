#!/usr/bin/env python3
"""Packs files into a zip archive that is the same, byte for byte, on
every run from the same files.

    pack_zip.py --time SECONDS OUT.zip FILE[=NAME] ...

Each FILE is stored as NAME (its own base name when no NAME is given), in
the order given, deflated at the best level, all with the time stamp
SECONDS (since 1970, UTC; the zip format starts at 1980). The entries are
marked as made on an MS-DOS file system, so no owners or Unix modes are
stored, and they have no extra fields.
"""

import argparse
import pathlib
import sys
import time
import zipfile

EARLIEST = 315532800  # 1980-01-01 00:00:00 UTC


def zip_time(seconds):
    """The zip time stamp of seconds since 1970, UTC."""
    return time.gmtime(max(seconds, EARLIEST))[:6]


def pack_data(out, members, seconds):
    """Packs (name, bytes) members, in their order."""
    stamp = zip_time(seconds)
    with zipfile.ZipFile(out, "w") as archive:
        for name, data in members:
            info = zipfile.ZipInfo(name, stamp)
            info.create_system = 0  # MS-DOS: the external attributes are DOS attributes,
            info.external_attr = 0x20  # here "archive" only (0 would make writestr store Unix modes)
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)


def pack(out, members, seconds):
    """Packs (path, name) members, in their order."""
    pack_data(out, [(name, pathlib.Path(path).read_bytes()) for path, name in members], seconds)


def write_whole(out, write, failures, tool):
    """write(part) makes out's .part file, which becomes out only when it
    is whole: a failure of the kinds failures is reported, as tool's, and
    the part removed. The exit status, 0 or 1."""
    part = out.with_name(out.name + ".part")
    try:
        write(part)
    except failures as error:
        print(f"{tool}: {error}", file=sys.stderr)
        part.unlink(missing_ok=True)
        return 1
    part.replace(out)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--time", type=int, required=True, help="the entries' time stamp, seconds since 1970 UTC")
    parser.add_argument("out", type=pathlib.Path)
    parser.add_argument("files", nargs="+", help="FILE or FILE=NAME")
    args = parser.parse_args()
    members = []
    for given in args.files:
        path, _, name = given.partition("=")
        members.append((path, name or pathlib.Path(path).name))
    return write_whole(args.out, lambda part: pack(part, members, args.time), (OSError,), "pack_zip.py")


if __name__ == "__main__":
    sys.exit(main())
