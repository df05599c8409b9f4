# folian for 64-bit ARM Linux (little-endian, unsigned char), run under
# qemu-aarch64.
set(FOLIAN_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
