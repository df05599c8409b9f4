// Running FOLIAN.COM under DOSBox from the host: a folder that becomes
// drive C:, a batch file of cases, one DOSBox start for all of them, and
// the files the cases leave behind (records, ERRORLEVEL, saved screens).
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

// ---- The text screen -------------------------------------------------

constexpr int columns = 80;
constexpr int rows = 25;
constexpr std::uint16_t colourSegment = 0xB800;
constexpr std::uint16_t monochromeSegment = 0xB000;

struct Cursor {
    int row = 0;
    int column = 0;
    bool operator==(const Cursor&) const = default;
};

// Cells as screen memory holds them: character in the low byte, attribute
// in the high byte.
constexpr std::size_t cellCount = static_cast<std::size_t>(columns) * rows;
using Cells = std::array<std::uint16_t, cellCount>;

struct Screen {
    Cells cells{};
    Cursor cursor;
    std::uint16_t segment = 0;
};

// What SCREEN FILL row col leaves: its pattern in every cell, the cursor
// at row, col. The segment is the one the machine's adapter uses.
Screen filled_screen(Cursor cursor, std::uint16_t segment);

// What SCREEN SAVE wrote, or nothing when the file is missing or short.
std::optional<Screen> read_saved_screen(const fs::path& file);

// Shows text on the screen as the DOS console does: each character at the
// cursor in attribute 07h; a line feed moves to column 0 of the next row
// and, on the bottom row, scrolls the screen up one row with a blank row
// (20h, 07h) coming in at the bottom.
void show_text(Screen& screen, std::string_view text);

// Empty when both are the same; else each row that differs, both ways,
// and the cursors and segments when they differ.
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

// ---- A DOSBox session ----------------------------------------------------

enum class Adapter { colour, hercules };

// What one case of a session left behind.
struct CaseResult {
    int level = -1;                     // the highest ERRORLEVEL the batch file saw; -1 when it saw none
    std::optional<std::string> output;  // the redirected standard output, when on drive C:
    std::optional<Screen> screen;       // the screen and cursor after the run
};

class Session {
public:
    // root is emptied: it gets the folder C (drive C:, with FOLIAN.COM and
    // SCREEN.COM from dosDir), the batch file, DOSBox's configuration and
    // home, and for each of the first floppies drives (A:, B:) an empty
    // 360 KB FAT image, A.IMG and B.IMG.
    Session(fs::path root, const fs::path& dosDir, Adapter adapter, int floppies = 0);

    [[nodiscard]] const fs::path& drive_c() const { return driveC_; }
    [[nodiscard]] fs::path floppy_image(char drive) const { return root_ / (std::string(1, drive) + ".IMG"); }
    [[nodiscard]] const fs::path& root() const { return root_; }

    // One case: SCREEN FILL at start, FOLIAN with the tail as typed and
    // standard output redirected (to outTarget, a DOS path, or by default
    // to a file of its own on C:), the ERRORLEVEL recorded, SCREEN SAVE.
    // Gives the case's number.
    int add_case(const std::string& tail, Cursor start, const std::string& outTarget = "");
    // A case with no program between SCREEN FILL and SCREEN SAVE.
    int add_screen_only(Cursor start);

    // Writes the batch file and runs DOSBox once; true when the batch file
    // ran to its end. log gets what went wrong otherwise.
    bool run(std::string& log);

    [[nodiscard]] CaseResult result(int number) const;

private:
    [[nodiscard]] std::string file_name(const char* prefix, int number, const char* ext) const;

    fs::path root_;
    fs::path driveC_;
    Adapter adapter_;
    int floppies_;
    std::vector<std::string> batch_;
    std::vector<bool> outputOnC_;
};

}  // namespace dostest
