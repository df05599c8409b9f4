// Running FOLIAN.COM under DOS from the host: a folder that becomes drive
// C:, a batch file of cases, one start of DOSBox (or one boot of the
// FreeDOS kernel under qemu) for all of them, and the files the cases
// leave behind (records, ERRORLEVEL, saved screens).
// Also the host side of the comparison: other programs run in a folder,
// and the text screen as the rules of the DOS console make it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dostest {

namespace fs = std::filesystem;

// ---- The screen ------------------------------------------------------

constexpr std::uint16_t colourSegment = 0xB800;
constexpr std::uint16_t monochromeSegment = 0xB000;

struct Cursor {
    int row = 0;
    int column = 0;
    bool operator==(const Cursor&) const = default;
};

// What the BIOS data area says of the screen: the mode (40:49h), the
// active page (40:62h), the columns (40:4Ah), the rows (40:84h plus one),
// the page's start in screen memory (40:4Eh, in bytes), the CRT
// controller's port (40:63h) and the equipment word (40:10h).
struct Shape {
    int mode = 3;
    int page = 0;
    int columns = 80;
    int rows = 25;
    int start = 0;
    int port = 0x3D4;
    int equipment = 0;
    bool operator==(const Shape&) const = default;
};

// The 32 KiB of screen memory that SCREEN SAVE writes, as words: in a text
// mode cells with the character in the low byte, the attribute in the high.
constexpr std::size_t memoryBytes = 0x8000;
constexpr std::size_t cellCount = memoryBytes / 2;
using Cells = std::array<std::uint16_t, cellCount>;

struct Screen {
    Cells cells{};
    Cursor cursor;  // the active page's
    Shape shape;
    std::uint16_t segment = 0;  // where the memory was read: not saved, the test's own
};

// What SCREEN FILL seg row col leaves: its pattern in all of the memory,
// the cursor at row, col.
Screen filled_screen(Cursor cursor, std::uint16_t segment, const Shape& shape);

// What SCREEN SAVE wrote, or nothing when the file is missing or short.
std::optional<Screen> read_saved_screen(const fs::path& file, std::uint16_t segment);

// Shows text on a text screen as the DOS console does, on its page by its
// shape: a cursor off the screen first kept on it; each character at the
// cursor in attribute 07h; past the last column and on a line feed to
// column 0 of the next row, and below the bottom row the page scrolled up
// one row with a blank row (20h, 07h) coming in.
void show_text(Screen& screen, std::string_view text);

// Empty when both are the same; else each row of the page that differs,
// both ways, the first word outside the page that differs, and the
// cursors, shapes and segments when they differ.
std::string screen_difference(const Screen& expected, const Screen& actual);

// ---- Host programs -----------------------------------------------------

struct Outcome {
    int status = -1;  // exit status; -1 when it could not run, was killed or overran
    std::string out;
    std::string err;
};

// Runs a program in a folder with extra environment variables, stdin from
// /dev/null, and its output collected (through files in scratch, a folder
// of the caller's). A program still running after limitSeconds is killed.
Outcome run_program(const std::vector<std::string>& argv, const fs::path& folder, const fs::path& scratch,
                    const std::vector<std::string>& environment = {}, int limitSeconds = 300);

std::string read_file(const fs::path& file);
void write_file(const fs::path& file, std::string_view bytes);

// ---- A DOS session ---------------------------------------------------------

// The DOS the cases run on: DOSBox's own, or the FreeDOS kernel with its
// shell FreeCOM, booted from a floppy under qemu on its standard VGA.
enum class Dos { dosbox, freedos };

// The machine DOSBox emulates (the FreeDOS runs: colour only).
enum class Adapter { colour, ega, hercules };

// How a case sets up the display before SCREEN FILL: a video mode (none:
// the one the previous case left, mode 3 after a case that set another),
// the 8 by 8 font, a page; and the screen memory that is then shown.
struct Display {
    int mode = -1;
    bool font8 = false;
    int page = 0;
    std::uint16_t segment = colourSegment;
};

// What one case of a session left behind.
struct CaseResult {
    int level = -1;                     // the highest ERRORLEVEL the batch file saw; -1 when it saw none
    std::optional<std::string> output;  // the redirected standard output, when on drive C:
    std::optional<Screen> screen;       // the screen and cursor after the run
};

class Session {
public:
    // root is emptied: it gets the folder C (drive C:, with FOLIAN.COM and
    // SCREEN.COM, EXEC.COM, TEXTS.COM, STORES.COM, MEMORY.COM and LINES.COM
    // from dosDir), the batch file, DOSBox's configuration and home, and for
    // each of the first floppies floppy drives an empty 360 KB FAT image:
    // A.IMG and B.IMG under DOSBox; under FreeDOS, whose A: is the boot
    // floppy, B.IMG only.
    Session(fs::path root, const fs::path& dosDir, Adapter adapter, int floppies = 0, Dos dos = Dos::dosbox);

    [[nodiscard]] const fs::path& drive_c() const { return driveC_; }
    [[nodiscard]] fs::path floppy_image(char drive) const { return root_ / (std::string(1, drive) + ".IMG"); }
    [[nodiscard]] const fs::path& root() const { return root_; }
    // The drive of the first floppy image: A:, or B: under FreeDOS.
    [[nodiscard]] char first_floppy() const { return dos_ == Dos::freedos ? 'B' : 'A'; }

    // One case: the display set up, SCREEN FILL at start, FOLIAN with the
    // tail as typed and standard output redirected (to outTarget, a DOS
    // path, or by default to a file of its own on C:), the ERRORLEVEL
    // recorded, SCREEN SAVE. Gives the case's number.
    int add_case(const std::string& tail, Cursor start, const std::string& outTarget = "", const Display& display = {});
    // The same with FOLIAN.COM started by EXEC.COM with exactly that tail
    // (no blank put in front) and EXEC.COM's mode: KEEP; CLOSE1, handle 1
    // closed first and nothing redirected; NOCR, the tail at the end of 127
    // bytes with no CR behind.
    int add_exec_case(const std::string& mode, const std::string& tail, Cursor start, const Display& display = {});
    // A case with no program between SCREEN FILL and SCREEN SAVE.
    int add_screen_only(Cursor start, const Display& display = {});
    // A line of the batch file as it is, between cases: SET, CD. The cases'
    // files and SCREEN.COM are named from C:\, so cases run in any folder.
    void add_command(const std::string& line) { batch_.push_back(line); }
    // A command alone (a tool of the tests), its output to a file of its
    // own on C:, its ERRORLEVEL recorded; no screen is set up or saved.
    int add_tool_case(const std::string& command);

    // Writes the batch file and runs DOSBox once, or boots FreeDOS once;
    // true when the batch file ran to its end. log gets what went wrong
    // otherwise.
    bool run(std::string& log);

    [[nodiscard]] CaseResult result(int number) const;

private:
    [[nodiscard]] std::string file_name(const char* prefix, int number, const char* ext) const;
    int begin_case(bool outputOnC, Cursor start, const Display& display);
    void record_level(int number);
    void end_case(int number, const Display& display);
    bool run_dosbox(std::string& log);
    bool run_freedos(std::string& log);

    fs::path root_;
    fs::path driveC_;
    Adapter adapter_;
    int floppies_;
    Dos dos_;
    std::vector<std::string> batch_;
    std::vector<bool> outputOnC_;
    std::vector<std::uint16_t> segments_;
    bool modeSet_ = false;
};

}  // namespace dostest
