# Cross-compiles folian for 64-bit Windows with Debian's MinGW-w64 (the
# posix thread model, which GoogleTest's build expects).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No interprocedural register allocation: with it, g++ lets a caller keep
# values in registers that its own copy of an inline function leaves alone,
# but the linker may keep another object's copy of that function (a COMDAT
# section on Windows), which uses them. Seen as a text copy whose source
# pointer was overwritten by the copy before it.
set(CMAKE_CXX_FLAGS_INIT "-fno-ipa-ra")
set(CMAKE_C_FLAGS_INIT "-fno-ipa-ra")
