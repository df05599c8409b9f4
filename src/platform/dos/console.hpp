// The console on the PC: the screen that is shown, in whatever shape the
// video BIOS set it up. In a text mode the text is written straight into
// that page's screen memory, light grey on black, from the cursor; in a
// graphics mode it goes through the BIOS's teletype output.
#pragma once

#include <cstdint>

namespace console {

// Reads, once, the screen's shape from the BIOS data area (mode, columns,
// rows, the active page and where it starts), picks the screen memory that
// is shown, and reads that page's cursor.
void begin() noexcept;

// Shows the bytes at the cursor. A line feed moves to the first column of
// the next row; every other byte shows as its character. Past the last
// column the text goes on at the start of the next row, as the BIOS
// teletype does. Below the bottom row the page scrolls up one row and the
// row brought in is blank. The BIOS cursor is left behind the text.
void show(const char* bytes, std::uint16_t count) noexcept;

}  // namespace console
