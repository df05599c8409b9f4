#!/usr/bin/env python3
"""Checks the release files that `make release` put into a folder.

    check_release.py [RELEASE_DIR]      (default build-release)

- The folder holds the five release files of this tree's version (the
  BBS archive by its 8.3 name, as packaging/bbs_name.py gives it, and
  freedos/FOLIAN.ZIP in a folder of its own) and SHA256SUMS, and
  `sha256sum -c SHA256SUMS` passes in it.
- The source tarball is the commit's tree (the commit is read from the
  tarball), with root as owner, modes 644 and 755 and the commit's time;
  unpacked into an empty folder, `make test` (without the checks that
  compile the source apart from the build, which the checkout's make test
  ran) and `make demo` pass there with a git that fails whenever it is
  called first on the PATH; and `make release` there, with that git, gives
  the other four release files byte for byte.
- CHANGELOG.md's newest entry is dated by the commit that set its version.
- The Debian package: lintian --pedantic with info and experimental tags
  finds nothing, but for a tag about the maintainer's own address (the
  package is built with whatever address the packager gives); it holds
  the files it should, root's, with the commit's time; its program gives
  the records and exit statuses of the tarball's own build.
- The Windows zip passes tests/dist/check_win64.py (its program
  stripped), the BBS archive tests/dist/check_dist.py, and their entries
  carry the commit's time.
- The FreeDOS package passes tests/dist/check_freedos.py; its entries and
  those of its SOURCES.ZIP carry the commit's time, its LSM file the
  commit's date and the Debian package's maintainer; its FOLIAN.COM and
  FOLIAN.TXT are the BBS archive's, and SOURCES.ZIP holds the tarball's
  files, in its order.
- A second `make release` from the same commit, into another folder,
  gives the same bytes (skipped with --no-rerun). It packs the Debian
  package without running the tests again (release.sh --untested): the
  first release ran them on the same source, and the same bytes show
  that it built the same package.

Every fault is listed; the exit status is 1 when there is any, else 0.
"""

import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "dist"))
import check_dist  # noqa: E402
import check_freedos  # noqa: E402
import check_win64  # noqa: E402

DEB_FILES = {
    "./usr/bin/folian",
    "./usr/share/doc/folian/changelog.gz",
    "./usr/share/doc/folian/copyright",
    "./usr/share/lintian/overrides/folian",
    "./usr/share/man/man1/folian.1.gz",
}
# Only a hint that names the maintainer's address may remain.
LINTIAN = ["lintian", "--pedantic", "--display-info", "--display-experimental", "--no-tag-display-limit"]
FAKE_GIT = """#!/bin/sh
echo "git $*" >> "{log}"
echo "git is not there: the unpacked source must build without it" >&2
exit 127
"""

faults = []


def fault(text):
    faults.append(text)
    print(f"FAIL {text}", flush=True)


def passed(text, since=None):
    """text as passed, unless a fault was found since the count `since`."""
    if since is None or len(faults) == since:
        print(f"ok   {text}", flush=True)


def run(command, **options):
    options.setdefault("text", True)
    if options["text"]:
        options.setdefault("errors", "replace")
    return subprocess.run(command, capture_output=True, **options)


def release_files(folder):
    """The files in the folder and its folders, by their relative names."""
    return sorted(path.relative_to(folder).as_posix() for path in folder.rglob("*") if not path.is_dir())


def check_sums(folder, names):
    present = release_files(folder)
    if present != sorted(names + ["SHA256SUMS"]):
        fault(f"{folder} holds {present}, not {sorted(names + ['SHA256SUMS'])}")
    listed = sorted(line.split(None, 1)[1].lstrip("*") for line in (folder / "SHA256SUMS").read_text().splitlines())
    if listed != sorted(names):
        fault(f"SHA256SUMS lists {listed}, not {sorted(names)}")
    result = run(["sha256sum", "-c", "--strict", "SHA256SUMS"], cwd=folder)
    if result.returncode != 0:
        fault(f"sha256sum -c SHA256SUMS:\n{result.stdout}{result.stderr}")
    else:
        passed(f"sha256sum -c SHA256SUMS: {', '.join(sorted(listed))}")


def check_tarball(tarball, name, commit, epoch):
    since = len(faults)
    with tarfile.open(tarball) as archive:
        members = archive.getmembers()
    files = sorted(m.name[len(name) + 1 :] for m in members if m.isfile() or m.issym())
    tracked = run(["git", "-C", str(ROOT), "ls-tree", "-r", "--name-only", commit]).stdout.split()
    if files != sorted(tracked):
        fault(f"{tarball.name}: not the tree of {commit}: {sorted(set(files) ^ set(tracked))[:10]} differ")
    for member in members:
        where = f"{tarball.name}: {member.name}"
        if not (member.name == name or member.name.startswith(name + "/")):
            fault(f"{where}: outside {name}/")
        if (member.uid, member.gid, member.uname, member.gname) != (0, 0, "root", "root"):
            fault(f"{where}: owned by {member.uname or member.uid}:{member.gname or member.gid}, not root")
        if member.mode not in (0o644, 0o755):
            fault(f"{where}: mode {member.mode:o}")
        if member.mtime != epoch:
            fault(f"{where}: time {member.mtime}, not the commit's {epoch}")
    passed(f"{tarball.name}: the tree of {commit[:12]}, {len(files)} files, root's, the commit's time", since)


def check_unpacked_source(tarball, name, work):
    """make test and make demo in the unpacked tarball, with no git to call."""
    top = work / "unpacked"
    top.mkdir()
    unpacked = run(["tar", "-xzf", str(tarball), "-C", str(top)])
    if unpacked.returncode != 0:
        fault(f"{tarball.name}: tar can't unpack it: {unpacked.stderr}")
        return top / "none"
    tree = top / name
    if sorted(p.name for p in top.iterdir()) != [name] or (tree / ".git").exists():
        fault(f"{tarball.name}: unpacks into {sorted(p.name for p in top.iterdir())}, not just {name}/ without .git")
    bin_dir = work / "fake-bin"
    bin_dir.mkdir()
    calls = work / "git-calls.log"
    (bin_dir / "git").write_text(FAKE_GIT.format(log=calls))
    (bin_dir / "git").chmod(0o755)
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    env.update(PATH=f"{bin_dir}:{os.environ['PATH']}", GIT_CEILING_DIRECTORIES=str(top))
    # make test as the Makefile's other builds of the same tests run it: the
    # checks that compile the source apart from the build ran in the
    # checkout's make test, and give the same there ($(REPEAT) leaves them
    # out). The caller's CMAKE_ARGS (CI's warnings as errors) pass on.
    repeat = f"CMAKE_ARGS=$(REPEAT) {os.environ.get('CMAKE_ARGS', '')}".strip()
    jobs = [f"JOBS={os.environ['JOBS']}"] if os.environ.get("JOBS") else []
    for target, settings in (("test", [repeat]), ("demo", [])):
        result = run(["make", "-C", str(tree), target] + settings + jobs, env=env)
        if result.returncode != 0:
            fault(f"make {target} in the unpacked {name}/ failed:\n{(result.stdout + result.stderr)[-4000:]}")
        else:
            summary = re.findall(r"^.*tests passed.*$", result.stdout, re.M)
            passed(f"make {target} in the unpacked {name}/" + (f": {summary[-1]}" if summary else ""))
    if calls.exists():
        fault(f"the unpacked source called git: {calls.read_text().strip()}")
    return tree / "build" / "folian"


def release_again(what, tree, env, folder, again, names):
    """release.sh --untested in tree, into again: the files named, and
    SHA256SUMS, must be there and no others, and those named the same bytes
    as in folder. What it gave, or None when it failed."""
    result = run(["bash", str(tree / "packaging" / "release.sh"), "--untested"], env=env, cwd=tree)
    if result.returncode != 0:
        fault(f"{what} failed:\n{(result.stdout + result.stderr)[-4000:]}")
        return None
    if release_files(again) != sorted(set(names) | {"SHA256SUMS"}):
        fault(f"{what} gives {release_files(again)}, not {sorted(names)} and SHA256SUMS")
        return None
    differ = [name for name in names if (again / name).read_bytes() != (folder / name).read_bytes()]
    if differ:
        fault(f"{what} gives other bytes: {differ}")
        return None
    return names


def check_release_from_tarball(folder, tree, names, maintainer, work):
    """make release in the unpacked tarball, with no git to call, gives the
    release's files but the tarball, byte for byte. It packs the Debian
    package without running the tests again (release.sh --untested): the
    first release ran them on the same source, and the same bytes show that
    it built the same package."""
    if not (tree / "packaging" / "release.sh").is_file():
        fault(f"no unpacked tarball in {tree} to make a release in")
        return
    calls = work / "git-calls.log"
    calls.unlink(missing_ok=True)
    again = work / "from-tarball"
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    env.update(PATH=f"{work / 'fake-bin'}:{os.environ['PATH']}", GIT_CEILING_DIRECTORIES=str(tree.parent),
               MAINTAINER=maintainer, RELEASE_DIR=str(again))
    made = [name for name in names if not name.endswith(".tar.gz")]
    same = release_again("make release in the unpacked tarball", tree, env, folder, again, made)
    if calls.exists():
        fault(f"make release in the unpacked tarball called git: {calls.read_text().strip()}")
    elif same:
        passed(f"make release in the unpacked tarball, without git, gives the same bytes: {', '.join(made)}")


def check_changelog_date(commit):
    """The newest CHANGELOG.md entry is dated by the commit that set its
    version in CMakeLists.txt (the day of its author date, UTC)."""
    sys.path.insert(0, str(ROOT / "packaging"))
    import debian_docs

    text = run(["git", "-C", str(ROOT), "show", f"{commit}:CHANGELOG.md"]).stdout
    version, date, _ = debian_docs.read_entries(text)[0]
    made = run(["git", "-C", str(ROOT), "log", "-1", "--date=format-local:%Y-%m-%d", "--format=%ad",
                "-G", r"^project\(folian VERSION", commit, "--", "CMakeLists.txt"], env=dict(os.environ, TZ="UTC0"))
    day = made.stdout.strip()
    if day != date.isoformat():
        fault(f"CHANGELOG.md dates {version} {date}, but the commit that set that version is of {day or 'no day'}")
    else:
        passed(f"CHANGELOG.md's {version} is dated {day}, by the commit that set the version")


def check_deb(deb, epoch, reference, work):
    maintainer = run(["dpkg-deb", "-f", str(deb), "Maintainer"]).stdout.strip()
    address = re.search(r"<([^<>]+)>", maintainer)
    result = run(LINTIAN + [str(deb)])
    hints = [line for line in result.stdout.splitlines() if re.match(r"^[EWIPX]: ", line)]
    left = [line for line in hints if not (address and address.group(1) in line)]
    if left:
        fault(f"lintian on {deb.name}:\n" + "\n".join(left))
    elif result.returncode != 0 and not hints:
        fault(f"lintian on {deb.name} failed (status {result.returncode}): {result.stderr.strip()}")
    else:
        allowed = f"; only about the maintainer's address: {hints}" if hints else ""
        passed(f"lintian --pedantic -I -E on {deb.name}: nothing{allowed}")

    since = len(faults)
    listing = run(["dpkg-deb", "--fsys-tarfile", str(deb)], text=False)
    tar_path = work / "data.tar"
    tar_path.write_bytes(listing.stdout)
    with tarfile.open(tar_path) as archive:
        members = archive.getmembers()
        files = {m.name for m in members if not m.isdir()}
        if files != DEB_FILES:
            fault(f"{deb.name} holds {sorted(files)}, not {sorted(DEB_FILES)}")
        for member in members:
            if (member.uid, member.gid) != (0, 0) or member.mtime != epoch:
                fault(f"{deb.name}: {member.name}: owner {member.uid}:{member.gid}, time {member.mtime};"
                      f" not root's with the commit's time {epoch}")
    root = work / "deb"
    if run(["dpkg-deb", "-x", str(deb), str(root)]).returncode != 0:
        fault(f"dpkg-deb can't unpack {deb.name}")
    program = root / "usr" / "bin" / "folian"
    passed(f"{deb.name}: {len(files)} files, root's, the commit's time", since)

    if not reference.exists():
        fault(f"no {reference} to compare the packaged program with")
        return
    since = len(faults)
    examples = ROOT / "examples"
    for arguments in (["files.bbs", "/new"], ["files.bbs"], [], ["no-such-list"]):
        runs = [subprocess.run([str(p)] + arguments, cwd=examples, capture_output=True) for p in (program, reference)]
        if (runs[0].returncode, runs[0].stdout, runs[0].stderr) != (runs[1].returncode, runs[1].stdout, runs[1].stderr):
            fault(f"the packaged folian {' '.join(arguments)} differs from the build's: status "
                  f"{runs[0].returncode} and {runs[1].returncode}")
    passed("the packaged program gives the same records, messages and statuses as the tarball's build", since)


def zip_time_faults(path, epoch):
    # The zip format keeps local time to two seconds (the archives are made
    # in UTC): an odd second is rounded down by Python's zipfile, up by zip.
    stamps = {time.gmtime(epoch - epoch % 2)[:6], time.gmtime(epoch + epoch % 2)[:6]}
    with zipfile.ZipFile(path) as archive:
        return [
            f"{info.filename} at {info.date_time}, not the commit's {min(stamps)}"
            for info in archive.infolist()
            if info.date_time not in stamps
        ]


def check_freedos_package(package, dos, tarball, version, license_text, epoch, maintainer, work):
    """freedos/FOLIAN.ZIP: its own rules, and what it shares with the other files."""
    since = len(faults)
    where = "freedos/FOLIAN.ZIP"
    with zipfile.ZipFile(dos) as archive:
        bbs = {name: archive.read(name) for name in ("FOLIAN.COM", "FOLIAN.TXT") if name in archive.namelist()}
    com = work / "freedos-FOLIAN.COM"
    com.write_bytes(bbs.get("FOLIAN.COM", b""))
    found, lsm = check_freedos.check(package, com, version, license_text)
    for text in found + zip_time_faults(package, epoch):
        fault(f"{where}: {text}")
    if found:
        return
    date = time.strftime("%Y-%m-%d", time.gmtime(epoch))
    if lsm["Entered-date"] != date:
        fault(f"{where}: the LSM's Entered-date is {lsm['Entered-date']}, not the commit's {date}")
    if lsm["Maintained-by"] != maintainer:
        fault(f"{where}: the LSM's Maintained-by is {lsm['Maintained-by']!r}, not the Debian package's {maintainer!r}")
    sources = work / "SOURCES.ZIP"
    with zipfile.ZipFile(package) as archive:
        if archive.read(check_freedos.MANUAL) != bbs.get("FOLIAN.TXT"):
            fault(f"{where}: {check_freedos.MANUAL} is not {dos.name}'s FOLIAN.TXT")
        sources.write_bytes(archive.read(check_freedos.SOURCES))
    late = zip_time_faults(sources, epoch)
    if late:
        fault(f"{where}: SOURCES.ZIP: {len(late)} entries not at the commit's time, such as {late[0]}")
    with tarfile.open(tarball) as archive:
        tree = [(member.name, archive.extractfile(member).read()) for member in archive if member.isfile()]
    with zipfile.ZipFile(sources) as archive:
        packed = [(info.filename, archive.read(info)) for info in archive.infolist()]
    if packed != tree:
        at = next(i for i in range(max(len(packed), len(tree))) if packed[i : i + 1] != tree[i : i + 1])
        first = (packed[at : at + 1] or tree[at : at + 1])[0][0]
        fault(f"{where}: SOURCES.ZIP does not hold the files of {tarball.name}, in its order: from entry {at + 1},"
              f" {first}, on")
    passed(f"{where}: its names, LSM and texts, the commit's time and date, {dos.name}'s program and manual,"
           f" the {len(tree)} files of {tarball.name}", since)


def check_rerun(folder, maintainer, work):
    again = work / "again"
    env = dict(os.environ, MAINTAINER=maintainer, RELEASE_DIR=str(again))
    if release_again("a second make release", ROOT, env, folder, again, release_files(folder)):
        passed(f"a second make release gives the same bytes: {(folder / 'SHA256SUMS').read_text().strip()}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", type=pathlib.Path, default=ROOT / "build-release")
    parser.add_argument("--no-rerun", action="store_true", help="don't check the bytes with a second make release")
    args = parser.parse_args()
    folder = args.folder.resolve()
    missing = [tool for tool in ("git", "lintian", "dpkg", "dpkg-deb", "sha256sum", "tar", "gzip", "make")
               if shutil.which(tool) is None]
    if missing:
        print(f"FAIL the release check needs {', '.join(missing)}",
              "(Debian: git, lintian, dpkg, coreutils, tar, gzip, make)")
        return 1
    version = check_dist.project_version(ROOT / "CMakeLists.txt")
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    name = f"folian-{version}"
    tarball, deb = folder / f"{name}.tar.gz", folder / f"folian_{version}_{arch}.deb"
    bbs = check_dist.bbs_name(version)
    win64, dos, freedos = folder / f"{name}-win64.zip", folder / bbs, folder / "freedos" / "FOLIAN.ZIP"
    names = [p.relative_to(folder).as_posix() for p in (tarball, deb, win64, dos, freedos)]
    if not all((folder / n).exists() for n in names + ["SHA256SUMS"]):
        print(f"FAIL {folder} lacks some of {names} and SHA256SUMS: run make release first")
        return 1

    check_sums(folder, names)
    # git archive keeps the commit's id in the tarball's first header.
    with subprocess.Popen(["gzip", "-dc", str(tarball)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL) as unzipped:
        commit = run(["git", "get-tar-commit-id"], stdin=unzipped.stdout).stdout.strip()
    head = run(["git", "-C", str(ROOT), "rev-parse", "HEAD"]).stdout.strip()
    if not commit:
        fault(f"{tarball.name}: no commit id in it (not made by git archive)")
        return 1
    epoch = int(run(["git", "-C", str(ROOT), "log", "-1", "--format=%ct", commit]).stdout.strip() or -1)
    if epoch < 0:
        fault(f"{tarball.name} was made from {commit}, which this checkout lacks")
        return 1

    with tempfile.TemporaryDirectory(prefix="folian-release-check.") as temp:
        work = pathlib.Path(temp)
        check_tarball(tarball, name, commit, epoch)
        check_changelog_date(commit)
        reference = check_unpacked_source(tarball, name, work)
        check_deb(deb, epoch, reference, work)

        license_text = (ROOT / "LICENSE").read_text(encoding="ascii")
        win64_faults = check_win64.check(win64, None, version, license_text)
        with zipfile.ZipFile(dos) as archive:
            com = work / "FOLIAN.COM"
            com.write_bytes(archive.read("FOLIAN.COM") if "FOLIAN.COM" in archive.namelist() else b"")
        dos_faults = check_dist.check(dos, com, version, license_text)
        for path, found in ((win64, win64_faults), (dos, dos_faults)):
            found += zip_time_faults(path, epoch)
            for text in found:
                fault(f"{path.name}: {text}")
            if not found:
                passed(f"{path.name}: its names and text rules, the commit's time")
        maintainer = run(["dpkg-deb", "-f", str(deb), "Maintainer"]).stdout.strip()
        check_freedos_package(freedos, dos, tarball, version, license_text, epoch, maintainer, work)

        check_release_from_tarball(folder, reference.parent.parent, names, maintainer, work)
        if args.no_rerun:
            print("--   a second make release: not run (--no-rerun)")
        elif commit != head:
            fault(f"{folder} was made from {commit[:12]}, the checkout is at {head[:12]}: run make release again")
        else:
            check_rerun(folder, maintainer, work)

    if faults:
        print(f"release check: {len(faults)} fault(s)")
        return 1
    print(f"release check: {folder}: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
