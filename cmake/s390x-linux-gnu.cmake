# folian for IBM Z Linux (big-endian, unsigned char), run under qemu-s390x.
set(FOLIAN_CROSS_TRIPLE s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
