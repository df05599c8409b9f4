// DOS, BIOS and screen memory, reached with inline assembly. The code is
// 16-bit real mode: pointers hold offsets in the program's one segment
// (DS = ES = SS), and screen memory and the BIOS data area are reached
// through FS, which the compiled code never uses, or with ES and DS saved
// and restored around a string instruction.
#include "machine.hpp"

#include "int21.hpp"

namespace dos {

Result open_read(const char* name) noexcept { return int21(0x3D00, 0, 0, offset_of(name)); }

Result read(std::uint16_t handle, char* buffer, std::uint16_t count) noexcept {
    return int21(0x3F00, handle, count, offset_of(buffer));
}

Result write(std::uint16_t handle, const char* bytes, std::uint16_t count) noexcept {
    return int21_write(handle, bytes, count);
}

Result close(std::uint16_t handle) noexcept { return int21(0x3E00, handle, 0, 0); }

void exit(std::uint8_t status) noexcept {
    asm volatile("int $0x21" : : "a"(static_cast<std::uint16_t>(0x4C00 | status)) : "memory");
    __builtin_unreachable();
}

}  // namespace dos

namespace bios {

Cursor cursor_get(std::uint8_t page) noexcept {
    std::uint16_t position = 0;
    std::uint16_t ax = 0x0300;
    std::uint16_t cx = 0;
    asm volatile("int $0x10" : "=d"(position), "+a"(ax), "=c"(cx) : "b"(static_cast<std::uint16_t>(page << 8)) : "cc");
    return {static_cast<std::uint8_t>(position >> 8), static_cast<std::uint8_t>(position & 0xFF)};
}

void cursor_set(std::uint8_t page, Cursor cursor) noexcept {
    std::uint16_t ax = 0x0200;
    const auto position = static_cast<std::uint16_t>(cursor.row << 8 | cursor.column);
    asm volatile("int $0x10" : "+a"(ax) : "b"(static_cast<std::uint16_t>(page << 8)), "d"(position) : "cc");
}

void teletype(std::uint8_t page, char c, std::uint8_t colour) noexcept {
    // Some BIOSes lose BP in this call (while scrolling); it is kept here.
    auto ax = static_cast<std::uint16_t>(0x0E00 | static_cast<unsigned char>(c));
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                 : "+a"(ax)
                 : "b"(static_cast<std::uint16_t>(page << 8 | colour))
                 : "cc", "memory");
}

std::uint8_t data_byte(std::uint16_t offset) noexcept {
    std::uint8_t value = 0;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(std::uint16_t{0x40}), "b"(offset));
    return value;
}

std::uint16_t data_word(std::uint16_t offset) noexcept {
    std::uint16_t value = 0;
    asm volatile("movw %1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(value) : "r"(std::uint16_t{0x40}), "b"(offset));
    return value;
}

}  // namespace bios

namespace video {

void put(std::uint16_t segment, std::uint16_t at, std::uint16_t value) noexcept {
    asm volatile("movw %0, %%fs\n\tmovw %1, %%fs:(%2)" : : "r"(segment), "r"(value), "b"(at) : "memory");
}

void move_down(std::uint16_t segment, std::uint16_t to, std::uint16_t from, std::uint16_t count) noexcept {
    auto toByte = to;
    auto fromByte = from;
    asm volatile(
        "pushw %%ds\n\tpushw %%es\n\t"
        "movw %3, %%ds\n\tmovw %3, %%es\n\t"
        "cld\n\trep movsw\n\t"
        "popw %%es\n\tpopw %%ds"
        : "+D"(toByte), "+S"(fromByte), "+c"(count)
        : "r"(segment)
        : "memory");
}

void fill(std::uint16_t segment, std::uint16_t at, std::uint16_t value, std::uint16_t count) noexcept {
    asm volatile(
        "pushw %%es\n\tmovw %3, %%es\n\t"
        "cld\n\trep stosw\n\t"
        "popw %%es"
        : "+D"(at), "+c"(count)
        : "a"(value), "r"(segment)
        : "memory");
}

}  // namespace video
