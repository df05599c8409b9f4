// The DOS console's screen logic, on the host: console.cpp linked with a
// stand-in for the BIOS and the screen memory (two 80 by 25 screens, one
// per adapter), so that every cell can be looked at.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "console.hpp"
#include "machine.hpp"

namespace {

constexpr std::size_t columns = 80;
constexpr std::size_t rows = 25;
constexpr std::uint16_t colour = 0xB800;
constexpr std::uint16_t monochrome = 0xB000;

using Screen = std::array<std::uint16_t, columns * rows>;

struct Machine {
    std::uint16_t equipment = 0x0020;  // an 80-column colour adapter
    bios::Cursor cursor{};
    int cursorSets = 0;
    Screen colourScreen{};
    Screen monoScreen{};
    std::uint16_t lastSegment = 0;
};

Machine machine;

Screen& screen_at(std::uint16_t segment) {
    machine.lastSegment = segment;
    return segment == monochrome ? machine.monoScreen : machine.colourScreen;
}

// Every cell a different character in attribute 1Eh, as if other programs
// had written the whole screen.
Screen pattern() {
    Screen cells{};
    for (std::size_t i = 0; i < columns * rows; ++i) {
        cells[i] = static_cast<std::uint16_t>(0x1E00 | ('0' + i % 64));
    }
    return cells;
}

std::uint16_t cell_at(const Screen& s, std::size_t row, std::size_t column) { return s[row * columns + column]; }

// The cells that text in light grey on black gives.
void expect_text(const Screen& s, std::size_t row, std::size_t column, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        EXPECT_EQ(cell_at(s, row, column + i), 0x0700 | static_cast<unsigned char>(text[i]))
            << "row " << row << ", column " << column + i;
    }
}

void start(std::size_t row, std::size_t column, std::uint16_t equipment = 0x0020) {
    machine = Machine{};
    machine.equipment = equipment;
    machine.cursor = {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)};
    machine.colourScreen = pattern();
    machine.monoScreen = pattern();
    console::begin();
}

void show(const std::string& bytes) { console::show(bytes.data(), static_cast<std::uint16_t>(bytes.size())); }

void expect_cursor(std::size_t row, std::size_t column) {
    EXPECT_EQ(machine.cursor.row, row);
    EXPECT_EQ(machine.cursor.column, column);
}

TEST(DosConsole, PrintsAtTheCursorAndLeavesTheRestOfTheScreen) {
    start(5, 30);
    show("\n");
    show("Hello");
    const Screen before = pattern();
    expect_text(machine.colourScreen, 6, 0, "Hello");
    for (std::size_t i = 0; i < columns * rows; ++i) {
        if (i < 6 * columns || i >= 6 * columns + 5) {
            ASSERT_EQ(machine.colourScreen[i], before[i]) << i;
        }
    }
    expect_cursor(6, 5);
    EXPECT_EQ(machine.cursorSets, 2);  // behind the text after each print
}

TEST(DosConsole, ALineBreakOnTheBottomRowScrollsTheScreenUp) {
    start(24, 10);
    show("\nX");
    const Screen before = pattern();
    for (std::size_t row = 0; row < rows - 1; ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            ASSERT_EQ(cell_at(machine.colourScreen, row, column), cell_at(before, row + 1, column))
                << row << ',' << column;
        }
    }
    expect_text(machine.colourScreen, 24, 0, "X");
    for (std::size_t column = 1; column < columns; ++column) {
        ASSERT_EQ(cell_at(machine.colourScreen, 24, column), 0x0720) << column;
    }
    expect_cursor(24, 1);
}

TEST(DosConsole, TextPastTheLastColumnGoesOnAtTheStartOfTheNextRow) {
    const std::string eighty(80, 'a');
    struct Case {
        std::size_t row;
        std::string text;
        std::size_t textRow;  // where the first character lands, after any scroll
        std::size_t endRow;
        std::size_t endColumn;
    };
    for (const Case& c : {Case{3, eighty + "bcdef", 3, 4, 5}, Case{3, eighty, 3, 4, 0}, Case{24, eighty, 23, 24, 0},
                          Case{24, eighty + "bc", 23, 24, 2}}) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ", " + std::to_string(c.text.size()) + " characters");
        start(c.row, 0);
        show(c.text);
        expect_text(machine.colourScreen, c.textRow, 0, eighty);
        expect_text(machine.colourScreen, c.textRow + 1, 0, c.text.substr(80));
        expect_cursor(c.endRow, c.endColumn);
    }
}

TEST(DosConsole, TheEquipmentFlagsChooseTheScreen) {
    struct Case {
        std::uint16_t equipment;
        std::uint16_t segment;
    };
    for (const Case& c : {Case{0x0030, monochrome}, Case{0x0020, colour}, Case{0x0010, colour}, Case{0x0000, colour},
                          Case{0x4271, monochrome}, Case{0x4261, colour}}) {
        start(0, 0, c.equipment);
        show("M");
        EXPECT_EQ(machine.lastSegment, c.segment) << std::hex << c.equipment;
        const Screen& written = c.segment == monochrome ? machine.monoScreen : machine.colourScreen;
        const Screen& other = c.segment == monochrome ? machine.colourScreen : machine.monoScreen;
        EXPECT_EQ(cell_at(written, 0, 0), 0x0700 | 'M');
        EXPECT_EQ(other, pattern());
    }
}

TEST(DosConsole, ACursorOffTheScreenIsKeptOnIt) {
    start(40, 90);  // left by a 50-row mode, say
    show("Z");
    // Behind the last column of the bottom row: the screen scrolls, and the
    // cursor stands at the start of the new row.
    expect_text(machine.colourScreen, 23, 79, "Z");
    expect_cursor(24, 0);
}

}  // namespace

// The stand-in machine.
namespace bios {
Cursor cursor_get() noexcept { return machine.cursor; }
void cursor_set(Cursor cursor) noexcept {
    machine.cursor = cursor;
    ++machine.cursorSets;
}
std::uint16_t equipment_word() noexcept { return machine.equipment; }
}  // namespace bios

namespace video {
void put(std::uint16_t segment, std::uint16_t cell, std::uint16_t value) noexcept {
    screen_at(segment).at(cell) = value;
}
void move_down(std::uint16_t segment, std::uint16_t to, std::uint16_t from, std::uint16_t count) noexcept {
    Screen& s = screen_at(segment);
    for (std::uint16_t i = 0; i < count; ++i) {
        s.at(to + i) = s.at(from + i);
    }
}
void fill(std::uint16_t segment, std::uint16_t cell, std::uint16_t value, std::uint16_t count) noexcept {
    Screen& s = screen_at(segment);
    for (std::uint16_t i = 0; i < count; ++i) {
        s.at(cell + i) = value;
    }
}
}  // namespace video
