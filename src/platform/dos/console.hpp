// The console on the PC: text written straight into the screen's memory,
// 80 columns by 25 rows, light grey on black, from the cursor position
// that the video BIOS gave at start-up.
#pragma once

#include <cstdint>

namespace console {

// Reads the cursor position, once, and picks the screen memory that the
// BIOS equipment flags name: monochrome (B000h) or colour (B800h).
void begin() noexcept;

// Shows the bytes at the cursor. A line feed moves to the first column of
// the next row; every other byte shows as its character. Past the last
// column the text goes on at the start of the next row, as the BIOS
// teletype does. Below the bottom row the screen scrolls up one row and
// the row brought in is blank. The BIOS cursor is set behind the text.
void show(const char* bytes, std::uint16_t count) noexcept;

}  // namespace console
