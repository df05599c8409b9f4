#!/usr/bin/env python3
"""Checks the FreeDOS package of folian against the rules of its kind.

    check_freedos.py ZIP COM [--version X.Y.Z] [--license LICENSE]

ZIP is the package (build-dos/freedos/FOLIAN.ZIP), COM the program it must
hold (build-dos/FOLIAN.COM). The version defaults to the one that
CMakeLists.txt's project() sets, the license to the tree's LICENSE.

- The package's own name is at most 8 characters of a-z, 0-9 and _, with
  .ZIP behind it: FreeDOS takes the package's name from it.
- Every entry is stored or deflated, intact and without extra fields.
- Every name is relative (no drive, no leading slash, no backslash, no
  "..") and every part of it an 8.3 DOS name; no two are the same but
  for case. Files lie under APPINFO\\ (only the LSM file), BIN\\ (programs
  only: .COM, .EXE, .BAT), DOC\\<name>\\, SOURCE\\<name>\\, HELP\\ or
  NLS\\; folder entries only for those folders.
- It holds APPINFO\\FOLIAN.LSM, BIN\\FOLIAN.COM (COM byte for byte),
  DOC\\FOLIAN\\FOLIAN.TXT, DOC\\FOLIAN\\LICENSE.TXT and
  SOURCE\\FOLIAN\\SOURCES.ZIP.
- The LSM file and the texts in DOC\\FOLIAN\\ are printable ASCII in
  lines of at most 80 columns, every one ended by CR LF.
- The LSM file is "Begin3", "Field: value" lines, each value perhaps
  continued on indented lines, and "End". It has each of the fields
  Title, Version, Entered-date, Description, Summary, Keywords, Author,
  Maintained-by, Primary-site, Original-site, Platforms and
  Copying-policy once, and no others: Title folian, Version the version,
  Entered-date a date as YYYY-MM-DD, Description on one line, Platforms
  naming DOS.
- FOLIAN.TXT names the version; LICENSE.TXT is LICENSE with CR LF.
- SOURCES.ZIP is an intact zip of stored or deflated entries, all below
  folian-<version>/, whose CMakeLists.txt sets the version.

Every fault is listed; the exit status is 1 when there is any, else 0.
"""

import argparse
import datetime
import io
import pathlib
import re
import sys
import zipfile
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from check_dist import (  # noqa: E402
    ROOT,
    check_text,
    cmake_version,
    crlf_lines,
    names_version,
    project_version,
    read_members,
    report,
)

LSM = "APPINFO/FOLIAN.LSM"
COM = "BIN/FOLIAN.COM"
MANUAL = "DOC/FOLIAN/FOLIAN.TXT"
LICENSE = "DOC/FOLIAN/LICENSE.TXT"
SOURCES = "SOURCE/FOLIAN/SOURCES.ZIP"
MEMBERS = (LSM, COM, MANUAL, LICENSE, SOURCES)
COLUMNS = 80
LSM_FIELDS = (
    "Title",
    "Version",
    "Entered-date",
    "Description",
    "Summary",
    "Keywords",
    "Author",
    "Maintained-by",
    "Primary-site",
    "Original-site",
    "Platforms",
    "Copying-policy",
)
PACKAGE_NAME = re.compile(r"^[a-z0-9_]{1,8}\.zip$", re.I)
DOS_NAME = re.compile(r"^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$", re.I)
PROGRAM = re.compile(r"\.(COM|EXE|BAT)$", re.I)
STORED_OR_DEFLATED = (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED)


def method_faults(where, archive):
    return [
        f"{where}{info.filename}: packed by method {info.compress_type}, not stored (0) or deflated (8)"
        for info in archive.infolist()
        if info.compress_type not in STORED_OR_DEFLATED
    ]


def name_faults(name, package):
    """Why an entry's name does not belong in a FreeDOS package, if it doesn't."""
    if "\\" in name or name.startswith("/") or ":" in name:
        return [f"{name}: not a relative name with / between its parts"]
    folder = name.endswith("/")
    parts = name.rstrip("/").split("/")
    faults = [f"{name}: {part!r} is not an 8.3 DOS name" for part in parts if not DOS_NAME.match(part)]
    if faults:
        return faults
    top = [part.upper() for part in parts]
    own = package.upper()
    if folder:
        allowed = top in (["APPINFO"], ["BIN"], ["DOC"], ["SOURCE"], ["HELP"], ["NLS"]) or (
            top[0] in ("DOC", "SOURCE") and len(top) >= 2 and top[1] == own
        )
    elif top[0] == "APPINFO":
        allowed = top == ["APPINFO", own + ".LSM"]
    elif top[0] == "BIN":
        allowed = len(top) == 2 and PROGRAM.search(top[1]) is not None
    elif top[0] in ("DOC", "SOURCE"):
        allowed = len(top) >= 3 and top[1] == own
    else:
        allowed = top[0] in ("HELP", "NLS") and len(top) == 2
    if not allowed:
        where = "folder" if folder else "file"
        return [f"{name}: a {where} outside APPINFO\\{own}.LSM, BIN\\ (programs), DOC\\{own}\\, SOURCE\\{own}\\, "
                "HELP\\ and NLS\\"]
    return []


def lsm_faults(lines, version):
    """The faults of the LSM file's lines (bytes, without their CR LF)."""
    faults = []
    text = [line.decode("ascii", "replace") for line in lines]
    if not text or text[0] != "Begin3":
        faults.append(f"{LSM}: does not begin with the line Begin3")
    if not text or text[-1] != "End":
        faults.append(f"{LSM}: does not end with the line End")
    fields = {}
    field = None
    for number, line in enumerate(text[1:-1], 2):
        if line[:1] in (" ", "\t") and line.strip():
            if field is None:
                faults.append(f"{LSM} line {number}: an indented line before any field")
            else:
                fields[field].append(line.strip())
            continue
        found = re.match(r"^([A-Za-z][A-Za-z-]*): *(.*)$", line)
        if not found or not found.group(2).strip():
            faults.append(f"{LSM} line {number}: not a 'Field: value' line, nor an indented continuation: {line!r}")
            field = None
            continue
        field = found.group(1)
        if field not in LSM_FIELDS:
            faults.append(f"{LSM} line {number}: {field} is not one of the fields {', '.join(LSM_FIELDS)}")
        if field in fields:
            faults.append(f"{LSM} line {number}: {field} a second time")
        fields[field] = [found.group(2).strip()]
    missing = [name for name in LSM_FIELDS if name not in fields]
    if missing:
        faults.append(f"{LSM}: no {', '.join(missing)}")
    value = {name: " ".join(parts) for name, parts in fields.items()}
    if "Title" in value and value["Title"].lower() != "folian":
        faults.append(f"{LSM}: Title is {value['Title']!r}, not folian")
    if "Version" in value and value["Version"] != version:
        faults.append(f"{LSM}: Version is {value['Version']!r}, not {version}")
    if "Entered-date" in value:
        try:
            if not re.match(r"^[0-9]{4}-[0-9]{2}-[0-9]{2}$", value["Entered-date"]):
                raise ValueError
            datetime.date.fromisoformat(value["Entered-date"])
        except ValueError:
            faults.append(f"{LSM}: Entered-date is {value['Entered-date']!r}, not a date as YYYY-MM-DD")
    if len(fields.get("Description", [])) > 1:
        faults.append(f"{LSM}: Description goes on over {len(fields['Description'])} lines, not one")
    if "Platforms" in value and not re.search(r"\bDOS\b", value["Platforms"]):
        faults.append(f"{LSM}: Platforms, {value['Platforms']!r}, does not name DOS")
    return faults, value


def sources_faults(data, version):
    """The faults of SOURCES.ZIP, the source tree."""
    try:
        archive = zipfile.ZipFile(io.BytesIO(data))
    except zipfile.BadZipFile as error:
        return [f"{SOURCES}: not a readable zip archive: {error}"]
    with archive:
        faults = method_faults(f"{SOURCES}: ", archive)
        try:
            broken = archive.testzip()
        except (zipfile.BadZipFile, zlib.error, NotImplementedError, EOFError) as error:
            broken = f"a member ({error})"
        if broken is not None:
            return faults + [f"{SOURCES}: {broken} is damaged (CRC or header)"]
        top = f"folian-{version}/"
        names = archive.namelist()
        outside = [name for name in names if not name.startswith(top)]
        if outside:
            faults.append(f"{SOURCES}: {len(outside)} entries not below {top}, such as {outside[0]}")
        if top + "CMakeLists.txt" not in names:
            faults.append(f"{SOURCES}: no {top}CMakeLists.txt")
        else:
            if cmake_version(archive.read(top + "CMakeLists.txt").decode("utf-8", "replace")) != version:
                faults.append(f"{SOURCES}: its CMakeLists.txt does not set the version {version}")
    return faults


def check(zip_path, com_path, version, license_text=None):
    """The faults of the package, and its LSM's values by field."""
    faults = []
    try:
        com = com_path.read_bytes()
    except OSError as error:
        return [f"{com_path}: can't be read: {error}"], {}
    if not PACKAGE_NAME.match(zip_path.name):
        faults.append(f"{zip_path.name}: not a package name of at most 8 characters a-z, 0-9 and _ with .ZIP")
    members = read_members(zip_path, None, faults)
    if members is None:
        return faults, {}
    with zipfile.ZipFile(zip_path) as archive:
        faults += method_faults("", archive)
        names = archive.namelist()
    package = zip_path.name.rsplit(".", 1)[0]
    for name in names:
        faults += name_faults(name, package)
    seen = {}
    for name in names:
        if name.upper() in seen:
            faults.append(f"{name}: the same DOS name as {seen[name.upper()]}")
        seen.setdefault(name.upper(), name)
    missing = [name for name in MEMBERS if name not in names]
    if missing:
        faults.append(f"{zip_path}: no {', '.join(missing)}")

    if COM in members and members[COM] != com:
        faults.append(f"{COM} in the package differs from {com_path}")

    lsm = {}
    for name in [LSM] + [name for name in names if name.upper().startswith("DOC/") and not name.endswith("/")]:
        if name not in members:
            continue
        lines = crlf_lines(name, members[name], faults)
        check_text(name, lines, COLUMNS, faults)
        if name == LSM:
            found, lsm = lsm_faults(lines, version)
            faults += found
        if name == MANUAL and not any(names_version(line, version) for line in lines):
            faults.append(f"{MANUAL}: the version {version} is nowhere in it")
    if license_text is not None and LICENSE in members:
        if members[LICENSE] != license_text.replace("\n", "\r\n").encode("ascii", "replace"):
            faults.append(f"{LICENSE}: not the words of LICENSE")
    if SOURCES in members:
        faults += sources_faults(members[SOURCES], version)
    return faults, lsm


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("zip", type=pathlib.Path, help="the package, freedos/FOLIAN.ZIP")
    parser.add_argument("com", type=pathlib.Path, help="the built FOLIAN.COM")
    parser.add_argument("--version", help="the version to find (default: the one CMakeLists.txt sets)")
    parser.add_argument("--license", type=pathlib.Path, default=ROOT / "LICENSE", help="the license (LICENSE)")
    args = parser.parse_args()
    version = args.version or project_version(ROOT / "CMakeLists.txt")

    faults, _ = check(args.zip, args.com, version, args.license.read_text(encoding="ascii"))
    return report(args.zip, MEMBERS, version, faults)


if __name__ == "__main__":
    sys.exit(main())
