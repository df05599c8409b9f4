#!/usr/bin/env bash
# make release: every release file of the checked-out commit in RELEASE_DIR
# (default build-release/), each named with the version:
#
#   folian-<version>.tar.gz       the source, as git archive gives it
#   folian_<version>_<arch>.deb   the Debian package (make package)
#   folian-<version>-win64.zip    folian.exe (stripped), README.txt,
#                                 LICENSE.txt
#   FOLIAN10.ZIP                  the BBS archive (make dos-dist), in an
#                                 8.3 name with the version (here 1.0.0's;
#                                 packaging/bbs_name.py gives it)
#   freedos/FOLIAN.ZIP            the FreeDOS package (make freedos), in a
#                                 folder of its own: FreeDOS takes the
#                                 package's name from the file's
#   SHA256SUMS                    the sums of the five
#
# Everything is built from the source tarball, unpacked into a folder of
# its own, so that the programs are the commit's, whatever the checkout
# holds besides. Every time stamp is the commit's (SOURCE_DATE_EPOCH), and
# every archive has a fixed order and fixed owners and modes, and nothing
# of the caller's build settings is used: two runs from the same commit
# give the same bytes. MAINTAINER ("Name <address>")
# is the Debian package's maintainer, and the FreeDOS package's.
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
command -v git >/dev/null || fail "needs git, to take the source from the commit"
commit=$(git rev-parse --verify --quiet 'HEAD^{commit}') || fail "needs a git checkout with a commit"
if ! git diff --quiet HEAD --; then
    echo "make release: note: uncommitted changes are not in the release, which is made from commit $commit" >&2
fi

version=$(git show "$commit:CMakeLists.txt" | sed -n 's/^project(folian VERSION \([0-9.]*\).*/\1/p')
[ -n "$version" ] || fail "no project(folian VERSION ...) in the commit's CMakeLists.txt"
name=folian-$version
arch=$(dpkg --print-architecture 2>/dev/null) || fail "needs dpkg, for the Debian package"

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
        MAKEFLAGS | MFLAGS | MAKELEVEL | MAKEOVERRIDES | BUILD | WINDOWS_BUILD | DOS_BUILD | PACKAGE_BUILD | \
            CC | CXX | CFLAGS | CXXFLAGS | CPPFLAGS | LDFLAGS | CMAKE_* | DEB_*) unset "$variable" ;;
    esac
done
umask 022
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH TZ=UTC0 LC_ALL=C
out=${RELEASE_DIR:-build-release}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/folian-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "make release: folian $version from commit $commit, time stamps $(date -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC"
[ -z "$werror" ] || echo "make release: warnings are errors ($werror)"
# Owners root, modes 644 and 755, entries in git's order, the commit's time.
git -c tar.umask=0022 archive --format=tar --prefix="$name/" "$commit" | gzip -9n > "$work/$name.tar.gz"
tar -xzf "$work/$name.tar.gz" -C "$work"
src=$work/$name
bbs=$(python3 "$src/packaging/bbs_name.py" "$version") || fail "the BBS archive has no name for $version"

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
step "the Debian package (its tests: $package_tests)" make -C "$src" package MAINTAINER="$MAINTAINER" \
    PACKAGE_TESTS=$package_tests CMAKE_ARGS="$werror"
step "the Windows zip" make -C "$src" windows-dist-files CMAKE_ARGS="$werror"
step "the BBS archive, $bbs" make -C "$src" dos-dist-files CMAKE_ARGS="$werror"
step "the FreeDOS package" make -C "$src" freedos-files MAINTAINER="$MAINTAINER" FREEDOS_SOURCE="$work/$name.tar.gz" \
    CMAKE_ARGS="$werror"

# The files of an earlier release go only once the new ones are all made.
# (FOLIA*.ZIP: the BBS archives of any version, and those named FOLIAN.ZIP
# before they had the version in their names.)
rm -f "$out/SHA256SUMS" "$out"/FOLIA*.ZIP "$out"/folian-*.tar.gz "$out"/folian_*.deb "$out"/folian-*-win64.zip
rm -f "$out/freedos/FOLIAN.ZIP"
mkdir -p "$out/freedos"
cp "$src/build-dos/freedos/FOLIAN.ZIP" "$out/freedos/"
cp "$work/$name.tar.gz" "$src/build-package/folian_${version}_$arch.deb" "$src/build-windows/$name-win64.zip" \
    "$src/build-dos/$bbs" "$out/"
files=("$bbs" "freedos/FOLIAN.ZIP" "$name-win64.zip" "$name.tar.gz" "folian_${version}_$arch.deb")
touch -d "@$SOURCE_DATE_EPOCH" "${files[@]/#/$out/}" "$out/freedos"
(cd "$out" && sha256sum -- "${files[@]}" > SHA256SUMS && touch -d "@$SOURCE_DATE_EPOCH" SHA256SUMS)
echo "make release: in $out:"
(cd "$out" && ls -l --time-style=+ -- SHA256SUMS "${files[@]}" | awk '{ printf "  %9d  %s\n", $5, $NF }')
