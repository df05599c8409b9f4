# Thin wrapper around CMake: `make`, `make demo`, `make test`.
BUILD      ?= build
CMAKE_ARGS ?=
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
# This tree's root, whatever the folder make runs in.
ROOT       := $(patsubst %/,%,$(dir $(abspath $(lastword $(MAKEFILE_LIST)))))
# No "Entering directory" lines from the makes that CMake's builds run.
MAKEFLAGS  += --no-print-directory

.PHONY: all configure host-tools demo test test-portable test-clang test-cross bench install package release release-check windows windows-dist windows-dist-files test-windows dos test-dos test-freedos bench-dos dos-dist dos-dist-files freedos freedos-files sanitize memcheck fuzz lint clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)

# The host programs that the cross and DOS builds' tests compare with, from
# this host build: folian and the list generator gen_list.
host-tools: configure
	cmake --build $(BUILD) -j $(JOBS) --target folian gen_list

# The program alone: the demo needs no test and nothing that builds them.
# It shows the command it runs: folian opens the list in the current
# folder, and a slash in its command line starts the tag.
DEMO_PROGRAM = $(if $(filter /%,$(BUILD)),$(BUILD),../$(BUILD))/folian
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target folian
	@echo '--- the records of examples/files.bbs, tagged NEW (folian opens the list in the current folder):'
	@echo '$$ cd examples && $(DEMO_PROGRAM) files.bbs /new'
	@cd examples && $(DEMO_PROGRAM) files.bbs /new

# Stops first, saying what, when the configure found what the tests need missing.
test: configure
	@if [ -s $(BUILD)/test-needs.txt ]; then cat $(BUILD)/test-needs.txt >&2; exit 1; fi
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The builds below run the same tests again, against another build of the
# program, but for the checks that compile the source apart from the build
# (what must not compile, the warnings of small stores, make demo without
# GoogleTest): they are the same in every build, and make test runs them.
REPEAT = -DFOLIAN_SOURCE_CHECKS=OFF

# The tests again in a 32-bit build without SSE2: the reader's portable
# word scan, which FOLIAN.COM runs, in the DOS program's word width.
PORTABLE_BUILD ?= build-portable
test-portable:
	cmake -S . -B $(PORTABLE_BUILD) -DFOLIAN_PORTABLE_SCAN=ON $(REPEAT) $(CMAKE_ARGS)
	cmake --build $(PORTABLE_BUILD) -j $(JOBS)
	ctest --test-dir $(PORTABLE_BUILD) --output-on-failure -j $(JOBS)

# Every test again in a build with clang (CLANG_BUILD).
CLANG_BUILD ?= build-clang
test-clang:
	cmake -S . -B $(CLANG_BUILD) -DCMAKE_CXX_COMPILER=clang++ $(REPEAT) $(CMAKE_ARGS)
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	ctest --test-dir $(CLANG_BUILD) --output-on-failure -j $(JOBS)

# Every test, end-to-end included, in builds for 64-bit ARM and for
# big-endian IBM Z Linux (clang, GNU ld), run under qemu-user; and their
# output against the host build's, $(BUILD). One target alone:
# make test-cross-s390x-linux-gnu.
CROSS_BUILD ?= build-cross
CROSS_TARGETS := aarch64-linux-gnu s390x-linux-gnu
test-cross: $(addprefix test-cross-,$(CROSS_TARGETS))

test-cross-%: host-tools
	cmake -S . -B $(CROSS_BUILD)/$* -DCMAKE_TOOLCHAIN_FILE=cmake/$*.cmake \
	  -DFOLIAN_HOST_DIR=$(abspath $(BUILD)) $(CMAKE_ARGS)
	cmake --build $(CROSS_BUILD)/$* -j $(JOBS)
	ctest --test-dir $(CROSS_BUILD)/$* --output-on-failure -j $(JOBS)

# folian against a baseline that only makes the same system calls, on a
# large generated list kept in BENCH_DIR.
BENCH_DIR ?= $(or $(TMPDIR),/tmp)/folian-bench
bench: all
	python3 bench/run.py --build $(BUILD) --dir $(BENCH_DIR)

# Installs bin/folian and its manual page below PREFIX (and DESTDIR).
PREFIX ?= /usr/local
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, $(PACKAGE_BUILD)/folian_<version>_<arch>.deb, for the
# maintainer given as MAINTAINER="Name <address>". Its own build, with
# Debian's hardening flags (fortify, stack protector, relro, bind-now) from
# dpkg-buildflags; the tests run against it before it is packed
# (PACKAGE_TESTS=OFF: packed untested, for make release-check's second
# release, whose bytes alone are compared with the first's).
PACKAGE_BUILD ?= build-package
PACKAGE_TESTS ?= ON
BUILDFLAGS = env DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package:
	@if [ -z "$$MAINTAINER" ]; then \
	  echo 'make package: the package needs a maintainer: make package MAINTAINER="Name <address>"' >&2; exit 1; fi
	@command -v dpkg-buildflags >/dev/null || { echo "make package: needs dpkg-buildflags (Debian: dpkg-dev)" >&2; exit 1; }
	python3 packaging/debian_docs_test.py
	cmake -S . -B $(PACKAGE_BUILD) -DFOLIAN_PACKAGE=ON -DFOLIAN_MAINTAINER="$$MAINTAINER" \
	  -DCMAKE_CXX_FLAGS="$$($(BUILDFLAGS) CPPFLAGS) $$($(BUILDFLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(BUILDFLAGS) LDFLAGS)" -DFOLIAN_TESTS=$(PACKAGE_TESTS) $(REPEAT) $(CMAKE_ARGS)
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	$(if $(filter ON,$(PACKAGE_TESTS)),ctest --test-dir $(PACKAGE_BUILD) --output-on-failure -j $(JOBS))
	cd $(PACKAGE_BUILD) && cpack -G DEB

# Every release file of the checked-out commit in RELEASE_DIR, built from its
# source tarball with the commit's time stamps: the tarball, the Debian
# package (for MAINTAINER), the Windows zip, the BBS archive (its 8.3 name
# from the version), the FreeDOS package (freedos/FOLIAN.ZIP) and
# SHA256SUMS. In the unpacked source tarball, without git: the same files
# but the tarball, byte for byte. release-check checks them
# (tests/release/check_release.py says how).
RELEASE_DIR ?= build-release
release:
	+RELEASE_DIR="$(RELEASE_DIR)" JOBS="$(JOBS)" bash packaging/release.sh

release-check:
	+JOBS="$(JOBS)" python3 tests/release/check_release.py "$(RELEASE_DIR)"

# A static folian.exe for 64-bit Windows, cross-compiled with MinGW-w64;
# test-windows runs the same tests under Wine.
WINDOWS_BUILD ?= build-windows
windows:
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake $(CMAKE_ARGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target folian

test-windows: windows
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)

# $(WINDOWS_BUILD)/folian-<version>-win64.zip, as Windows users download it:
# folian.exe (stripped, kept as $(WINDOWS_BUILD)/doc/windows/folian.exe),
# README.txt (from doc/windows) and LICENSE.txt; then its check (the
# checker's own cases run in make test-windows). windows-dist-files makes
# the archive alone, for make release (make release-check checks what it
# made).
VERSION = $(shell python3 $(ROOT)/packaging/version.py)
windows-dist-files: windows
	cmake --build $(WINDOWS_BUILD) --target windows_dist
windows-dist: windows-dist-files
	python3 tests/dist/check_win64.py $(WINDOWS_BUILD)/folian-$(VERSION)-win64.zip --exe $(WINDOWS_BUILD)/doc/windows/folian.exe

# FOLIAN.COM for MS-DOS (a 386 or later), cross-compiled with clang's
# 16-bit code generation and linked by GNU ld into a flat .COM image.
DOS_BUILD ?= build-dos
dos:
	cmake -S . -B $(DOS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/dos.cmake $(CMAKE_ARGS)
	cmake --build $(DOS_BUILD) -j $(JOBS)
	@echo "$(DOS_BUILD)/FOLIAN.COM: $$(wc -c < $(DOS_BUILD)/FOLIAN.COM) bytes"

# FOLIAN.COM's tests under DOSBox, and the DOS archives' checkers' own
# cases, run from $(DOS_BUILD)/host, which builds the tests' driver alone:
# the Linux program to compare with, and gen_list, are the host build's.
DOS_TESTS = cmake -S . -B $(DOS_BUILD)/host -DFOLIAN_DOS_DIR=$(abspath $(DOS_BUILD)) \
  -DFOLIAN_HOST_DIR=$(abspath $(BUILD))
test-dos: dos host-tools
	$(DOS_TESTS) $(CMAKE_ARGS)
	cmake --build $(DOS_BUILD)/host -j $(JOBS)
	ctest --test-dir $(DOS_BUILD)/host --output-on-failure -j $(JOBS) -LE freedos

# FOLIAN.COM's tests on the FreeDOS kernel and its shell FreeCOM, booted
# under qemu from the FreeDOS floppy FREEDOS_BOOT (by default
# ../shared/freedos/boot.img beside this tree), in the tests' tree of
# test-dos: the DOSBox cases again, a full disk in B: and the FreeDOS
# package run from the PATH (the package as make freedos makes it, whose
# check is make freedos's). Needs qemu-system-i386 (Debian:
# qemu-system-x86) and mtools.
FREEDOS_BOOT ?= $(ROOT)/../shared/freedos/boot.img
test-freedos: freedos-files host-tools
	@test -f "$(abspath $(FREEDOS_BOOT))" || { echo "make test-freedos: no FreeDOS boot floppy at" \
	  "$(abspath $(FREEDOS_BOOT)); put it there or give its place as FREEDOS_BOOT=FILE" >&2; exit 1; }
	$(DOS_TESTS) -DFOLIAN_FREEDOS_BOOT=$(abspath $(FREEDOS_BOOT)) $(CMAKE_ARGS)
	cmake --build $(DOS_BUILD)/host -j $(JOBS)
	ctest --test-dir $(DOS_BUILD)/host --output-on-failure -j $(JOBS) -L freedos

# FOLIAN.COM against a DOS program that makes the same DOS calls and
# converts nothing, under DOSBox at a fixed cycle count.
# Emulated time (cycles=fixed, timed inside DOS), so the host's speed and
# load don't count; the list and DOSBox's files are kept in BENCH_DIR/dos.
bench-dos: dos all
	python3 bench/dos_run.py --build $(BUILD) --dos-build $(DOS_BUILD) --dir $(BENCH_DIR)/dos

# $(DOS_BUILD)/$(BBS_ZIP) (an 8.3 name that holds the version, as
# packaging/bbs_name.py gives it), as DOS software is handed around on BBS
# file areas: FOLIAN.COM, FOLIAN.TXT and FILE_ID.DIZ (from doc/dos); then
# its check (the checker's own cases run in make test-dos). dos-dist-files
# makes the archive alone, for make release (make release-check checks
# what it made).
BBS_ZIP = $(shell python3 $(ROOT)/packaging/bbs_name.py $(VERSION))
dos-dist-files: dos
	cmake --build $(DOS_BUILD) --target dos_dist
dos-dist: dos-dist-files
	python3 tests/dist/check_dist.py $(DOS_BUILD)/$(BBS_ZIP) $(DOS_BUILD)/FOLIAN.COM

# $(DOS_BUILD)/freedos/FOLIAN.ZIP, the FreeDOS package (FDINST INSTALL
# FOLIAN.ZIP): APPINFO\FOLIAN.LSM, BIN\FOLIAN.COM, DOC\FOLIAN\ with the
# manual and the license, SOURCE\FOLIAN\SOURCES.ZIP with the source. Its
# maintainer is MAINTAINER when given, else the folian developers; its
# source the tarball FREEDOS_SOURCE when given, else this tree's files.
# Made after the BBS archive, whose program it holds (one DOS build at a
# time); then its check (the checker's own cases run in make test-dos).
# freedos-files makes the package alone, for make release (make
# release-check checks what it made) and make test-freedos.
FREEDOS_SOURCE ?=
freedos-files: dos-dist-files
	cmake -S . -B $(DOS_BUILD) -DFOLIAN_MAINTAINER="$$MAINTAINER" \
	  -DFOLIAN_SOURCE="$(if $(FREEDOS_SOURCE),$(abspath $(FREEDOS_SOURCE)))" $(CMAKE_ARGS) > /dev/null
	cmake --build $(DOS_BUILD) --target freedos_dist
freedos: freedos-files
	python3 tests/dist/check_freedos.py $(DOS_BUILD)/freedos/FOLIAN.ZIP $(DOS_BUILD)/FOLIAN.COM

# Every test, end-to-end included, against a build with ASan and UBSan.
# Any sanitizer report aborts the process it is in, and so fails a test.
SANITIZE_BUILD ?= build-sanitize
sanitize:
	$(MAKE) test BUILD=$(SANITIZE_BUILD) \
	  CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Debug -DFOLIAN_SANITIZE=ON $(REPEAT) $(CMAKE_ARGS)"

# Every unit test, and the end-to-end runs of the program, under valgrind's
# memcheck, in the Release build (-O3) that users run. Any error that
# memcheck reports fails the test it is in.
MEMCHECK_BUILD ?= build-memcheck
memcheck:
	$(MAKE) test BUILD=$(MEMCHECK_BUILD) CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Release -DFOLIAN_MEMCHECK=ON $(REPEAT) $(CMAKE_ARGS)"

# libFuzzer targets, each run FUZZ_SECONDS from the seeds in fuzz/corpus.
FUZZ_SECONDS ?= 60
FUZZ_BUILD ?= build-fuzz
FUZZ_TARGETS := reader reader_portable record tail text
fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DFOLIAN_FUZZ=ON -DFOLIAN_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/crashes && \
	  echo "--- fuzzing $$t for $(FUZZ_SECONDS)s" && \
	  if $(FUZZ_BUILD)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -max_len=6000 \
	      -artifact_prefix=$(FUZZ_BUILD)/crashes/$$t- $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$${t%_portable} \
	      > $(FUZZ_BUILD)/fuzz-$$t.log 2>&1; \
	  then grep -E '^(Done|stat::number_of_executed_units)' $(FUZZ_BUILD)/fuzz-$$t.log; \
	  else tail -n 40 $(FUZZ_BUILD)/fuzz-$$t.log; exit 1; fi; \
	done

# clang-format over the tree (it must be formatted) and clang-tidy with the
# checked-in checks, on the sources as the builds compile them: the host
# build's, the DOS build's and the Windows build's compile_commands.json,
# written when each is configured, so that each file is checked with the
# flags of its toolchain file (cmake/dos.cmake, cmake/mingw-w64.cmake);
# the Windows build's as clang takes them (cmake/clang_commands.py). The
# DOS build's -fno-threadsafe-statics turns on
# bugprone-dynamic-static-initializers, which is about threads racing to
# start a static (a DOS program has one thread) and takes every constant
# declared in a header for one: off there. Quiet when it passes: each
# clang-tidy's output is kept back and shown only when it finds something.
LINT_SOURCES = $(filter-out src/platform/win32/platform.cpp tests/platform/win32/win32_platform_test.cpp tests/platform/dos/dos_memory_test.cpp src/platform/dos/% tests/dos/% tests/text/compile_fail/% tests/io/compile_fail/% bench/dos/%,$(shell git ls-files 'src/*.cpp' 'tests/*.cpp' 'bench/*.cpp'))
DOS_TEST_DEFINES = $(foreach n,DOS_DIR DOS_WORK_DIR HOST_BINARY GEN_LIST DOSBOX MKFS_FAT MDIR MCOPY QEMU FREEDOS_BOOT PYTHON VERSION,-DFOLIAN_$(n)='""')
TIDY = sh -c 'out=$$(clang-tidy --quiet "$$@" 2>&1) || { printf "%s\n" "$$out" | grep -Ev "^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$$"; exit 1; }' clang-tidy
lint:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run --Werror
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) > /dev/null
	@echo $(LINT_SOURCES) | xargs -P $(JOBS) -n 2 $(TIDY) -p $(BUILD)
	@$(TIDY) fuzz/*.cpp -- -std=c++20 -Isrc -Isrc/platform/posix -Itests
	@cmake -S . -B $(DOS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/dos.cmake $(CMAKE_ARGS) > /dev/null
	@$(TIDY) -p $(DOS_BUILD) --checks=-bugprone-dynamic-static-initializers $(wildcard src/platform/dos/*.cpp tests/dos/tools/*.cpp bench/dos/*.cpp)
	@$(TIDY) tests/dos/dos_test.cpp tests/dos/dos_reader_test.cpp tests/dos/dos_session.cpp -- -std=c++20 -Isrc \
	  -Isrc/platform/posix $(DOS_TEST_DEFINES)
	@$(TIDY) tests/platform/dos/dos_memory_test.cpp -- -std=c++20 -m32 -Itests
	@if cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake $(CMAKE_ARGS) > /dev/null 2>&1; then \
	  python3 cmake/clang_commands.py $(WINDOWS_BUILD) $(WINDOWS_BUILD)/clang && \
	  $(TIDY) -p $(WINDOWS_BUILD)/clang src/platform/win32/platform.cpp tests/platform/win32/win32_platform_test.cpp; \
	else echo "no Windows build (cmake/mingw-w64.cmake does not configure here): src/platform/win32/platform.cpp" \
	  "and tests/platform/win32/win32_platform_test.cpp not checked"; fi
	@echo "lint: the tree is formatted, and clang-tidy found nothing"

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) $(DOS_BUILD) $(PORTABLE_BUILD) $(CLANG_BUILD) $(CROSS_BUILD) $(PACKAGE_BUILD) $(RELEASE_DIR) \
	  $(SANITIZE_BUILD) $(MEMCHECK_BUILD) $(FUZZ_BUILD)
