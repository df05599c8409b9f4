// The one way the program calls DOS: interrupt 21h with AX, BX, CX and DX
// as given, AX and the carry flag back. machine.cpp makes its DOS calls
// with it, and the program's record write (record_write.hpp) is it,
// inline in the loop that writes the records.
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

}  // namespace dos
