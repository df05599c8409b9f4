// The DOS console's screen logic, on the host: console.cpp linked with a
// stand-in for the BIOS (its data area, the cursors of the eight pages, the
// teletype output) and for screen memory (32 KiB for each adapter), so that
// every cell can be looked at, in every shape of text screen.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console.hpp"
#include "machine.hpp"

namespace {

constexpr std::uint16_t colour = 0xB800;
constexpr std::uint16_t monochrome = 0xB000;
constexpr std::size_t memoryCells = 0x4000;  // 32 KiB

using Memory = std::vector<std::uint16_t>;  // one word a cell, by byte offset / 2

struct Teletype {
    std::uint8_t page;
    char c;
    std::uint8_t colour;
    bool operator==(const Teletype&) const = default;
};

struct Machine {
    std::array<std::uint8_t, 256> data{};  // the BIOS data area
    std::array<bios::Cursor, 8> cursors{};
    std::vector<std::uint8_t> cursorSetPages;
    std::vector<std::uint8_t> cursorGetPages;
    std::vector<Teletype> teletype;
    Memory colourMemory = Memory(memoryCells);
    Memory monoMemory = Memory(memoryCells);
    std::vector<std::uint16_t> segmentsWritten;
};

Machine machine;

// What a screen is: the BIOS data area as a BIOS fills it.
struct Shape {
    const char* name;
    std::uint16_t columns;
    std::uint16_t rows;
    std::uint8_t mode;
};

const std::vector<Shape> shapes = {
    {"80x25", 80, 25, 0x03}, {"80x43", 80, 43, 0x03},   {"80x50", 80, 50, 0x03},
    {"40x25", 40, 25, 0x01}, {"132x25", 132, 25, 0x55},
};

// A page's size as the BIOS keeps it: the cells, rounded up to 256 bytes.
std::uint16_t page_start(const Shape& shape, std::uint8_t page) {
    return static_cast<std::uint16_t>(page * ((shape.columns * shape.rows * 2 + 0xFF) & ~0xFF));
}

struct ScreenSetup {
    Shape shape = shapes[0];
    std::uint8_t page = 0;
    bios::Cursor cursor{};
    std::uint16_t port = 0x3D4;
    std::uint16_t equipment = 0x0020;  // an 80-column colour adapter
    std::uint8_t rowsByte = 0xFF;      // 40:84h; 0xFF: the shape's rows less one
};

// Every cell a different character in attribute 1Eh, as if other programs
// had written all of screen memory.
Memory pattern() {
    Memory cells(memoryCells);
    for (std::size_t i = 0; i < memoryCells; ++i) {
        cells[i] = static_cast<std::uint16_t>(0x1E00 | ('0' + i % 64));
    }
    return cells;
}

void put_word(std::size_t offset, std::uint16_t value) {
    machine.data.at(offset) = static_cast<std::uint8_t>(value & 0xFF);
    machine.data.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void start(const ScreenSetup& s) {
    machine = Machine{};
    machine.colourMemory = pattern();
    machine.monoMemory = pattern();
    put_word(0x10, s.equipment);
    machine.data[0x49] = s.shape.mode;
    put_word(0x4A, s.shape.columns);
    put_word(0x4E, page_start(s.shape, s.page));
    machine.data[0x62] = s.page;
    put_word(0x63, s.port);
    machine.data[0x84] = s.rowsByte == 0xFF ? static_cast<std::uint8_t>(s.shape.rows - 1) : s.rowsByte;
    for (std::uint8_t p = 0; p < 8; ++p) {
        machine.cursors[p] = {static_cast<std::uint8_t>(p + 1), static_cast<std::uint8_t>(p + 2)};
    }
    machine.cursors[s.page] = s.cursor;
    console::begin();
}

void show(const std::string& bytes) { console::show(bytes.data(), static_cast<std::uint16_t>(bytes.size())); }

std::string trace(const ScreenSetup& s) {
    return std::string(s.shape.name) + ", page " + std::to_string(s.page) + ", cursor at row " +
           std::to_string(s.cursor.row) + ", column " + std::to_string(s.cursor.column);
}

// The cell at row, column of the set-up page, as an index into Memory.
std::size_t cell_index(const ScreenSetup& s, std::size_t row, std::size_t column) {
    return page_start(s.shape, s.page) / 2 + row * s.shape.columns + column;
}

std::uint16_t grey(char c) { return static_cast<std::uint16_t>(0x0700 | static_cast<unsigned char>(c)); }

// The page's cells as they are expected: the pattern, moved up by the
// given number of rows with blank rows brought in, then the texts put in.
struct Expected {
    const ScreenSetup& setup;
    Memory memory = pattern();

    void scrolled(std::size_t by) {
        const std::size_t first = cell_index(setup, 0, 0);
        const std::size_t cells = static_cast<std::size_t>(setup.shape.rows) * setup.shape.columns;
        const Memory before = memory;
        for (std::size_t i = 0; i < cells; ++i) {
            const std::size_t from = i + by * setup.shape.columns;
            memory[first + i] = from < cells ? before[first + from] : grey(' ');
        }
    }
    void text(std::size_t row, std::size_t column, const std::string& chars) {
        for (std::size_t i = 0; i < chars.size(); ++i) {
            memory[cell_index(setup, row, column + i)] = grey(chars[i]);
        }
    }
};

// All of both screens' memory: the shown one as expected, the other one
// untouched.
void expect_memory(const Expected& expected, std::uint16_t shown = colour) {
    const Memory& written = shown == monochrome ? machine.monoMemory : machine.colourMemory;
    const Memory& other = shown == monochrome ? machine.colourMemory : machine.monoMemory;
    for (std::size_t i = 0; i < memoryCells; ++i) {
        if (written[i] != expected.memory[i]) {
            ADD_FAILURE() << "byte offset " << i * 2 << ": expected cell " << std::hex << expected.memory[i] << ", got "
                          << written[i];
            return;
        }
    }
    EXPECT_TRUE(other == pattern()) << "the screen memory that is not shown was written";
}

// The cursor of the set-up page, set there after each print; the other
// pages' cursors as they were.
void expect_cursor(const ScreenSetup& s, std::size_t row, std::size_t column, std::size_t prints) {
    EXPECT_EQ(machine.cursors[s.page].row, row);
    EXPECT_EQ(machine.cursors[s.page].column, column);
    EXPECT_EQ(machine.cursorSetPages, std::vector<std::uint8_t>(prints, s.page));
    EXPECT_EQ(machine.cursorGetPages, std::vector<std::uint8_t>(1, s.page));
    for (std::uint8_t p = 0; p < 8; ++p) {
        if (p != s.page) {
            EXPECT_EQ(machine.cursors[p].row, p + 1) << "page " << int{p};
            EXPECT_EQ(machine.cursors[p].column, p + 2) << "page " << int{p};
        }
    }
}

// Every shape, on page 0 and page 1.
std::vector<ScreenSetup> every_screen() {
    std::vector<ScreenSetup> setups;
    for (const Shape& shape : shapes) {
        for (std::uint8_t page = 0; page < 2; ++page) {
            setups.push_back({.shape = shape, .page = page});
        }
    }
    return setups;
}

bios::Cursor at(std::size_t row, std::size_t column) {
    return {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)};
}

TEST(DosConsole, PrintsAtTheCursorAndLeavesTheRestOfScreenMemory) {
    for (ScreenSetup s : every_screen()) {
        s.cursor = at(s.shape.rows / 2, s.shape.columns / 2);
        SCOPED_TRACE(trace(s));
        start(s);
        show("\n");
        show("Hello");
        Expected expected{s};
        expected.text(s.shape.rows / 2 + 1, 0, "Hello");
        expect_memory(expected);
        expect_cursor(s, s.shape.rows / 2 + 1, 5, 2);
        EXPECT_TRUE(machine.teletype.empty());
    }
}

TEST(DosConsole, ALineBreakOnTheBottomRowScrollsTheWholePageUp) {
    for (ScreenSetup s : every_screen()) {
        s.cursor = at(s.shape.rows - 1, 10);
        SCOPED_TRACE(trace(s));
        start(s);
        show("\nX");
        Expected expected{s};
        expected.scrolled(1);
        expected.text(s.shape.rows - 1, 0, "X");
        expect_memory(expected);
        expect_cursor(s, s.shape.rows - 1, 1, 1);
    }
}

TEST(DosConsole, TextPastTheLastColumnGoesOnAtTheStartOfTheNextRow) {
    for (const ScreenSetup& screen : every_screen()) {
        const std::size_t columns = screen.shape.columns;
        const std::size_t bottom = screen.shape.rows - 1;
        const std::string full(columns, 'a');
        struct Case {
            std::size_t row;
            std::string text;
            std::size_t scroll;
            std::size_t endRow;
            std::size_t endColumn;
        };
        for (const Case& c :
             {Case{3, full + "bcdef", 0, 4, 5}, Case{3, full, 0, 4, 0}, Case{bottom, full, 1, bottom, 0},
              Case{bottom, full + "bc", 1, bottom, 2}, Case{bottom - 1, full + full + "b", 1, bottom, 1}}) {
            ScreenSetup s = screen;
            s.cursor = at(c.row, 0);
            SCOPED_TRACE(trace(s) + ", " + std::to_string(c.text.size()) + " characters");
            start(s);
            show(c.text);
            Expected expected{s};
            expected.scrolled(c.scroll);
            for (std::size_t i = 0; i < c.text.size(); i += columns) {
                expected.text(c.row - c.scroll + i / columns, 0, c.text.substr(i, columns));
            }
            expect_memory(expected);
            expect_cursor(s, c.endRow, c.endColumn, 1);
        }
    }
}

// One past the last row, one past the last column, and both: the cursor
// is taken to the screen's edge, by the screen's own shape.
TEST(DosConsole, ACursorOffTheScreenIsKeptOnIt) {
    for (const ScreenSetup& screen : every_screen()) {
        const std::size_t rows = screen.shape.rows;
        const std::size_t columns = screen.shape.columns;
        struct Case {
            bios::Cursor cursor;
            std::size_t textRow;  // where the Z lands, after any scroll
            std::size_t textColumn;
            std::size_t scroll;
            std::size_t endRow;
            std::size_t endColumn;
        };
        for (const Case& c :
             {Case{at(rows, 5), rows - 1, 5, 0, rows - 1, 6}, Case{at(3, columns), 3, columns - 1, 0, 4, 0},
              Case{at(rows, columns), rows - 2, columns - 1, 1, rows - 1, 0},
              Case{at(rows - 1, columns - 1), rows - 2, columns - 1, 1, rows - 1, 0},
              Case{at(200, 250), rows - 2, columns - 1, 1, rows - 1, 0}}) {
            ScreenSetup s = screen;
            s.cursor = c.cursor;
            SCOPED_TRACE(trace(s));
            start(s);
            show("Z");
            Expected expected{s};
            expected.scrolled(c.scroll);
            expected.text(c.textRow, c.textColumn, "Z");
            expect_memory(expected);
            expect_cursor(s, c.endRow, c.endColumn, 1);
        }
    }
}

// The CRT controller's port that the BIOS keeps names the screen memory
// that is shown, also against the equipment flags (mode 7 on a VGA leaves
// them at colour); only a port that is neither 3B4h nor 3D4h leaves the
// choice to the equipment flags.
TEST(DosConsole, TheCrtPortChoosesTheScreenAndTheEquipmentFlagsOnlyWithoutIt) {
    struct Case {
        std::uint16_t port;
        std::uint16_t equipment;
        std::uint8_t mode;
        std::uint16_t segment;
    };
    for (const Case& c :
         {Case{0x3B4, 0x0020, 7, monochrome}, Case{0x3B4, 0xD426, 7, monochrome}, Case{0x3D4, 0x0030, 3, colour},
          Case{0x3B4, 0x0030, 7, monochrome}, Case{0x3D4, 0x0020, 3, colour}, Case{0x0000, 0x0030, 7, monochrome},
          Case{0x0000, 0x0020, 3, colour}, Case{0x0000, 0x0010, 3, colour}, Case{0x0000, 0x0000, 3, colour},
          Case{0x0000, 0x4271, 7, monochrome}, Case{0x0000, 0x4261, 3, colour}, Case{0x03B5, 0x0030, 7, monochrome},
          Case{0x03D5, 0x0020, 3, colour}}) {
        ScreenSetup s{.shape = {"80x25", 80, 25, c.mode}, .cursor = at(0, 0), .port = c.port, .equipment = c.equipment};
        SCOPED_TRACE("port " + std::to_string(c.port) + ", equipment " + std::to_string(c.equipment));
        start(s);
        show("M");
        Expected expected{s};
        expected.text(0, 0, "M");
        expect_memory(expected, c.segment);
        EXPECT_EQ(machine.segmentsWritten, std::vector<std::uint16_t>(1, c.segment));
    }
}

// The MDA and CGA keep no rows at 40:84h: the screen has 25 of them there.
TEST(DosConsole, NoRowCountInTheBiosDataMeans25Rows) {
    for (const bios::Cursor cursor : {at(24, 0), at(25, 0), at(40, 90)}) {
        ScreenSetup s{.cursor = cursor, .rowsByte = 0};
        SCOPED_TRACE(trace(s));
        start(s);
        show("\nX");
        Expected expected{s};
        expected.scrolled(1);
        expected.text(24, 0, "X");
        expect_memory(expected);
        expect_cursor(s, 24, 1, 1);
    }
}

// Modes that hold pixels: the text goes through the BIOS teletype, a CR
// before each LF, in light grey, on the active page, and screen memory is
// not touched. The cursor, kept on the screen, is set before.
TEST(DosConsole, GraphicsModesShowTheTextThroughTheBiosTeletype) {
    for (const std::uint8_t mode : {0x04, 0x05, 0x06, 0x08, 0x09, 0x0A, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13}) {
        for (std::uint8_t page = 0; page < 2; ++page) {
            ScreenSetup s{.shape = {"graphics", 40, 25, mode}, .page = page, .cursor = at(30, 50)};
            SCOPED_TRACE("mode " + std::to_string(mode) + ", page " + std::to_string(page));
            start(s);
            show("\n");
            show("Hi");
            const std::vector<Teletype> expected = {{page, '\r', 7}, {page, '\n', 7}, {page, 'H', 7}, {page, 'i', 7}};
            EXPECT_EQ(machine.teletype, expected);
            EXPECT_TRUE(machine.segmentsWritten.empty());
            EXPECT_TRUE(machine.colourMemory == pattern() && machine.monoMemory == pattern());
            // Set before each print (first at the screen's edge); the BIOS
            // teletype moves it on.
            EXPECT_EQ(machine.cursorSetPages, std::vector<std::uint8_t>(2, page));
            EXPECT_EQ(machine.cursors[page].row, 24);
            EXPECT_EQ(machine.cursors[page].column, 2);
        }
    }
}

TEST(DosConsole, TextModesAreWrittenIntoScreenMemory) {
    for (const std::uint8_t mode : {0x00, 0x01, 0x02, 0x03, 0x07, 0x54, 0x55}) {
        ScreenSetup s{.shape = {"text", 80, 25, mode},
                      .cursor = at(2, 3),
                      .port = static_cast<std::uint16_t>(mode == 7 ? 0x3B4 : 0x3D4)};
        SCOPED_TRACE("mode " + std::to_string(mode));
        start(s);
        show("T");
        Expected expected{s};
        expected.text(2, 3, "T");
        expect_memory(expected, mode == 7 ? monochrome : colour);
        EXPECT_TRUE(machine.teletype.empty());
    }
}

}  // namespace

// The stand-in machine.
namespace bios {
Cursor cursor_get(std::uint8_t page) noexcept {
    machine.cursorGetPages.push_back(page);
    return machine.cursors.at(page);
}
void cursor_set(std::uint8_t page, Cursor cursor) noexcept {
    machine.cursorSetPages.push_back(page);
    machine.cursors.at(page) = cursor;
}
// Moves the page's cursor as the BIOS does (a line feed on the bottom row
// scrolls, so the cursor stays there), less the wrapping.
void teletype(std::uint8_t page, char c, std::uint8_t colour) noexcept {
    machine.teletype.push_back({page, c, colour});
    Cursor& cursor = machine.cursors.at(page);
    if (c == '\r') {
        cursor.column = 0;
    } else if (c == '\n') {
        if (cursor.row < machine.data[0x84]) {
            ++cursor.row;
        }
    } else {
        ++cursor.column;
    }
}
std::uint8_t data_byte(std::uint16_t offset) noexcept { return machine.data.at(offset); }
std::uint16_t data_word(std::uint16_t offset) noexcept {
    return static_cast<std::uint16_t>(machine.data.at(offset) | machine.data.at(offset + 1) << 8);
}
}  // namespace bios

namespace {
std::uint16_t& word_at(std::uint16_t segment, std::uint16_t at) {
    machine.segmentsWritten.push_back(segment);
    if (at % 2 != 0) {
        ADD_FAILURE() << "a cell at an odd offset: " << at;
    }
    static std::uint16_t elsewhere = 0;
    Memory& memory = segment == monochrome ? machine.monoMemory : machine.colourMemory;
    if ((segment != monochrome && segment != colour) || at / 2 >= memory.size()) {
        ADD_FAILURE() << "a cell outside screen memory: " << std::hex << segment << ':' << at;
        return elsewhere;
    }
    return memory[at / 2];
}
}  // namespace

namespace video {
void put(std::uint16_t segment, std::uint16_t at, std::uint16_t value) noexcept { word_at(segment, at) = value; }
void move_down(std::uint16_t segment, std::uint16_t to, std::uint16_t from, std::uint16_t count) noexcept {
    for (std::uint16_t i = 0; i < count; ++i) {
        word_at(segment, static_cast<std::uint16_t>(to + 2 * i)) =
            word_at(segment, static_cast<std::uint16_t>(from + 2 * i));
    }
}
void fill(std::uint16_t segment, std::uint16_t at, std::uint16_t value, std::uint16_t count) noexcept {
    for (std::uint16_t i = 0; i < count; ++i) {
        word_at(segment, static_cast<std::uint16_t>(at + 2 * i)) = value;
    }
}
}  // namespace video
