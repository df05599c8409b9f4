// Interrupt 21h with AX, BX, CX and DX as given, AX and the carry flag
// back: the way compiled code calls a DOS service that returns.
// machine.cpp makes its calls with it, and the program's record write
// (record_write.hpp) is its write, inline in the loop that writes the
// records. Two calls do not return and are made apart: the exit
// (machine.cpp), and the entry's message and exit on a processor too old
// for compiled code (entry.cpp).
#pragma once

#include <cstdint>

#include "machine.hpp"

namespace dos {

[[gnu::always_inline]] inline Result int21(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx,
                                           std::uint16_t dx) noexcept {
    std::uint8_t carry = 0;
    asm volatile("int $0x21\n\tsetc %1" : "+a"(ax), "=qm"(carry), "+b"(bx), "+c"(cx), "+d"(dx) : : "memory", "cc");
    return {ax, carry != 0};
}

// The offset of p in the program's one segment, as DOS takes a place.
inline std::uint16_t offset_of(const void* p) noexcept {
    return static_cast<std::uint16_t>(reinterpret_cast<__UINTPTR_TYPE__>(p));
}

// DOS's write (function 40h): count bytes at bytes to handle.
[[gnu::always_inline]] inline Result int21_write(std::uint16_t handle, const char* bytes,
                                                 std::uint16_t count) noexcept {
    return int21(0x4000, handle, count, offset_of(bytes));
}

}  // namespace dos
