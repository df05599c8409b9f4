# Cross-compiling for MS-DOS: clang's 16-bit x86 code (real mode with the
# 386's 32-bit registers), compiled for link-time optimisation and linked
# by GNU ld through clang (src/platform/dos/CMakeLists.txt) into flat .COM
# images with no C library: memory.cpp has the memory functions. The C++ headers come from
# Debian's 32-bit ones (g++-multilib). Not -ffreestanding: that also means
# -fno-builtin, which turns every small fixed-size memcpy of the text code
# into a call.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)  # CMakeLists.txt builds the dos platform for Generic

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET i386-linux-gnu)
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -fno-exceptions -fno-rtti -fno-pic -fno-asynchronous-unwind-tables \
-fno-threadsafe-statics -fno-stack-protector -ffunction-sections -fdata-sections -mregparm=3 -falign-loops=1 -flto")
# CMake adds its own -O3 behind an _INIT value, so the release flags are
# set whole. -O2 runs faster than -Os under DOSBox and still fits in 16 KiB.
set(FOLIAN_DOS_OPT "-O2" CACHE STRING "The optimisation flag of the DOS build's release flags")
set(CMAKE_CXX_FLAGS_RELEASE "${FOLIAN_DOS_OPT} -DNDEBUG" CACHE STRING "" FORCE)
# Nothing can be linked until the project's own linker script is there.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
