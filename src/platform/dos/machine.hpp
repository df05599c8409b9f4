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

// The handle of standard output, which DOS opens for every program.
inline constexpr std::uint16_t standardOutput = 1;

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

// The cursor of a display page, as the video BIOS keeps it.
Cursor cursor_get(std::uint8_t page) noexcept;
void cursor_set(std::uint8_t page, Cursor cursor) noexcept;
// Shows one character through the video BIOS's teletype output at that
// page's cursor, which it moves on (wrapping and scrolling as it goes);
// CR and LF act as such. In a graphics mode colour is the foreground.
void teletype(std::uint8_t page, char c, std::uint8_t colour) noexcept;
// A byte and a word of the BIOS data area, at 0040:offset.
std::uint8_t data_byte(std::uint16_t offset) noexcept;
std::uint16_t data_word(std::uint16_t offset) noexcept;

}  // namespace bios

// Screen memory: in a text mode cells of two bytes (character, then
// attribute) in the segment given, at byte offsets.
namespace video {

void put(std::uint16_t segment, std::uint16_t at, std::uint16_t value) noexcept;
// Copies count cells, lowest first, from byte offset from to byte offset
// to (to < from).
void move_down(std::uint16_t segment, std::uint16_t to, std::uint16_t from, std::uint16_t count) noexcept;
void fill(std::uint16_t segment, std::uint16_t at, std::uint16_t value, std::uint16_t count) noexcept;

}  // namespace video
