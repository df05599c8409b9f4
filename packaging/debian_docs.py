#!/usr/bin/env python3
"""Writes the Debian package's changelog and copyright files.

    debian_docs.py changelog CHANGELOG.md VERSION MAINTAINER OUT
    debian_docs.py copyright LICENSE OUT

changelog: CHANGELOG.md in the Debian changelog format, every version
newest first, signed by MAINTAINER ("Name <address>") on the day its entry
names. The newest entry must be VERSION, the one CMakeLists.txt sets.

copyright: LICENSE as a machine-readable copyright file (the Debian
copyright format 1.0), its license named BSD-2-Clause.

A CHANGELOG.md that can't be read this way is refused with the line at
fault and exit status 1.
"""

import datetime
import pathlib
import re
import sys
import textwrap

HEADING = re.compile(r"^## ([0-9]+(?:\.[0-9]+)+) - ([0-9]{4}-[0-9]{2}-[0-9]{2})$")
MAINTAINER = re.compile(r"^[^<>@\s](?:[^<>@]*[^<>@\s])? <[^<>@\s]+@[^<>@\s.]+(?:\.[^<>@\s.]+)+>$")
COLUMNS = 78  # a changelog line may have at most 80


class Refused(Exception):
    pass


def version_key(version):
    return tuple(int(part) for part in version.split("."))


def plain(text):
    """Markdown's inline code marks dropped: the changelog is plain text."""
    return text.replace("`", "")


def read_entries(text, name="CHANGELOG.md"):
    """[(version, date, [item, ...]), ...] in the file's order.

    Each entry is a "## X.Y.Z - YYYY-MM-DD" heading and paragraphs and
    "- " items below it; a line indented by two blanks continues an item.
    """
    entries = []
    item = None
    for number, line in enumerate(text.splitlines(), 1):
        where = f"{name} line {number}"
        if line.startswith("## "):
            found = HEADING.match(line)
            if not found:
                raise Refused(f"{where}: not a heading of the form '## 1.2.3 - 2026-12-22': {line!r}")
            try:
                date = datetime.date.fromisoformat(found.group(2))
            except ValueError:
                raise Refused(f"{where}: {found.group(2)} is not a date") from None
            entries.append((found.group(1), date, []))
            item = None
        elif not entries:
            continue  # the title and the introduction
        elif line.strip() == "":
            item = None
        elif line.startswith("#"):
            raise Refused(f"{where}: only '## ' headings are read: {line!r}")
        elif line.startswith("- "):
            item = [line[2:].strip()]
            entries[-1][2].append(item)
        elif line.startswith("  ") and item is not None:
            item.append(line.strip())
        elif line.startswith(" "):
            raise Refused(f"{where}: an indented line that continues no item: {line!r}")
        elif item is None:
            item = [line.strip()]  # a paragraph, an item of its own
            entries[-1][2].append(item)
        else:
            item.append(line.strip())
    if not entries:
        raise Refused(f"{name}: no version heading ('## 1.2.3 - 2026-12-22')")
    for (newer, newer_date, items), (older, older_date, _) in zip(entries, entries[1:] + [(None, None, [])]):
        if not items:
            raise Refused(f"{name}: the entry for {newer} says nothing")
        if older is not None and (version_key(older) >= version_key(newer) or older_date > newer_date):
            raise Refused(f"{name}: {older} ({older_date}) follows {newer} ({newer_date}); newest first")
    return [(version, date, [" ".join(words) for words in items]) for version, date, items in entries]


def debian_changelog(text, version, maintainer):
    if not MAINTAINER.match(maintainer):
        raise Refused(f"the maintainer must be given as 'Name <address>', not {maintainer!r}")
    entries = read_entries(text)
    if entries[0][0] != version:
        raise Refused(f"CHANGELOG.md: the newest entry is {entries[0][0]}, but CMakeLists.txt sets {version}")
    out = []
    for number, date, items in entries:
        out.append(f"folian ({number}) unstable; urgency=medium\n\n")
        for item in items:
            wrapped = textwrap.wrap(
                plain(item), COLUMNS, initial_indent="  * ", subsequent_indent="    ", break_on_hyphens=False
            )
            out.append("\n".join(wrapped) + "\n")
        stamp = datetime.datetime.combine(date, datetime.time(), datetime.timezone.utc)
        out.append(f"\n -- {maintainer}  {stamp.strftime('%a, %d %b %Y %H:%M:%S +0000')}\n\n")
    return "".join(out).rstrip("\n") + "\n"


def debian_copyright(license_text):
    lines = license_text.rstrip("\n").split("\n")
    found = re.match(r"^Copyright \(c\) (.+)$", lines[0])
    if not found or lines[1:2] != [""]:
        raise Refused("LICENSE: the first line must be 'Copyright (c) <year> <holder>', then a blank line")
    body = "\n".join(f" {line}" if line else " ." for line in lines[2:])
    return (
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        "Upstream-Name: folian\n"
        "\n"
        "Files: *\n"
        f"Copyright: {found.group(1)}\n"
        "License: BSD-2-Clause\n"
        "\n"
        "License: BSD-2-Clause\n"
        f"{body}\n"
    )


def main(argv):
    try:
        if len(argv) == 6 and argv[1] == "changelog":
            result = debian_changelog(pathlib.Path(argv[2]).read_text(encoding="utf-8"), argv[3], argv[4])
        elif len(argv) == 4 and argv[1] == "copyright":
            result = debian_copyright(pathlib.Path(argv[2]).read_text(encoding="utf-8"))
        else:
            print(__doc__.strip(), file=sys.stderr)
            return 2
    except Refused as refusal:
        print(f"debian_docs.py: {refusal}", file=sys.stderr)
        return 1
    pathlib.Path(argv[-1]).write_text(result, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
