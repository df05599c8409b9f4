#!/usr/bin/env python3
"""Packs FOLIAN.ZIP as a FreeDOS package, the same byte for byte on every
run from the same files.

    pack_freedos.py --time SECONDS --version X.Y.Z [--maintainer WHO]
                    [--source TREE] OUT.ZIP LSM.in COM MANUAL LICENSE

The package holds, in this order, paths relative to the folder that the
user installs into:

  APPINFO/FOLIAN.LSM         LSM.in with @VERSION@, @ENTERED_DATE@ (the day
                             of SECONDS, UTC) and @MAINTAINER@ filled in
  BIN/FOLIAN.COM             COM
  DOC/FOLIAN/FOLIAN.TXT      MANUAL, the DOS manual as built (CR LF)
  DOC/FOLIAN/LICENSE.TXT     LICENSE
  SOURCE/FOLIAN/SOURCES.ZIP  the source tree, below folian-<version>/

LSM.in and LICENSE get CR LF line ends. TREE is a tarball of the source
(`make release` gives the one it releases), whose files go in with their
order and modes; or a folder (default: this tree): the files that git
tracks there when it is the top of a git work tree, else (the unpacked
release tarball, say) every file but those of the build folders (build*),
.git and __pycache__, in the order of their paths, which is the order of
git archive's tarball. WHO ("Name <address>") is the package's maintainer; without
one it is the authors, "the folian developers".

The package's entries are marked as made on MS-DOS, SOURCES.ZIP's as
made on Unix with their modes (644 or 755); all are deflated, have no
extra fields and carry the time stamp SECONDS.
"""

import argparse
import io
import pathlib
import subprocess
import sys
import tarfile
import time
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from pack_zip import pack_data, write_whole, zip_time  # noqa: E402
from version import exported  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[1]
AUTHORS = "the folian developers"
LSM_COLUMNS = 80


class Refused(Exception):
    pass


def crlf(data):
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def lsm_text(template, version, seconds, maintainer):
    """The LSM file, CR LF; refused when a filled-in line is too long."""
    filled = (
        template.replace("@VERSION@", version)
        .replace("@ENTERED_DATE@", time.strftime("%Y-%m-%d", time.gmtime(seconds)))
        .replace("@MAINTAINER@", maintainer or AUTHORS)
    )
    for number, line in enumerate(filled.splitlines(), 1):
        if len(line) > LSM_COLUMNS:
            raise Refused(f"the LSM's line {number} would have {len(line)} columns, more than {LSM_COLUMNS}: {line}")
    return crlf(filled.encode("ascii"))


def tarball_files(path):
    """(name, mode, bytes) of each file in the tarball, in its order."""
    files = []
    with tarfile.open(path) as archive:
        for member in archive:
            if member.isdir():
                continue
            if not member.isfile():
                raise Refused(f"{path}: {member.name} is not a plain file")
            files.append((member.name, member.mode, archive.extractfile(member).read()))
    return files


def tree_paths(tree):
    """The source files of a folder, relative, in the order of their paths
    (git archive's order too). A tree that git archive exported is taken
    as it is, without asking git."""
    top = None
    if exported(tree) is None:
        top = subprocess.run(
            ["git", "-C", str(tree), "rev-parse", "--show-toplevel"], capture_output=True, text=True, check=False
        )
    if top and top.returncode == 0 and pathlib.Path(top.stdout.strip()).resolve() == tree.resolve():
        listed = subprocess.run(["git", "-C", str(tree), "ls-files", "-z"], capture_output=True, check=True)
        names = [name.decode() for name in listed.stdout.split(b"\0") if name]
        return sorted(name for name in names if (tree / name).is_file())
    skipped = {".git", "__pycache__"}
    return sorted(
        path.relative_to(tree).as_posix()
        for path in tree.rglob("*")
        if path.is_file()
        and not path.relative_to(tree).parts[0].startswith("build")
        and not skipped & set(path.relative_to(tree).parts)
    )


def tree_files(tree, prefix):
    files = []
    for name in tree_paths(tree):
        path = tree / name
        if path.is_symlink():
            raise Refused(f"{path} is a symbolic link")
        mode = 0o755 if path.stat().st_mode & 0o100 else 0o644
        files.append((prefix + name, mode, path.read_bytes()))
    return files


def sources_zip(files, seconds):
    """The files as a zip archive, marked as made on Unix with their modes."""
    stamp = zip_time(seconds)
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, mode, data in files:
            info = zipfile.ZipInfo(name, stamp)
            info.create_system = 3
            info.external_attr = (0o100000 | (0o755 if mode & 0o100 else 0o644)) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)
    return buffer.getvalue()


def members(args):
    """The package's (name, bytes) members, in their order."""
    source = args.source
    if source.is_dir():
        files = tree_files(source, f"folian-{args.version}/")
    else:
        files = tarball_files(source)
    return [
        ("APPINFO/FOLIAN.LSM", lsm_text(args.lsm.read_text("ascii"), args.version, args.time, args.maintainer)),
        ("BIN/FOLIAN.COM", args.com.read_bytes()),
        ("DOC/FOLIAN/FOLIAN.TXT", args.manual.read_bytes()),
        ("DOC/FOLIAN/LICENSE.TXT", crlf(args.license.read_bytes())),
        ("SOURCE/FOLIAN/SOURCES.ZIP", sources_zip(files, args.time)),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--time", type=int, required=True, help="the entries' time stamp, seconds since 1970 UTC")
    parser.add_argument("--version", required=True, help="the version, as CMakeLists.txt sets it")
    parser.add_argument("--maintainer", default="", help='the package\'s maintainer, "Name <address>"')
    parser.add_argument("--source", type=pathlib.Path, default=ROOT, help="a tarball or a folder of the source")
    parser.add_argument("out", type=pathlib.Path)
    parser.add_argument("lsm", type=pathlib.Path, help="the LSM file's template")
    parser.add_argument("com", type=pathlib.Path, help="FOLIAN.COM")
    parser.add_argument("manual", type=pathlib.Path, help="FOLIAN.TXT, the DOS manual")
    parser.add_argument("license", type=pathlib.Path, help="LICENSE")
    args = parser.parse_args()
    failures = (OSError, Refused, tarfile.TarError, subprocess.CalledProcessError, UnicodeError)
    return write_whole(args.out, lambda part: pack_data(part, members(args), args.time), failures, "pack_freedos.py")


if __name__ == "__main__":
    sys.exit(main())
