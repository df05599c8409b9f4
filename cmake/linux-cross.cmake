# Cross-compiling for Linux on another machine with clang and Debian's
# cross libraries (libc6-dev-<arch>-cross, libstdc++-12-dev-<arch>-cross,
# libgcc-12-dev-<arch>-cross), linked by GNU ld from binutils-<triple>:
# lld links aarch64 but not s390x. clang finds the cross GCC installation
# below /usr/lib/gcc-cross/<triple> by itself. The programs and the tests
# run under qemu-user with the target's libraries from /usr/<triple>.
# The including file sets FOLIAN_CROSS_TRIPLE and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${FOLIAN_CROSS_TRIPLE})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${FOLIAN_CROSS_TRIPLE})
# <triple>-ld.bfd, found by clang beside its own programs and on PATH.
set(CMAKE_EXE_LINKER_FLAGS_INIT -fuse-ld=bfd)

set(CMAKE_FIND_ROOT_PATH /usr/${FOLIAN_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(FOLIAN_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${FOLIAN_QEMU} -L /usr/${FOLIAN_CROSS_TRIPLE})
