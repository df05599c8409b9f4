// The machine as a DOS program meets it: DOS's services (interrupt 21h),
// the video BIOS (interrupt 10h), the BIOS data area and the text screen's
// memory. Each is one small function; machine.cpp holds their assembly,
// and the console's host tests link a stand-in.
#pragma once

#include <cstdint>

namespace dos {

// What a DOS call gives back: AX, and whether it set the carry flag (AX
// is then DOS's error code).
struct Result {
    std::uint16_t value;
    bool failed;
};

// Opens an existing file for reading only; the name ends in a zero byte.
Result open_read(const char* name) noexcept;
Result read(std::uint16_t handle, char* buffer, std::uint16_t count) noexcept;
Result write(std::uint16_t handle, const char* bytes, std::uint16_t count) noexcept;
Result close(std::uint16_t handle) noexcept;
// Ends the program with that status (ERRORLEVEL).
[[noreturn]] void exit(std::uint8_t status) noexcept;

}  // namespace dos

namespace bios {

struct Cursor {
    std::uint8_t row;
    std::uint8_t column;
};

// The cursor of display page 0, as the video BIOS keeps it.
Cursor cursor_get() noexcept;
void cursor_set(Cursor cursor) noexcept;
// The equipment word at 0040:0010; bits 4 and 5 tell the display adapter.
std::uint16_t equipment_word() noexcept;

}  // namespace bios

// Text screen memory: cells of two bytes (character, then attribute) in
// the segment given, numbered from 0.
namespace video {

void put(std::uint16_t segment, std::uint16_t cell, std::uint16_t value) noexcept;
// Copies count cells, lowest first, from cell from to cell to (to < from).
void move_down(std::uint16_t segment, std::uint16_t to, std::uint16_t from, std::uint16_t count) noexcept;
void fill(std::uint16_t segment, std::uint16_t cell, std::uint16_t value, std::uint16_t count) noexcept;

}  // namespace video
