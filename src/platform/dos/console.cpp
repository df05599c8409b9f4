#include "console.hpp"

#include "machine.hpp"

namespace {

constexpr std::uint8_t lightGreyOnBlack = 0x07;
constexpr std::uint16_t lightGrey = lightGreyOnBlack << 8;  // the attribute, in a cell's high byte
constexpr std::uint16_t blankCell = lightGrey | ' ';
constexpr std::uint16_t monochromeScreen = 0xB000;
constexpr std::uint16_t colourScreen = 0xB800;

// The BIOS data area (segment 40h).
constexpr std::uint16_t equipmentWord = 0x10;
constexpr std::uint16_t videoMode = 0x49;
constexpr std::uint16_t screenColumns = 0x4A;
constexpr std::uint16_t pageStart = 0x4E;
constexpr std::uint16_t activePage = 0x62;
constexpr std::uint16_t crtPort = 0x63;
constexpr std::uint16_t rowsLessOne = 0x84;  // kept by the EGA and later; 0 on the MDA and CGA

constexpr std::uint16_t monochromeBits = 0x30;  // equipment word: an 80-column monochrome adapter
constexpr std::uint16_t monochromePort = 0x3B4;
constexpr std::uint16_t colourPort = 0x3D4;

// The screen as the BIOS set it up; until begin() reads it, 80 by 25 on
// page 0 of the colour screen.
struct Screen {
    std::uint16_t segment;
    std::uint16_t start;  // the page's first cell, a byte offset in the segment
    std::uint16_t columns;
    std::uint16_t rows;
    std::uint8_t page;
    bool text;
};

constinit Screen screen = {colourScreen, 0, 80, 25, 0, true};
constinit bios::Cursor cursor{};

// The modes that hold pixels: CGA's 4 to 6, the PCjr's 8 to 0Ah, and the
// EGA's and VGA's 0Dh to 13h (0Bh and 0Ch are the EGA BIOS's own). The
// rest are text: 0 to 3, 7 and the text modes of SVGA adapters above 13h.
bool is_text_mode(std::uint8_t mode) noexcept { return mode < 4 || mode == 7 || mode > 0x13; }

// The screen memory that is shown. The CRT controller's port, which the
// BIOS sets with every mode, says so; a VGA in mode 7 leaves the equipment
// flags at colour. Only a port that is neither of the two leaves it to the
// equipment flags.
std::uint16_t shown_segment() noexcept {
    const std::uint16_t port = bios::data_word(crtPort);
    if (port == monochromePort) {
        return monochromeScreen;
    }
    if (port == colourPort) {
        return colourScreen;
    }
    return (bios::data_word(equipmentWord) & monochromeBits) == monochromeBits ? monochromeScreen : colourScreen;
}

std::uint16_t cell(std::uint16_t row, std::uint16_t column) noexcept {
    return static_cast<std::uint16_t>(screen.start + (row * screen.columns + column) * 2);
}

void next_row() noexcept {
    cursor.column = 0;
    if (cursor.row + 1 < screen.rows) {
        ++cursor.row;
        return;
    }
    const std::uint16_t last = screen.rows - 1;
    video::move_down(screen.segment, screen.start, cell(1, 0), static_cast<std::uint16_t>(last * screen.columns));
    video::fill(screen.segment, cell(last, 0), blankCell, screen.columns);
}

void show_through_bios(const char* bytes, std::uint16_t count) noexcept {
    bios::cursor_set(screen.page, cursor);
    for (std::uint16_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n') {
            bios::teletype(screen.page, '\r', lightGreyOnBlack);
        }
        bios::teletype(screen.page, bytes[i], lightGreyOnBlack);
    }
    cursor = bios::cursor_get(screen.page);
}

}  // namespace

namespace console {

void begin() noexcept {
    screen.segment = shown_segment();
    screen.text = is_text_mode(bios::data_byte(videoMode));
    screen.columns = bios::data_word(screenColumns);
    const std::uint8_t lastRow = bios::data_byte(rowsLessOne);
    screen.rows = lastRow == 0 ? 25 : lastRow + 1;
    screen.page = bios::data_byte(activePage);
    screen.start = bios::data_word(pageStart);
    cursor = bios::cursor_get(screen.page);
    // A cursor beyond the screen's edge is kept on the screen.
    if (cursor.row >= screen.rows) {
        cursor.row = static_cast<std::uint8_t>(screen.rows - 1);
    }
    if (cursor.column >= screen.columns) {
        cursor.column = static_cast<std::uint8_t>(screen.columns - 1);
    }
}

void show(const char* bytes, std::uint16_t count) noexcept {
    if (!screen.text) {
        show_through_bios(bytes, count);
        return;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            next_row();
            continue;
        }
        video::put(screen.segment, cell(cursor.row, cursor.column), lightGrey | c);
        if (++cursor.column == screen.columns) {
            next_row();
        }
    }
    bios::cursor_set(screen.page, cursor);
}

}  // namespace console
