#!/usr/bin/env bash
# make release: every release file of a commit in RELEASE_DIR (the
# Makefile's), each named with the version:
#
#   folian-<version>.tar.gz       the source, as git archive gives it
#   folian_<version>_<arch>.deb   the Debian package (make package)
#   folian-<version>-win64.zip    folian.exe (stripped), README.txt,
#                                 LICENSE.txt
#   FOLIAN<major><minor>.ZIP      the BBS archive (make dos-dist), in an
#                                 8.3 name with the version, as
#                                 packaging/bbs_name.py gives it
#   freedos/FOLIAN.ZIP            the FreeDOS package (make freedos), in a
#                                 folder of its own: FreeDOS takes the
#                                 package's name from the file's
#   SHA256SUMS                    the sums of the files made
#
# In a git checkout the commit is the checked-out one: its source tarball
# is made first and unpacked into a folder of its own, and everything is
# built from there, so that the programs are the commit's, whatever the
# checkout holds besides. In the unpacked source tarball, which has no
# git, the commit is the one it was exported from (packaging/source-commit,
# filled in by git archive): the same files but the tarball, which is what
# the tree came from, are built from the tree, byte for byte those of the
# release made in the checkout.
#
# Every time stamp is the commit's (SOURCE_DATE_EPOCH), every archive has a
# fixed order and fixed owners and modes, and nothing of the caller's build
# settings is used: every run for the same commit gives the same bytes.
# MAINTAINER ("Name <address>") is the Debian package's maintainer, and the
# FreeDOS package's.
#
# release.sh --untested packs the Debian package without running its tests
# first: make release-check's second release, which only compares its
# bytes with those of a release made with the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "make release: $*" >&2; exit 1; }

package_tests=ON
case "${1-}" in
    "") ;;
    --untested) package_tests=OFF ;;
    *) fail "unknown option $1 (release.sh [--untested])" ;;
esac

[ -n "${MAINTAINER:-}" ] || fail 'the Debian package needs a maintainer: make release MAINTAINER="Name <address>"'
arch=$(dpkg --print-architecture 2>/dev/null) || fail "needs dpkg, for the Debian package"
work=
trap '[ -z "$work" ] || rm -rf "$work"' EXIT
work=$(mktemp -d "${TMPDIR:-/tmp}/folian-release.XXXXXX")

if exported=$(python3 packaging/version.py --exported); then
    commit=${exported% *}
    SOURCE_DATE_EPOCH=${exported#* }
    src=$(pwd)
    version=$(python3 packaging/version.py "$src") || fail "no version in $src/CMakeLists.txt"
    name=folian-$version
    tarball=
    freedos_source=
else
    command -v git >/dev/null || fail "needs git, to take the source from the commit (or the unpacked source tarball)"
    commit=$(git rev-parse --verify --quiet 'HEAD^{commit}') ||
        fail "needs a git checkout with a commit (or the unpacked source tarball)"
    if ! git diff --quiet HEAD --; then
        echo "make release: note: uncommitted changes are not in the release, which is made from commit $commit" >&2
    fi
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
    # The commit's tree first, for its version, which names the tarball's
    # folder; then the tarball. Owners root, modes 644 and 755, entries in
    # git's order, the commit's time.
    mkdir "$work/tree"
    git archive --format=tar "$commit" CMakeLists.txt packaging | tar -xf - -C "$work/tree"
    version=$(python3 "$work/tree/packaging/version.py" "$work/tree") || fail "no version in the commit's CMakeLists.txt"
    name=folian-$version
    tarball=$work/$name.tar.gz
    git -c tar.umask=0022 archive --format=tar --prefix="$name/" "$commit" | gzip -9n > "$tarball"
    tar -xzf "$tarball" -C "$work"
    src=$work/$name
    freedos_source=$tarball
fi

# The release is built one way only: no make variables, build folders,
# compilers or flags from the caller's make or environment. One setting
# passes: warnings as errors, -DFOLIAN_WERROR=ON in CMAKE_ARGS (as CI
# builds), which changes no byte of the release, only whether a warning
# stops it.
werror=
case " ${CMAKE_ARGS:-} " in
    *" -DFOLIAN_WERROR=ON "*) werror=-DFOLIAN_WERROR=ON ;;
esac
for variable in $(compgen -e); do
    case $variable in
        MAKEFLAGS | MFLAGS | MAKELEVEL | MAKEOVERRIDES | *BUILD | \
            CC | CXX | CFLAGS | CXXFLAGS | CPPFLAGS | LDFLAGS | CMAKE_* | DEB_*) unset "$variable" ;;
    esac
done
umask 022
export SOURCE_DATE_EPOCH TZ=UTC0 LC_ALL=C
out=${RELEASE_DIR:?"give the release folder as RELEASE_DIR (make release gives its own)"}
mkdir -p "$out"
out=$(cd "$out" && pwd)
echo "make release: folian $version from commit $commit, time stamps $(date -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC"
[ -n "$tarball" ] || echo "make release: from the unpacked source tarball in $src, without git"
[ -z "$werror" ] || echo "make release: warnings are errors ($werror)"
bbs=$(python3 "$src/packaging/bbs_name.py" "$version") || fail "the BBS archive has no name for $version"
# The builds, in folders of the release's own, named here, inside the
# source tree: the Debian package's flags map the tree's path to "." in
# what the compiler writes (dpkg-buildflags' -ffile-prefix-map), so that
# where the tree lies changes no byte. They go when the release is made.
# JOBS, the number of jobs at once, changes no byte either.
builds_in=$src/build-release-work
rm -rf "$builds_in"
trap '[ -z "$work" ] || rm -rf "$work" "$builds_in"' EXIT
builds=(PACKAGE_BUILD="$builds_in/package" WINDOWS_BUILD="$builds_in/windows" DOS_BUILD="$builds_in/dos")
[ -z "${JOBS:-}" ] || builds+=(JOBS="$JOBS")

# Each step's output goes to a log, shown when the step fails.
step() {
    local what=$1
    shift
    echo "make release: $what"
    if ! "$@" > "$work/step.log" 2>&1; then
        tail -n 60 "$work/step.log" >&2
        fail "$what failed"
    fi
}
# The archives are made without their checks: make release-check checks
# the files made here.
step "the Debian package (its tests: $package_tests)" make -C "$src" "${builds[@]}" package MAINTAINER="$MAINTAINER" \
    PACKAGE_TESTS=$package_tests CMAKE_ARGS="$werror"
step "the Windows zip" make -C "$src" "${builds[@]}" windows-dist-files CMAKE_ARGS="$werror"
step "the BBS archive, $bbs" make -C "$src" "${builds[@]}" dos-dist-files CMAKE_ARGS="$werror"
step "the FreeDOS package" make -C "$src" "${builds[@]}" freedos-files MAINTAINER="$MAINTAINER" \
    FREEDOS_SOURCE="$freedos_source" CMAKE_ARGS="$werror"

# The files of an earlier release go only once the new ones are all made.
# (FOLIA*.ZIP: the BBS archives of any version, and those named FOLIAN.ZIP
# before they had the version in their names.)
rm -f "$out/SHA256SUMS" "$out"/FOLIA*.ZIP "$out"/folian-*.tar.gz "$out"/folian_*.deb "$out"/folian-*-win64.zip
rm -f "$out/freedos/FOLIAN.ZIP"
mkdir -p "$out/freedos"
cp "$builds_in/dos/freedos/FOLIAN.ZIP" "$out/freedos/"
cp "$builds_in/package/folian_${version}_$arch.deb" "$builds_in/windows/$name-win64.zip" "$builds_in/dos/$bbs" "$out/"
files=("$bbs" "freedos/FOLIAN.ZIP" "$name-win64.zip")
[ -z "$tarball" ] || { cp "$tarball" "$out/"; files+=("$name.tar.gz"); }
files+=("folian_${version}_$arch.deb")
touch -d "@$SOURCE_DATE_EPOCH" "${files[@]/#/$out/}" "$out/freedos"
(cd "$out" && sha256sum -- "${files[@]}" > SHA256SUMS && touch -d "@$SOURCE_DATE_EPOCH" SHA256SUMS)
echo "make release: in $out:"
(cd "$out" && ls -l --time-style=+ -- SHA256SUMS "${files[@]}" | awk '{ printf "  %9d  %s\n", $5, $NF }')
