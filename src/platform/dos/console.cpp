#include "console.hpp"

#include "machine.hpp"

namespace {

constexpr std::uint8_t columns = 80;
constexpr std::uint8_t rows = 25;
constexpr std::uint16_t lightGrey = 0x0700;  // attribute 07h, in a cell's high byte
constexpr std::uint16_t blankCell = lightGrey | ' ';
constexpr std::uint16_t monochromeScreen = 0xB000;
constexpr std::uint16_t colourScreen = 0xB800;
constexpr std::uint16_t monochromeBits = 0x30;  // equipment word: an 80-column monochrome adapter

constinit std::uint16_t screen = colourScreen;
constinit bios::Cursor cursor{};

void next_row() noexcept {
    cursor.column = 0;
    if (cursor.row + 1 < rows) {
        ++cursor.row;
        return;
    }
    video::move_down(screen, 0, columns, (rows - 1) * columns);
    video::fill(screen, (rows - 1) * columns, blankCell, columns);
}

}  // namespace

namespace console {

void begin() noexcept {
    screen = (bios::equipment_word() & monochromeBits) == monochromeBits ? monochromeScreen : colourScreen;
    cursor = bios::cursor_get();
    // A cursor beyond 80 by 25 (another text mode) is kept on that screen.
    if (cursor.row >= rows) {
        cursor.row = rows - 1;
    }
    if (cursor.column >= columns) {
        cursor.column = columns - 1;
    }
}

void show(const char* bytes, std::uint16_t count) noexcept {
    for (std::uint16_t i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            next_row();
            continue;
        }
        video::put(screen, static_cast<std::uint16_t>(cursor.row * columns + cursor.column), lightGrey | c);
        if (++cursor.column == columns) {
            next_row();
        }
    }
    bios::cursor_set(cursor);
}

}  // namespace console
