# Cross-compiling for MS-DOS: clang's 16-bit x86 code (real mode with the
# 386's 32-bit registers), freestanding, linked by GNU ld into flat .COM
# images. The C++ headers come from Debian's 32-bit ones (g++-multilib).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(FOLIAN_PLATFORM dos)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET i386-linux-gnu)
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-asynchronous-unwind-tables \
-fno-threadsafe-statics -fno-stack-protector -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-Os")
find_program(FOLIAN_DOS_LD NAMES ld.bfd ld REQUIRED)
set(CMAKE_LINKER ${FOLIAN_DOS_LD})
# Nothing can be linked until the project's own linker script is there.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
