// FOLIAN.COM under DOSBox, against the Linux build on the same inputs.
// Each suite is one DOSBox session (one machine): its cases all run from
// one batch file in SetUpTestSuite, and the tests look at what they left.
// Around every run SCREEN.COM fills the screen with a known pattern and
// saves it afterwards, so that the screen can be checked cell by cell
// against the console's rules, computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../conversion/records.hpp"
#include "../e2e/sample_list.hpp"
#include "../platform/failure_report.hpp"
#include "dos_session.hpp"

namespace {

using dostest::Adapter;
using dostest::Cursor;
using dostest::Display;
using dostest::Dos;
using dostest::Outcome;
using dostest::Screen;
using dostest::Session;
using dostest::Shape;
using dostest::fs::path;

constexpr int longListLines = 30000;

const std::string usageText = records::usage_message(FOLIAN_VERSION);

// ---- Inputs -----------------------------------------------------------------

template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
    return {literal, N - 1};  // zero bytes included
}

// Names, extensions and descriptions made of the bytes 80h to FFh, some
// next to capitals (only A-Z are lowered).
std::string high_bytes_list() {
    std::string list;
    for (int b = 0x80; b <= 0xF0; b += 16) {
        for (int i = 0; i < 8; ++i) {
            list += static_cast<char>(b + i);
        }
        list += '.';
        for (int i = 8; i < 11; ++i) {
            list += static_cast<char>(b + i);
        }
        list += " Desc ";
        for (int i = 11; i < 16; ++i) {
            list += static_cast<char>(b + i);
        }
        list += " End\r\n";
    }
    list +=
        "\x8E\x99\x9A"
        "ABC.\x84XT Gr\x81\xE1"
        "e \xFF\r\n";
    return list;
}

std::string long_line_list() {
    std::string line = "LONG.TXT ";
    for (int i = 0; line.size() < 600; ++i) {
        line += "word" + std::to_string(i) + ' ';
    }
    return line + "\r\nNEXT.TXT after the long one\r\n";
}

struct InputFile {
    const char* name;  // below drive C:, DOS 8.3
    std::string content;
};

const std::string areaList = "AREA.ZIP Reached by a long path\r\n";

// A name is cut to its first 66 characters, and a cut name is never opened.
// DOS paths made long with ".\": the first 66 characters of the 81 are the
// 66, which name AREA\LIST.BBS; those of the 76 name no file.
std::string dots(int count) {
    std::string run;
    for (int i = 0; i < count; ++i) {
        run += ".\\";
    }
    return run;
}
const std::string areaPath66 = "C:\\" + dots(25) + "AREA\\LIST.BBS";
const std::string areaPath81 = areaPath66 + "X\\NOPE\\GONE.BBS";
const std::string areaPath76 = "C:\\" + dots(30) + "AREA\\LIST.BBS";
// The same for the Linux build, in AREA: a file of 66 letters, named in
// full and with 15 more; and a file of 76 letters.
const std::string hostName66(66, 'A');
// A tag one character longer than the tag may be, and a tab and as many
// letters as fit behind it: the most characters come from optionTag.
constexpr std::size_t tagMost = decltype(optionTag)::capacity - 1;
const std::string tagTooLong = "tag.txt /" + std::string("NEWSLETTERS").substr(0, tagMost + 1);
const std::string tabThenTag = "tag.txt /\t" + std::string("newsletters").substr(0, tagMost - 1);
const std::string hostName81(81, 'A');
const std::string hostName76(76, 'L');

const std::vector<InputFile>& input_files() {
    static const std::vector<InputFile> files = {
        {"LIST.TXT", sampleList},
        {"CTRLZ.TXT", bytes("A.B caf\xE9\r\nC.D e\0f\r\nE.F\x1Agone\r\n")},
        {"ONLYZ.TXT",
         "\x1A"
         "A.B after the end\r\n"},
        {"HIGH.TXT", high_bytes_list()},
        {"ZERO.TXT", bytes("\0START.TXT hidden\r\nNAME\0.TXT gone\r\nA.B desc\0rest\r\n\0\r\nC.D after\r\n")},
        {"NOEND.TXT", "ONE.TXT first\r\nTWO.TXT second, no line end"},
        {"LINEENDS.TXT", "A.B lf only\nC.D runs on\nE.F\r\n\n\nG.H lfs after cr\rI.J lone cr\r\r\n"},
        {"EMPTY.TXT", ""},
        {"LONGLINE.TXT", long_line_list()},
        {"BLANKS.TXT",
         "A.B     blanks before   \r\nC.D\t\ttabs before\r\nNAMEONLY.TXT\r\nNOEXT description\r\n"
         "   LEADING.TXT blank first\r\nDOT. empty extension\r\n.HIDDEN no base\r\n"
         "TOOLONGNAME.LONGEXT cut both\r\nA.B.C two dots\r\n"},
        {"TAG.TXT", "COMMAND.COM Command interpreter\r\nREADME Read this first\r\n"},
        {"SUB/LIST.BBS", "FILE_ID.DIZ In a folder\r\nGAME.ZIP A game for VGA\r\n"},
        {"AREA/LIST.BBS", areaList},
    };
    return files;
}

// The inputs in drive C:'s folder and its folders SUB and AREA, and the
// folder SUBDIR, which is not a file.
void write_inputs(const path& driveC) {
    dostest::fs::create_directories(driveC / "SUB");
    dostest::fs::create_directories(driveC / "SUBDIR");
    dostest::fs::create_directories(driveC / "AREA");
    for (const InputFile& file : input_files()) {
        dostest::write_file(driveC / file.name, file.content);
    }
    for (const std::string& name : {hostName66, hostName76}) {
        dostest::write_file(driveC / "AREA" / name, areaList);  // for the Linux build only
    }
}

std::string make_long_list(const path& driveC) {
    const Outcome made = dostest::run_program({FOLIAN_GEN_LIST, std::to_string(longListLines), "LONG.TXT"}, driveC,
                                              driveC.parent_path());
    return made.status == 0 ? "" : "gen_list failed: " + made.err;
}

// ---- Screens ----------------------------------------------------------------

// A screen a case runs on: how SCREEN.COM sets it up, and what the BIOS
// data area must then say of it (a page start of -1: the BIOS's own, for
// a page past 0; the equipment word is always the machine's own).
struct ScreenKind {
    const char* name;
    Display display;
    Shape shape;
};

const ScreenKind colour80x25 = {"80x25", {}, {}};
const ScreenKind hercules80x25 = {"Hercules", {.segment = dostest::monochromeSegment}, {.mode = 7, .port = 0x3B4}};
// On svga_s3.
const ScreenKind vga80x50 = {"80x50", {.mode = 3, .font8 = true}, {.rows = 50}};
const ScreenKind vga80x50Page1 = {
    "80x50 on page 1", {.mode = 3, .font8 = true, .page = 1}, {.page = 1, .rows = 50, .start = -1}};
const ScreenKind cga40x25 = {"40x25 (mode 1)", {.mode = 1}, {.mode = 1, .columns = 40}};
const ScreenKind page1 = {"80x25 on page 1", {.mode = 3, .page = 1}, {.page = 1, .start = -1}};
const ScreenKind s3132x25 = {"132x25 (mode 55h)", {.mode = 0x55}, {.mode = 0x55, .columns = 132}};
const ScreenKind vgaMode7 = {
    "mode 7 on a VGA", {.mode = 7, .segment = dostest::monochromeSegment}, {.mode = 7, .port = 0x3B4}};
const ScreenKind cgaGraphics = {"640x200 graphics (mode 6)", {.mode = 6}, {.mode = 6}};
// On ega.
const ScreenKind ega80x43 = {"80x43 on an EGA", {.mode = 3, .font8 = true}, {.rows = 43}};

// The shape the BIOS must report, completed from what it reported.
Shape shape_for(const ScreenKind& kind, const Screen& saved) {
    Shape shape = kind.shape;
    shape.equipment = saved.shape.equipment;
    if (shape.start < 0) {
        shape.start = saved.shape.start;
    }
    return shape;
}

Screen filled(const ScreenKind& kind, Cursor start, const Screen& saved) {
    return dostest::filled_screen(start, kind.display.segment, shape_for(kind, saved));
}

// ---- Cases ------------------------------------------------------------------

struct Case {
    std::string what;
    std::string tail;  // typed behind FOLIAN on DOS
    Cursor start;      // where SCREEN FILL leaves the cursor
    // The Linux build runs in this folder below drive C:'s with these
    // arguments (the tail's words when not given).
    const char* hostFolder = "";
    const char* hostTail = nullptr;
    // How many records the line rules give, counted by hand; for the
    // generated list, at least one a line.
    std::size_t records = 0;
    std::size_t minRecords = 0;
};

// Lists that can be opened: status 0, the records on standard output.
const std::vector<Case> listingCases = {
    {.what = "the sample list, name typed in lower case", .tail = "list.txt", .start = {2, 10}, .records = 5},
    {.what = "name typed in capitals", .tail = "LIST.TXT", .start = {24, 79}, .records = 5},
    {.what = "name typed in mixed case", .tail = "LiSt.TxT", .start = {0, 0}, .records = 5},
    {.what = "tagged", .tail = "list.txt /new", .start = {12, 40}, .records = 5},
    {.what = "Ctrl-Z ends the input; other bytes kept", .tail = "ctrlz.txt", .start = {23, 0}, .records = 3},
    {.what = "Ctrl-Z as the first byte", .tail = "onlyz.txt", .start = {5, 5}, .records = 0},
    {.what = "bytes 80h to FFh", .tail = "high.txt", .start = {6, 6}, .records = 9},
    {.what = "bytes 80h to FFh, tagged", .tail = "high.txt /t", .start = {7, 7}, .records = 9},
    {.what = "zero bytes", .tail = "zero.txt", .start = {8, 8}, .records = 5},
    {.what = "last line without a line end", .tail = "noend.txt", .start = {9, 9}, .records = 2},
    {.what = "LF only, CR LF LF, a lone CR", .tail = "lineends.txt", .start = {10, 10}, .records = 4},
    {.what = "an empty file", .tail = "empty.txt", .start = {24, 0}, .records = 0},
    {.what = "a line of 600 bytes", .tail = "longline.txt", .start = {11, 11}, .records = 4},
    {.what = "blanks, tabs and dots", .tail = "blanks.txt", .start = {13, 13}, .records = 9},
    {.what = "drive and backslashes",
     .tail = "C:\\SUB\\LIST.BBS",
     .start = {14, 14},
     .hostFolder = "SUB",
     .hostTail = "LIST.BBS",
     .records = 2},
    {.what = "drive and backslashes in lower case, tagged",
     .tail = "c:\\sub\\list.bbs /abc",
     .start = {15, 15},
     .hostFolder = "SUB",
     .hostTail = "list.bbs /abc",
     .records = 2},
    {.what = "folder from the root",
     .tail = "\\SUB\\LIST.BBS",
     .start = {16, 16},
     .hostFolder = "SUB",
     .hostTail = "list.bbs",
     .records = 2},
    {.what = "folder from the current one",
     .tail = "sub\\list.bbs",
     .start = {17, 17},
     .hostFolder = "SUB",
     .hostTail = "list.bbs",
     .records = 2},
    {.what = "a path of 66 characters",
     .tail = areaPath66,
     .start = {2, 2},
     .hostFolder = "AREA",
     .hostTail = hostName66.c_str(),
     .records = 1},
    {.what = "a tag one character too long, cut", .tail = tagTooLong.c_str(), .start = {18, 18}, .records = 2},
    {.what = "blank after the slash", .tail = "tag.txt / ab", .start = {19, 19}, .records = 2},
    {.what = "a tab after the slash, one of the tag's characters",
     .tail = tabThenTag.c_str(),
     .start = {20, 20},
     .records = 2},
    {.what = "one-letter tag", .tail = "tag.txt /x", .start = {21, 21}, .records = 2},
    {.what = "empty tag", .tail = "tag.txt /", .start = {22, 22}, .records = 2},
    {.what = "no blank before the slash", .tail = "tag.txt/new", .start = {1, 1}, .records = 2},
    {.what = "slash inside the tag", .tail = "tag.txt /a/b", .start = {3, 3}, .records = 2},
    {.what = "blanks around the name", .tail = "   tag.txt   /new", .start = {4, 4}, .records = 2},
    {.what = "the long generated list", .tail = "long.txt", .start = {12, 0}, .minRecords = longListLines},
    {.what = "the long generated list, tagged",
     .tail = "long.txt /bbs",
     .start = {24, 40},
     .minRecords = longListLines},
};

// Inputs that can't be opened: the usage message, status 1. The starts
// cover the middle, the right edge, the top and the two bottom rows.
const std::vector<Case> usageCases = {
    {.what = "no argument", .tail = "", .start = {5, 30}},
    {.what = "a missing name", .tail = "missing.txt", .start = {24, 10}},
    {.what = "a directory", .tail = "subdir", .start = {23, 79}},
    {.what = "the current directory", .tail = ".", .start = {0, 0}},
    {.what = "a bare tag", .tail = "/ABC", .start = {12, 79}},
    {.what = "a missing name with a tag", .tail = "missing.txt /new", .start = {24, 0}},
    {.what = "a directory with drive and path", .tail = "C:\\SUB", .start = {22, 40}, .hostTail = "sub"},
    {.what = "a missing folder", .tail = "C:\\NOSUCH\\LIST.TXT", .start = {1, 1}, .hostTail = "nosuch.txt"},
    {.what = "a path of 81 characters whose first 66 name a file",
     .tail = areaPath81,
     .start = {6, 6},
     .hostFolder = "AREA",
     .hostTail = hostName81.c_str()},
    {.what = "a path of 76 characters to a file, whose first 66 name none",
     .tail = areaPath76,
     .start = {7, 7},
     .hostFolder = "AREA",
     .hostTail = hostName76.c_str()},
};

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> found;
    std::istringstream in(text);
    std::string word;
    while (std::getline(in, word, ' ')) {
        if (!word.empty()) {
            found.push_back(word);
        }
    }
    return found;
}

Outcome run_linux_build(const Case& c, const path& driveC) {
    std::vector<std::string> argv = {FOLIAN_HOST_BINARY};
    for (const std::string& word : words(c.hostTail != nullptr ? c.hostTail : c.tail)) {
        argv.push_back(word);
    }
    return dostest::run_program(argv, driveC / c.hostFolder, driveC.parent_path());
}

// Empty when the bytes are the same; else where they part.
std::string bytes_difference(const std::string& expected, const std::string& actual) {
    if (expected == actual) {
        return "";
    }
    std::size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) {
        ++i;
    }
    std::ostringstream out;
    out << "expected " << expected.size() << " bytes, got " << actual.size() << "; they part at byte " << i
        << " (record " << i / records::size << ")";
    const auto show = [&](const std::string& s) {
        const std::size_t from = i / records::size * records::size;
        return testing::PrintToString(s.substr(std::min(from, s.size()), records::size));
    };
    out << "\n  expected record " << show(expected) << "\n  actual record   " << show(actual);
    return out.str();
}

testing::AssertionResult same_bytes(const std::string& expected, const std::string& actual) {
    const std::string difference = bytes_difference(expected, actual);
    if (difference.empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << difference;
}

testing::AssertionResult same_screen(const Screen& expected, const Screen& actual) {
    const std::string difference = dostest::screen_difference(expected, actual);
    if (difference.empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the screen differs:\n" << difference;
}

Screen with_text(Screen screen, const std::string& text) {
    dostest::show_text(screen, text);
    return screen;
}

// A session's cases, the screen each runs on, the Linux build's outcome
// for each, and the numbers the session gave them.
struct Planned {
    const Case* c;
    const ScreenKind* kind;
    Outcome host{};
    int number;
};

void plan(Session& session, const std::vector<Case>& cases, std::vector<Planned>& planned,
          const ScreenKind& kind = colour80x25) {
    for (const Case& c : cases) {
        planned.push_back(
            {&c, &kind, run_linux_build(c, session.drive_c()), session.add_case(c.tail, c.start, "", kind.display)});
    }
}

std::string trace(const Planned& p) { return p.c->what + " on " + p.kind->name + ": FOLIAN " + p.c->tail; }

// The checks shared by the sessions on both adapters, one case at a time
// (a failed assertion ends the checks of its own case only).
void expect_listing(const Session& session, const Planned& p) {
    SCOPED_TRACE(trace(p));
    const dostest::CaseResult dos = session.result(p.number);
    ASSERT_EQ(p.host.status, 0) << p.host.err;
    EXPECT_EQ(p.host.err, "");
    if (p.c->minRecords > 0) {
        EXPECT_EQ(p.host.out.size() % records::size, 0U);
        EXPECT_GE(p.host.out.size(), p.c->minRecords * records::size);
    } else {
        EXPECT_EQ(p.host.out.size(), p.c->records * records::size);
    }
    EXPECT_EQ(dos.level, 0);
    ASSERT_TRUE(dos.output.has_value()) << "no output file";
    EXPECT_TRUE(same_bytes(p.host.out, *dos.output));
    ASSERT_TRUE(dos.screen.has_value()) << "no saved screen";
    EXPECT_TRUE(same_screen(filled(*p.kind, p.c->start, *dos.screen), *dos.screen));
}

void expect_usage(const Session& session, const Planned& p) {
    SCOPED_TRACE(trace(p));
    const dostest::CaseResult dos = session.result(p.number);
    EXPECT_EQ(p.host.status, 1);
    EXPECT_EQ(p.host.out, "");
    EXPECT_EQ(p.host.err, usageText);
    EXPECT_EQ(dos.level, 1);
    ASSERT_TRUE(dos.output.has_value()) << "no output file";
    EXPECT_EQ(*dos.output, "");
    ASSERT_TRUE(dos.screen.has_value()) << "no saved screen";
    EXPECT_TRUE(same_screen(with_text(filled(*p.kind, p.c->start, *dos.screen), usageText), *dos.screen));
}

// SCREEN FILL then SAVE with nothing between: the pattern, the cursor,
// the screen's shape and the segment come back as this file computes them,
// so the tool, DOSBox's BIOS and the checks here agree before anything is
// said about folian.
struct ToolRun {
    Cursor start;
    const ScreenKind* kind;
    int number;
};

void expect_tool_round_trip(const Session& session, const std::vector<ToolRun>& runs) {
    for (const ToolRun& run : runs) {
        SCOPED_TRACE(std::string(run.kind->name) + ": SCREEN FILL " + std::to_string(run.start.row) + " " +
                     std::to_string(run.start.column));
        const std::optional<Screen> saved = session.result(run.number).screen;
        EXPECT_TRUE(saved.has_value()) << "no saved screen";
        if (saved.has_value()) {
            EXPECT_TRUE(same_screen(filled(*run.kind, run.start, *saved), *saved));
            if (run.kind->shape.start < 0) {
                EXPECT_GT(saved->shape.start, 0) << "page " << run.kind->shape.page << " starts at 0";
            }
        }
    }
}

path session_root(const char* name) { return path(FOLIAN_DOS_WORK_DIR) / name; }

// One session on one adapter: SCREEN.COM's own round trips, the listing
// cases and the usage cases, all in one DOSBox start.
struct MachineSession {
    std::unique_ptr<Session> session;
    std::string failure = "the session was not set up";
    std::vector<ToolRun> toolRuns;
    std::vector<Planned> listings;
    std::vector<Planned> usages;

    // Sets up the session; the caller adds cases, then calls run().
    bool open(const char* name, Adapter adapter, Dos dos = Dos::dosbox, int floppies = 0) {
        session = std::make_unique<Session>(session_root(name), FOLIAN_DOS_DIR, adapter, floppies, dos);
        write_inputs(session->drive_c());
        failure = make_long_list(session->drive_c());
        return failure.empty();
    }
    void tool_runs(const ScreenKind& kind, const std::vector<Cursor>& starts) {
        for (const Cursor start : starts) {
            toolRuns.push_back({start, &kind, session->add_screen_only(start, kind.display)});
        }
    }
    // On failure, run() leaves its account in failure.
    void run() { static_cast<void>(session->run(failure)); }

    void start(const char* name, Adapter adapter, const ScreenKind& kind, const std::vector<Cursor>& toolStarts,
               const std::vector<Case>& listingsToRun, const std::vector<Case>& usagesToRun) {
        if (!open(name, adapter)) {
            return;
        }
        tool_runs(kind, toolStarts);
        plan(*session, listingsToRun, listings, kind);
        plan(*session, usagesToRun, usages, kind);
        run();
    }
};

// Each machine's session is started by its start(); the suite OnMachine
// (below) runs every machine's tests of the screen tool, the listings and
// the usage on it.
template <class Machine>
class OnMachine : public testing::Test {
protected:
    // Once a program: the FreeDOS machine's own tests, another suite of
    // the same fixture, use the same boot. Its session ends with the program.
    static void SetUpTestSuite() {
        if (!started) {
            started = true;
            Machine::start(machine);
        }
    }
    void SetUp() override { ASSERT_EQ(machine.failure, ""); }

    static inline bool started = false;
    static inline MachineSession machine;
};

// ---- The colour adapter: every output and usage case --------------------------

struct Colour {
    static constexpr const char* name = "Colour";
    static void start(MachineSession& m) {
        m.start("colour", Adapter::colour, colour80x25, {{0, 0}, {24, 79}, {11, 33}}, listingCases, usageCases);
    }
};

// ---- A monochrome adapter (Hercules): the screen at B000h ----------------------

const std::vector<Case> herculesListings = {
    {.what = "tagged, on a monochrome screen", .tail = "list.txt /new", .start = {24, 79}, .records = 5},
    {.what = "bytes 80h to FFh, on a monochrome screen", .tail = "high.txt", .start = {3, 70}, .records = 9},
};

const std::vector<Case> herculesUsages = {
    {.what = "a missing name, on a monochrome screen", .tail = "missing.txt", .start = {10, 20}},
    {.what = "no argument, from the bottom row", .tail = "", .start = {24, 0}},
    {.what = "a bare tag, from the row above the bottom", .tail = "/x", .start = {23, 50}},
};

struct Hercules {
    static constexpr const char* name = "Hercules";
    static void start(MachineSession& m) {
        m.start("hercules", Adapter::hercules, hercules80x25, {{0, 0}, {24, 79}, {7, 3}}, herculesListings,
                herculesUsages);
    }
};

// ---- Other screens (svga_s3): every text shape, pages, mode 7, graphics ----------

// Where a case starts on a screen: the middle, the bottom row (so the
// message scrolls the page), one past the last row and one past the last
// column (a cursor off the screen, kept on it).
std::vector<Case> usage_cases_on(const ScreenKind& kind) {
    const int rows = kind.shape.rows;
    const int columns = kind.shape.columns;
    return {
        {.what = "a missing name, mid-screen", .tail = "missing.txt", .start = {rows / 2, columns / 2}},
        {.what = "no argument, on the bottom row", .tail = "", .start = {rows - 1, 10}},
        {.what = "a bare tag, one past the last row", .tail = "/x", .start = {rows, 5}},
        {.what = "a directory, one past the last column", .tail = "subdir", .start = {3, columns}},
        {.what = "a missing name, past both", .tail = "missing.txt", .start = {rows, columns}},
    };
}

std::vector<Case> listing_cases_on(const ScreenKind& kind) {
    return {{.what = "tagged, the screen left alone",
             .tail = "list.txt /new",
             .start = {kind.shape.rows - 1, kind.shape.columns - 1},
             .records = 5}};
}

// The round trips of a screen: the corners and a cursor off it.
std::vector<Cursor> tool_starts_on(const ScreenKind& kind) {
    return {{0, 0}, {kind.shape.rows - 1, kind.shape.columns - 1}, {kind.shape.rows, kind.shape.columns}};
}

// A session whose cases run on several screens, each with cases of its own.
struct ScreensSession {
    MachineSession machine;
    std::vector<std::vector<Case>> cases;  // kept here: Planned points into them

    void start(const char* name, Adapter adapter, const std::vector<const ScreenKind*>& kinds,
               const std::function<void(ScreensSession&)>& more = {}) {
        if (!machine.open(name, adapter)) {
            return;
        }
        cases.reserve(kinds.size() * 2 + 4);
        for (const ScreenKind* kind : kinds) {
            machine.tool_runs(*kind, tool_starts_on(*kind));
            cases.push_back(listing_cases_on(*kind));
            plan(*machine.session, cases.back(), machine.listings, *kind);
            cases.push_back(usage_cases_on(*kind));
            plan(*machine.session, cases.back(), machine.usages, *kind);
        }
        if (more) {
            more(*this);
        }
        machine.run();
    }
};

// Graphics: the text goes through the BIOS, which draws it in pixels.
const Case graphicsUsage = {.what = "a missing name in graphics", .tail = "missing.txt", .start = {10, 20}};
const Case graphicsListing = {
    .what = "a listing in graphics", .tail = "list.txt /new", .start = {24, 79}, .records = 5};

// FOLIAN.COM started through DOS's EXEC call, with a tail of EXEC.COM's
// choosing: no blank before it, as COMMAND.COM hands over FOLIAN/ABC.
struct ExecCase {
    Case c;
    std::string mode = "KEEP";  // EXEC.COM's: KEEP, CLOSE1, NOCR, STD, ESP or STDESP
    enum { listing, usage, failure } expect = listing;
    Outcome host{};
    int number = -1;
};

const std::string accessDeniedReport = console_report(5);

std::vector<ExecCase> execCases = {
    {.c = {.what = "a bare tag, no blank before it", .tail = "/ABC", .start = {12, 79}}, .expect = ExecCase::usage},
    {.c = {.what = "a name, no blank before it", .tail = "list.txt", .start = {3, 3}, .records = 5}},
    {.c = {.what = "a name and a tag, no blank at all", .tail = "tag.txt/new", .start = {4, 4}, .records = 2}},
    // A parent may leave the direction flag set or the high half of ESP
    // not 0, and DOS passes them on: the program's entry clears both.
    {.c = {.what = "the direction flag set", .tail = "list.txt /new", .start = {7, 7}, .records = 5}, .mode = "STD"},
    {.c = {.what = "ESP's high half not 0", .tail = "list.txt", .start = {8, 8}, .records = 5}, .mode = "ESP"},
    {.c = {.what = "both", .tail = "tag.txt", .start = {9, 9}, .records = 2}, .mode = "STDESP"},
    // A tail of 127 bytes with no CR behind, as a program that starts
    // FOLIAN.COM may hand it: only the first 126 are taken, so the tag's
    // last letter, the 127th byte, is not.
    {.c = {.what = "127 bytes and no CR",
           .tail = "list.txt /new",
           .start = {6, 6},
           .hostTail = "list.txt /ne",
           .records = 5},
     .mode = "NOCR"},
    // Handle 1 closed: the list opens as handle 1, read only, and the first
    // record's write fails with carry set (5, access denied); so does the
    // report's, which then shows on the screen.
    {.c = {.what = "standard output closed", .tail = "list.txt", .start = {20, 30}},
     .mode = "CLOSE1",
     .expect = ExecCase::failure},
    {.c = {.what = "standard output closed, on the bottom row", .tail = "list.txt", .start = {24, 70}},
     .mode = "CLOSE1",
     .expect = ExecCase::failure},
};

// The Linux build's outcome where one is expected, and the case added.
void plan_exec_case(Session& session, ExecCase& e) {
    if (e.expect == ExecCase::listing) {
        e.host = run_linux_build(e.c, session.drive_c());
    }
    e.number = session.add_exec_case(e.mode, e.c.tail, e.c.start);
}

void expect_exec_case(const Session& session, const ExecCase& e) {
    SCOPED_TRACE(e.c.what + ": EXEC " + e.mode + " FOLIAN.COM " + e.c.tail);
    const dostest::CaseResult dos = session.result(e.number);
    ASSERT_TRUE(dos.screen.has_value()) << "no saved screen";
    const Screen before = filled(colour80x25, e.c.start, *dos.screen);
    switch (e.expect) {
        case ExecCase::listing:
            ASSERT_EQ(e.host.status, 0) << e.host.err;
            EXPECT_EQ(e.host.out.size(), e.c.records * records::size);
            EXPECT_EQ(dos.level, 0);
            ASSERT_TRUE(dos.output.has_value()) << "no output file";
            EXPECT_TRUE(same_bytes(e.host.out, *dos.output));
            EXPECT_TRUE(same_screen(before, *dos.screen));
            break;
        case ExecCase::usage:
            EXPECT_EQ(dos.level, 1);
            ASSERT_TRUE(dos.output.has_value()) << "no output file";
            EXPECT_EQ(*dos.output, "");
            EXPECT_TRUE(same_screen(with_text(before, usageText), *dos.screen));
            break;
        case ExecCase::failure:
            EXPECT_EQ(dos.level, 2);
            EXPECT_TRUE(same_screen(with_text(before, accessDeniedReport), *dos.screen));
            break;
    }
}

// The usage message in graphics, started by EXEC TTY, which counts the
// BIOS teletype calls and those not given the active page in BH and the
// colour in BL (DOSBox's BIOS draws whichever way round they come): one a
// character, and one more for the CR in front of each line feed.
int add_teletype_case(Session& session) {
    return session.add_exec_case("TTY", graphicsUsage.tail, graphicsUsage.start, cgaGraphics.display);
}

void expect_teletype_calls(const Session& session, int number) {
    const dostest::CaseResult dos = session.result(number);
    EXPECT_EQ(dos.level, 1);
    const auto lineFeeds = std::count(usageText.begin(), usageText.end(), '\n');
    const std::size_t calls = usageText.size() + static_cast<std::size_t>(lineFeeds);
    EXPECT_EQ(dos.output, "TTY " + std::to_string(calls) + " 0\r\n");
}

class OtherScreensSession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        screens.start("screens", Adapter::colour,
                      {&colour80x25, &vga80x50, &vga80x50Page1, &cga40x25, &page1, &s3132x25, &vgaMode7},
                      [](ScreensSession& s) {
                          Session& session = *s.machine.session;
                          s.machine.tool_runs(cgaGraphics, {{10, 20}});
                          graphicsUsageNumber =
                              session.add_case(graphicsUsage.tail, graphicsUsage.start, "", cgaGraphics.display);
                          graphicsListingNumber =
                              session.add_case(graphicsListing.tail, graphicsListing.start, "", cgaGraphics.display);
                          for (ExecCase& e : execCases) {
                              plan_exec_case(session, e);
                          }
                          teletypeNumber = add_teletype_case(session);
                      });
    }
    static void TearDownTestSuite() { screens.machine.session.reset(); }
    void SetUp() override { ASSERT_EQ(screens.machine.failure, ""); }

    static inline ScreensSession screens;
    static inline int graphicsUsageNumber = -1;
    static inline int graphicsListingNumber = -1;
    static inline int teletypeNumber = -1;
};

TEST_F(OtherScreensSession, ScreenToolSetsUpEachScreenAndGivesBackThePattern) {
    expect_tool_round_trip(*screens.machine.session, screens.machine.toolRuns);
}

TEST_F(OtherScreensSession, ListingsLeaveEveryScreenAlone) {
    for (const Planned& p : screens.machine.listings) {
        expect_listing(*screens.machine.session, p);
    }
}

TEST_F(OtherScreensSession, TheUsageShowsAtTheCursorOfEveryTextScreen) {
    for (const Planned& p : screens.machine.usages) {
        expect_usage(*screens.machine.session, p);
    }
}

// Mode 6 keeps one bit a pixel at B800h, the even scan lines first and the
// odd ones at 2000h, 80 bytes a line; a character is 8 by 8 pixels, one
// byte on each of its 8 lines. The teletype draws each character of the
// message over its cell, background and all: a blank's eight bytes become
// 0, any other character's are not all 0; every other byte stays as
// SCREEN FILL left it.
testing::AssertionResult drawn_in_mode_6(const Screen& saved, Cursor start, const std::string& text) {
    const Screen before = dostest::filled_screen(start, dostest::colourSegment, saved.shape);
    const auto byteAt = [](const Screen& s, std::size_t offset) {
        return static_cast<unsigned>(offset % 2 == 0 ? s.cells[offset / 2] & 0xFF : s.cells[offset / 2] >> 8);
    };
    std::vector<bool> drawn(dostest::memoryBytes, false);
    std::ostringstream problems;
    int row = start.row;
    int column = start.column;
    for (const char c : text) {
        if (c == '\n') {
            ++row;
            column = 0;
            continue;
        }
        bool anySet = false;
        for (int line = 0; line < 8; ++line) {
            const std::size_t y = static_cast<std::size_t>(row) * 8 + static_cast<std::size_t>(line);
            const std::size_t offset = (y % 2) * 0x2000 + (y / 2) * 80 + static_cast<std::size_t>(column);
            drawn[offset] = true;
            anySet = anySet || byteAt(saved, offset) != 0;
            if (c == ' ' && byteAt(saved, offset) != 0) {
                problems << "a blank at row " << row << ", column " << column << " is not blank\n";
            }
        }
        if (c != ' ' && !anySet) {
            problems << "'" << c << "' at row " << row << ", column " << column << " is not drawn\n";
        }
        ++column;
    }
    for (std::size_t offset = 0; offset < dostest::memoryBytes; ++offset) {
        if (!drawn[offset] && byteAt(saved, offset) != byteAt(before, offset)) {
            problems << "byte " << offset << " outside the message changed\n";
            break;
        }
    }
    if (problems.str().empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << problems.str();
}

TEST_F(OtherScreensSession, InGraphicsTheUsageIsDrawnByTheBiosAndTheCursorEndsBelowIt) {
    const dostest::CaseResult dos = screens.machine.session->result(graphicsUsageNumber);
    EXPECT_EQ(dos.level, 1);
    ASSERT_TRUE(dos.output.has_value()) << "no output file";
    EXPECT_EQ(*dos.output, "");
    ASSERT_TRUE(dos.screen.has_value()) << "no saved screen";
    EXPECT_EQ(dos.screen->shape, shape_for(cgaGraphics, *dos.screen));
    // The message's two lines in rows 11 and 12, the cursor at the start
    // of row 13.
    EXPECT_EQ(dos.screen->cursor, (Cursor{graphicsUsage.start.row + 3, 0}));
    EXPECT_TRUE(drawn_in_mode_6(*dos.screen, graphicsUsage.start, usageText));
}

TEST_F(OtherScreensSession, InGraphicsAListingLeavesTheScreenAlone) {
    const dostest::CaseResult dos = screens.machine.session->result(graphicsListingNumber);
    EXPECT_EQ(dos.level, 0);
    ASSERT_TRUE(dos.screen.has_value()) << "no saved screen";
    EXPECT_TRUE(same_screen(filled(cgaGraphics, graphicsListing.start, *dos.screen), *dos.screen));
}

TEST_F(OtherScreensSession, StartedThroughExecWithATailOfItsOwn) {
    for (const ExecCase& e : execCases) {
        expect_exec_case(*screens.machine.session, e);
    }
}

TEST_F(OtherScreensSession, InGraphicsEachTeletypeCallIsGivenThePageAndTheColour) {
    expect_teletype_calls(*screens.machine.session, teletypeNumber);
}

// ---- 80x43 on an EGA ---------------------------------------------------------------

class EgaSession : public testing::Test {
protected:
    static void SetUpTestSuite() { screens.start("ega", Adapter::ega, {&ega80x43}); }
    static void TearDownTestSuite() { screens.machine.session.reset(); }
    void SetUp() override { ASSERT_EQ(screens.machine.failure, ""); }

    static inline ScreensSession screens;
};

TEST_F(EgaSession, ScreenToolSetsUp43RowsAndGivesBackThePattern) {
    expect_tool_round_trip(*screens.machine.session, screens.machine.toolRuns);
}

TEST_F(EgaSession, ListingsLeaveTheScreenAlone) {
    for (const Planned& p : screens.machine.listings) {
        expect_listing(*screens.machine.session, p);
    }
}

TEST_F(EgaSession, TheUsageShowsAtTheCursorOf43Rows) {
    for (const Planned& p : screens.machine.usages) {
        expect_usage(*screens.machine.session, p);
    }
}

// ---- A full disk: standard output on 360 KB floppy images ------------------------
//
// Each run fills an empty image of its own: DOSBox 0.74 can't be trusted
// with a write to a disk that is already full (it reports the bytes as
// written and puts them over the root directory). So every run's room
// ends in part of a record (leave_room_for_part_of_the_last), which its
// last write fills: a disk that took whole records only would leave the
// next write to a full disk.

const std::string fullDiskReport = console_report(39);

struct FullDiskRun {
    char drive;
    const char* tail;
    Cursor start;
    int number = -1;
    long room = -1;        // the bytes the run may write on its image
    std::size_t lead = 0;  // bytes of OUT.TXT before the run, which appends to them
    Outcome host{};
};

// The size that the directory of an image gives a file, as mdir lists
// it ("OUT      TXT    362496 ..."); -1 when it lists none.
long listed_size(const Session& session, char drive, const std::string& base, const std::string& ext) {
    const Outcome listed = dostest::run_program({FOLIAN_MDIR, "-i", session.floppy_image(drive).string(), "::"},
                                                session.root(), session.root(), {"MTOOLS_SKIP_CHECK=1"});
    std::istringstream lines(listed.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        std::string extension;
        long size = -1;
        if (fields >> name >> extension >> size && name == base && extension == ext) {
            return size;
        }
    }
    return -1;
}

// The free bytes mdir reports on an image, e.g. "362 496 bytes free".
long free_bytes(const Session& session, char drive) {
    const Outcome listed = dostest::run_program({FOLIAN_MDIR, "-i", session.floppy_image(drive).string(), "::"},
                                                session.root(), session.root(), {"MTOOLS_SKIP_CHECK=1"});
    const std::size_t end = listed.out.find("bytes free");
    if (listed.status != 0 || end == std::string::npos) {
        return -1;
    }
    std::string digits;
    for (std::size_t i = listed.out.rfind('\n', end) + 1; i < end; ++i) {
        if (listed.out[i] >= '0' && listed.out[i] <= '9') {
            digits += listed.out[i];
        }
    }
    return digits.empty() ? -1 : std::stol(digits);
}

// A file of an image (OUT.TXT by default), as mcopy reads it back: the
// bytes its clusters hold. (After the short write DOSBox 0.74 leaves a
// size in the directory one byte larger than that; fsck.fat says so too.)
std::optional<std::string> written_file(const Session& session, char drive, const std::string& name = "OUT.TXT") {
    const path copy = session.root() / (std::string(1, drive) + "-" + name);
    std::error_code ignored;
    dostest::fs::remove(copy, ignored);
    const Outcome copied = dostest::run_program(
        {FOLIAN_MCOPY, "-n", "-o", "-i", session.floppy_image(drive).string(), "::" + name, copy.string()},
        session.root(), session.root(), {"MTOOLS_SKIP_CHECK=1"});
    if (copied.status != 0) {
        return std::nullopt;
    }
    return dostest::read_file(copy);
}

// Writes a file of that many bytes to the image, over one of that name
// before; what went wrong, or nothing.
std::string put_on_image(const Session& session, char drive, const std::string& name, std::size_t bytes, char fill) {
    const path file = session.root() / name;
    dostest::write_file(file, std::string(bytes, fill));
    const Outcome copied = dostest::run_program(
        {FOLIAN_MCOPY, "-o", "-i", session.floppy_image(drive).string(), file.string(), "::" + name}, session.root(),
        session.root(), {"MTOOLS_SKIP_CHECK=1"});
    return copied.status == 0 ? "" : "mcopy failed: " + copied.err;
}

// The byte OUT.TXT's lead is made of.
constexpr char leadByte = 'l';

// Leaves the run's image room for whole records and bytes more, bytes
// from 1 to a record less one (0: what the empty image leaves, unless it
// takes whole records, then half a record), so that its last write is cut
// short. The room is computed from the record's size and the image's
// cluster, as mdir reports the free bytes: PAD.BIN of whole clusters
// where that leaves such a room. Free bytes come in whole clusters, so
// where the record's size and the cluster's share a factor no count of
// them may (a record that divides the cluster fills a fresh file with
// whole records): then OUT.TXT starts with a lead of fewer bytes than a
// record, and the run appends to it (>>), into the rest of its cluster and
// the free ones. What went wrong, or nothing.
std::string leave_room_for_part_of_the_last(Session& session, FullDiskRun& run, std::size_t bytes) {
    const char drive = run.drive;
    const std::string where = std::string(" on ") + drive + ":";
    const long size = records::size;
    const long empty = free_bytes(session, drive);
    std::string failure = put_on_image(session, drive, "PAD.BIN", 1, 'p');
    const long cluster = empty - free_bytes(session, drive);
    if (!failure.empty() || empty <= 0 || cluster <= 0) {
        return failure + " (no free bytes or no cluster size" + where + ")";
    }
    const long wanted = bytes != 0 ? static_cast<long>(bytes) : empty % size != 0 ? empty % size : size / 2;
    long clusters = 0;
    while (clusters < size && (empty - clusters * cluster) % size != wanted) {
        ++clusters;
    }
    const std::size_t pad = clusters < size ? static_cast<std::size_t>(clusters * cluster) : 0;
    run.lead = clusters < size ? 0 : static_cast<std::size_t>(((empty - wanted) % size + size) % size);
    failure = put_on_image(session, drive, "PAD.BIN", pad, 'p');
    if (failure.empty() && run.lead > 0) {
        failure = put_on_image(session, drive, "OUT.TXT", run.lead, leadByte);
    }
    // The lead's last cluster is written behind it, so its rest is room too.
    const auto lead = static_cast<long>(run.lead);
    run.room = free_bytes(session, drive) + (lead == 0 ? 0 : (cluster - lead % cluster) % cluster);
    if (!failure.empty() || run.room <= 0 || run.room % size != wanted) {
        return failure + " (the room" + where + " is not " + std::to_string(wanted) + " past whole records)";
    }
    return "";
}

// A run of a full disk added to a session: the Linux build's records and
// the case, to OUT.TXT, or appended to its lead.
void plan_full_disk(Session& session, FullDiskRun& run, const ScreenKind& kind) {
    run.host = run_linux_build(Case{.what = "", .tail = run.tail, .start = {}}, session.drive_c());
    const std::string out = std::string(1, run.drive) + ":\\OUT.TXT";
    // add_case puts a ">" before the file: one more appends.
    run.number = session.add_case(run.tail, run.start, run.lead > 0 ? ">" + out : out, kind.display);
}

// The run filled its room: the lead, then the records that fitted, the
// last of them in part.
void expect_records_that_fitted(const FullDiskRun& run, const std::optional<std::string>& kept) {
    SCOPED_TRACE(std::string("FOLIAN ") + run.tail + (run.lead > 0 ? " >>" : " >") + run.drive + ":\\OUT.TXT");
    ASSERT_GT(run.room, 0) << "no room on the image";
    const auto room = static_cast<std::size_t>(run.room);
    ASSERT_EQ(run.host.status, 0);
    ASSERT_GT(run.host.out.size(), room) << "the list does not overflow the disk";
    ASSERT_NE(room % records::size, 0U) << "the room holds whole records";
    ASSERT_TRUE(kept.has_value()) << "no OUT.TXT on the image";
    EXPECT_EQ(kept->size(), run.lead + room);
    EXPECT_EQ(kept->substr(0, run.lead), std::string(run.lead, leadByte));
    EXPECT_TRUE(same_bytes(run.host.out.substr(0, room), kept->substr(std::min(run.lead, kept->size()))));
}

void expect_full_disks(const Session& session, const std::vector<FullDiskRun>& runs) {
    for (const FullDiskRun& run : runs) {
        EXPECT_EQ(session.result(run.number).level, 2) << run.drive << ":";
        expect_records_that_fitted(run, written_file(session, run.drive));
    }
}

void expect_full_disk_reports(const Session& session, const ScreenKind& kind, const std::vector<FullDiskRun>& runs) {
    for (const FullDiskRun& run : runs) {
        SCOPED_TRACE(std::string(kind.name) + ": FOLIAN " + run.tail + " to " + run.drive + ":\\OUT.TXT");
        const std::optional<Screen> saved = session.result(run.number).screen;
        EXPECT_TRUE(saved.has_value()) << "no saved screen";
        if (saved.has_value()) {
            EXPECT_TRUE(same_screen(with_text(filled(kind, run.start, *saved), fullDiskReport), *saved));
        }
    }
}

// One session with two images, A: and B:, one run on each, on a screen.
struct FloppyMachine {
    std::unique_ptr<Session> session;
    std::string failure = "the session was not set up";
    const ScreenKind* kind = &colour80x25;
    std::vector<FullDiskRun> runs;

    void start(const char* name, const ScreenKind& screen, std::vector<FullDiskRun> toRun) {
        kind = &screen;
        runs = std::move(toRun);
        session = std::make_unique<Session>(session_root(name), FOLIAN_DOS_DIR, Adapter::colour, 2);
        write_inputs(session->drive_c());
        failure = make_long_list(session->drive_c());
        if (!failure.empty()) {
            return;
        }
        for (FullDiskRun& run : runs) {
            failure += leave_room_for_part_of_the_last(*session, run, 0);
            plan_full_disk(*session, run, *kind);
        }
        if (!failure.empty()) {
            return;
        }
        // On failure, run() leaves its account in failure.
        static_cast<void>(session->run(failure));
    }
};

class FloppySession : public testing::Test {
protected:
    // From the middle of the screen and from the bottom row (scrolling).
    static void SetUpTestSuite() {
        floppy.start("floppy", colour80x25,
                     {{.drive = 'A', .tail = "long.txt", .start = {10, 40}},
                      {.drive = 'B', .tail = "long.txt /new", .start = {24, 60}}});
    }
    static void TearDownTestSuite() { floppy.session.reset(); }
    void SetUp() override { ASSERT_EQ(floppy.failure, ""); }

    static inline FloppyMachine floppy;
};

TEST_F(FloppySession, FullDiskKeepsTheRecordsThatFittedWithLevel2) { expect_full_disks(*floppy.session, floppy.runs); }

TEST_F(FloppySession, FullDiskReportIsShownOnTheScreen) {
    expect_full_disk_reports(*floppy.session, *floppy.kind, floppy.runs);
}

// The same in 80x50, as a board run in 50 rows meets it.
class TallFloppySession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        floppy.start("floppy50", vga80x50,
                     {{.drive = 'A', .tail = "long.txt", .start = {30, 40}},
                      {.drive = 'B', .tail = "long.txt /new", .start = {49, 60}}});
    }
    static void TearDownTestSuite() { floppy.session.reset(); }
    void SetUp() override { ASSERT_EQ(floppy.failure, ""); }

    static inline FloppyMachine floppy;
};

TEST_F(TallFloppySession, FullDiskKeepsTheRecordsThatFittedWithLevel2) {
    expect_full_disks(*floppy.session, floppy.runs);
}

TEST_F(TallFloppySession, FullDiskReportIsShownOnTheScreenOf50Rows) {
    expect_full_disk_reports(*floppy.session, *floppy.kind, floppy.runs);
}

// ---- A full disk with room for part of the last record ---------------------------
//
// A file on each image leaves it room for all of a list's records but the
// last, and so many bytes of that: the last record's write takes those
// bytes and no more. Nothing is written after it, so only that write's
// count shows the full disk.

// The run's tail names the list on C:, one line more than there is room for.
struct PartOfTheLast {
    std::size_t bytes;  // of the last record that fit
    FullDiskRun run;
};

// Writes the list of one line more than fit in the run's room; what went
// wrong, or nothing.
std::string write_list_past_the_room(Session& session, const FullDiskRun& run) {
    if (run.room <= 0) {
        return std::string(" (no room on ") + run.drive + ":)";
    }
    std::string list;
    for (long line = 0; line <= run.room / static_cast<long>(records::size); ++line) {
        list.append("F").append(std::to_string(100000 + line)).append(".TXT record ");
        list.append(std::to_string(line)).append("\r\n");
    }
    dostest::write_file(session.drive_c() / run.tail, list);
    return "";
}

class PartOfTheLastSession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        session = std::make_unique<Session>(session_root("partial"), FOLIAN_DOS_DIR, Adapter::colour, 2);
        failure.clear();
        for (PartOfTheLast& p : runs) {
            failure += leave_room_for_part_of_the_last(*session, p.run, p.bytes);
            failure += write_list_past_the_room(*session, p.run);
            plan_full_disk(*session, p.run, colour80x25);
        }
        if (failure.empty()) {
            static_cast<void>(session->run(failure));
        }
    }
    static void TearDownTestSuite() { session.reset(); }
    void SetUp() override { ASSERT_EQ(failure, ""); }

    static inline std::unique_ptr<Session> session;
    static inline std::string failure = "the session was not set up";
    // All but one byte of the record, and one. (A write to a disk already full, which DOSBox
    // gets wrong, is the FreeDOS session's.)
    static inline std::vector<PartOfTheLast> runs = {
        {.bytes = records::size - 1, .run = {.drive = 'A', .tail = "allbut1.txt", .start = {10, 40}}},
        {.bytes = 1, .run = {.drive = 'B', .tail = "onebyte.txt", .start = {24, 0}}},
    };
};

TEST_F(PartOfTheLastSession, AShortWriteOfTheLastRecordIsAFullDiskWithLevel2) {
    for (const PartOfTheLast& p : runs) {
        SCOPED_TRACE(std::string("FOLIAN ") + p.run.tail + " on " + p.run.drive + ":");
        const dostest::CaseResult dos = session->result(p.run.number);
        EXPECT_EQ(dos.level, 2);
        const auto room = static_cast<std::size_t>(p.run.room);
        EXPECT_EQ(room % records::size, p.bytes);
        EXPECT_EQ(p.run.host.out.size(), (room / records::size + 1) * records::size);
        expect_records_that_fitted(p.run, written_file(*session, p.run.drive));
        ASSERT_TRUE(dos.screen.has_value()) << "no saved screen";
        EXPECT_TRUE(same_screen(with_text(filled(colour80x25, p.run.start, *dos.screen), fullDiskReport), *dos.screen));
    }
}

// ---- The FreeDOS kernel, under qemu --------------------------------------------
//
// The cases of the colour session, the EXEC cases and a full disk again on
// the FreeDOS kernel and its shell FreeCOM, in one boot of the FreeDOS
// floppy under qemu on its standard VGA: drive C: is a hard disk image made
// from the session's folder and read back after the boot, B: a 360 KB
// floppy image. Then the FreeDOS package, unpacked under %DOSDIR%, run from
// the PATH in another folder.
//
// Where the FreeDOS kernel and DOSBox differ, as these runs see them:
// - A full disk: both write the part of the last record that fits (all of
//   the 362,496 free bytes: 5,576 records and 56 bytes of the next) and
//   give back the shorter count. DOSBox 0.74 then lists OUT.TXT one byte
//   larger (362,497, dated 1980-00-00); the FreeDOS kernel lists the
//   bytes written, and fsck.fat finds nothing wrong.
// - A write to a disk that is already full: DOSBox 0.74 reports the bytes
//   as written and puts them over the root directory, so its floppy runs
//   each fill an empty image. The FreeDOS kernel writes nothing and gives
//   back 0: here a second list goes to the full floppy in B:.
// - How a run ends: DOSBox's shell ends DOSBox on EXIT; FreeCOM, the
//   kernel's permanent shell, does not, so QEXIT.COM ends qemu through
//   its isa-debug-exit port.
// - (Both alike) A read of the NUL device gives the whole count asked for
//   (1024 of 1024), where MS-DOS gives end of file: FOLIAN NUL never ends
//   on either, and is run on neither.
// - (Both alike) The shell creates the file of a redirection even when the
//   IF before it is false: the ERRORLEVEL files count lines.

// %DOSDIR%, where FDINST unpacks a package: APPINFO, BIN, DOC and SOURCE
// below it.
const std::string freedosDir = "FREEDOS";

// FreeDOS's FOLIAN.ZIP unpacked into folder; what went wrong, or nothing.
std::string unpack_package(const path& folder) {
    const path package = path(FOLIAN_DOS_DIR) / "freedos" / "FOLIAN.ZIP";
    const Outcome unpacked =
        dostest::run_program({FOLIAN_PYTHON, "-m", "zipfile", "-e", package.string(), folder.string()},
                             folder.parent_path(), folder.parent_path().parent_path());
    if (unpacked.status != 0 || !dostest::fs::is_regular_file(folder / "BIN" / "FOLIAN.COM")) {
        return "unpacking " + package.string() + " failed: " + unpacked.out + unpacked.err;
    }
    return "";
}

// With PATH set to %DOSDIR%\BIN alone, in C:\SUB: FOLIAN.COM is there
// only as the package's copy (the cases' tool is named from C:\).
const std::vector<Case> packageListings = {
    {.what = "the package's program from the PATH, in another folder",
     .tail = "list.bbs /new",
     .start = {5, 0},
     .hostFolder = "SUB",
     .records = 2},
};
const std::vector<Case> packageUsages = {
    {.what = "the package's program from the PATH, a missing name",
     .tail = "missing.txt",
     .start = {24, 79},
     .hostFolder = "SUB"},
};

// Behind the full disk, to the same floppy: nothing fits.
const Case fullAgain = {.what = "a list to a disk that is already full", .tail = "list.txt", .start = {10, 10}};

struct FreeDos {
    static constexpr const char* name = "FreeDos";
    static void start(MachineSession& m) {
        if (!m.open("freedos", Adapter::colour, Dos::freedos, 1)) {
            return;
        }
        Session& session = *m.session;
        m.failure = unpack_package(session.drive_c() / freedosDir);
        if (!m.failure.empty()) {
            return;
        }
        m.tool_runs(colour80x25, {{0, 0}, {24, 79}, {11, 33}});
        plan(session, listingCases, m.listings);
        plan(session, usageCases, m.usages);
        exec = execCases;
        for (ExecCase& e : exec) {
            plan_exec_case(session, e);
        }
        for (FullDiskRun& run : fullDisk) {
            m.failure += leave_room_for_part_of_the_last(session, run, 0);
            plan_full_disk(session, run, colour80x25);
        }
        if (!m.failure.empty()) {
            return;
        }
        fullAgainNumber = session.add_case(fullAgain.tail, fullAgain.start, "B:\\MORE.TXT");
        teletypeNumber = add_teletype_case(session);
        session.add_command("SET DOSDIR=C:\\" + freedosDir);
        session.add_command("SET PATH=%DOSDIR%\\BIN");
        session.add_command("CD \\SUB");
        plan(session, packageListings, package);
        plan(session, packageUsages, packageUsage);
        session.add_command("CD \\");
        m.run();
    }

    static inline std::vector<ExecCase> exec;
    // From the bottom row, so that the report scrolls the screen.
    static inline std::vector<FullDiskRun> fullDisk = {{.drive = 'B', .tail = "long.txt /new", .start = {24, 60}}};
    static inline std::vector<Planned> package;
    static inline std::vector<Planned> packageUsage;
    static inline int fullAgainNumber = -1;
    static inline int teletypeNumber = -1;
};

// The FreeDOS machine's own tests, of the same boot.
using FreeDosSession = OnMachine<FreeDos>;

TEST_F(FreeDosSession, StartedThroughExecWithATailOfItsOwn) {
    for (const ExecCase& e : FreeDos::exec) {
        expect_exec_case(*machine.session, e);
    }
}

TEST_F(FreeDosSession, InGraphicsEachTeletypeCallIsGivenThePageAndTheColour) {
    expect_teletype_calls(*machine.session, FreeDos::teletypeNumber);
}

TEST_F(FreeDosSession, FullDiskInDriveBKeepsTheRecordsThatFittedWithLevel2) {
    expect_full_disks(*machine.session, FreeDos::fullDisk);
}

TEST_F(FreeDosSession, FullDiskReportIsShownOnTheScreen) {
    expect_full_disk_reports(*machine.session, colour80x25, FreeDos::fullDisk);
}

TEST_F(FreeDosSession, TheDirectoryListsTheBytesThatAFullDiskKept) {
    const std::optional<std::string> kept = written_file(*machine.session, 'B');
    ASSERT_TRUE(kept.has_value()) << "no OUT.TXT on the image";
    EXPECT_EQ(listed_size(*machine.session, 'B', "OUT", "TXT"), static_cast<long>(kept->size()));
}

TEST_F(FreeDosSession, AWriteToADiskAlreadyFullIsReportedWithLevel2) {
    SCOPED_TRACE(fullAgain.what + ": FOLIAN " + fullAgain.tail + " >B:\\MORE.TXT");
    const dostest::CaseResult dos = machine.session->result(FreeDos::fullAgainNumber);
    EXPECT_EQ(dos.level, 2);
    EXPECT_EQ(written_file(*machine.session, 'B', "MORE.TXT"), std::optional<std::string>(""));
    ASSERT_TRUE(dos.screen.has_value()) << "no saved screen";
    EXPECT_TRUE(same_screen(with_text(filled(colour80x25, fullAgain.start, *dos.screen), fullDiskReport), *dos.screen));
}

TEST_F(FreeDosSession, ThePackageUnpackedUnderDosdirRunsFromThePath) {
    ASSERT_EQ(FreeDos::package.size(), packageListings.size());
    for (const Planned& p : FreeDos::package) {
        expect_listing(*machine.session, p);
    }
    ASSERT_EQ(FreeDos::packageUsage.size(), packageUsages.size());
    for (const Planned& p : FreeDos::packageUsage) {
        expect_usage(*machine.session, p);
    }
}

// ---- Every machine's session: the screen tool, the listings, the usage -------------

struct MachineNames {
    template <class Machine>
    static std::string GetName(int /*index*/) {
        return Machine::name;
    }
};
using Machines = testing::Types<Colour, Hercules, FreeDos>;
TYPED_TEST_SUITE(OnMachine, Machines, MachineNames);

TYPED_TEST(OnMachine, ScreenToolGivesBackThePatternItFilled) {
    expect_tool_round_trip(*TestFixture::machine.session, TestFixture::machine.toolRuns);
}

TYPED_TEST(OnMachine, ListingsAreTheLinuxRecordsAndLeaveTheScreenAlone) {
    for (const Planned& p : TestFixture::machine.listings) {
        expect_listing(*TestFixture::machine.session, p);
    }
}

TYPED_TEST(OnMachine, InputThatCantBeOpenedShowsTheUsageWithLevel1) {
    for (const Planned& p : TestFixture::machine.usages) {
        expect_usage(*TestFixture::machine.session, p);
    }
}

// ---- FOLIAN.TXT's batch file ------------------------------------------------------
//
// The batch file that the DOS manual shows beside its ERRORLEVEL table,
// taken from FOLIAN.TXT as the DOS build made it and CALLed as a sysop
// runs it, in the list's folder: where the list is missing it keeps the
// old LISTING.TXT and ends with ERRORLEVEL 1; where the list is there it
// puts the new records in the old listing's place, with ERRORLEVEL 0.
// Neither leaves NEWLIST.TXT behind.

// The manual's example that begins with @ECHO OFF and ends at :END, less
// its indent, with CR LF line ends; empty when the manual has none.
std::string manual_batch_file() {
    const std::string manual = dostest::read_file(path(FOLIAN_DOS_DIR) / "doc" / "dos" / "FOLIAN.TXT");
    const std::string indent = "    ";
    const std::string last = indent + ":END\r\n";
    const std::size_t start = manual.find(indent + "@ECHO OFF\r\n");
    const std::size_t end = manual.find(last, start);
    if (start == std::string::npos || end == std::string::npos) {
        return "";
    }
    std::istringstream lines(manual.substr(start, end + last.size() - start));
    std::string batch;
    for (std::string line; std::getline(lines, line);) {
        batch += line.substr(std::min(indent.size(), line.size()));
        batch += '\n';
    }
    return batch;
}

const std::string oldListing = "yesterday's listing\r\n";
const std::string batchList = "COMMAND.COM Command interpreter\r\nREADME Read this first\r\n";

class ManualBatchSession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        session = std::make_unique<Session>(session_root("manual"), FOLIAN_DOS_DIR, Adapter::colour);
        const std::string batch = manual_batch_file();
        if (batch.empty()) {
            failure = "FOLIAN.TXT shows no batch file from @ECHO OFF to :END";
            return;
        }
        const path c = session->drive_c();
        dostest::write_file(c / "LISTING.BAT", batch);
        for (const char* folder : {"MISSING", "THERE"}) {
            dostest::fs::create_directories(c / folder);
            dostest::write_file(c / folder / "LISTING.TXT", oldListing);
        }
        dostest::write_file(c / "THERE" / "FILES.BBS", batchList);
        const Outcome expected =
            dostest::run_program({FOLIAN_HOST_BINARY, "files.bbs", "/new"}, c / "THERE", session->root());
        if (expected.status != 0 || expected.out.empty()) {
            failure = "the Linux build gives no records of FILES.BBS: " + expected.err;
            return;
        }
        records = expected.out;
        session->add_command("SET PATH=C:\\;Z:\\");  // FOLIAN.COM lies in C:\, as a sysop's lies on the PATH
        session->add_command("CD \\MISSING");
        missing = session->add_tool_case("CALL C:\\LISTING.BAT");
        session->add_command("CD \\THERE");
        there = session->add_tool_case("CALL C:\\LISTING.BAT");
        session->add_command("CD \\");
        failure.clear();
        static_cast<void>(session->run(failure));
    }
    static void TearDownTestSuite() { session.reset(); }
    void SetUp() override { ASSERT_EQ(failure, ""); }

    static void expect_run(int number, const char* folder, const std::string& listing, int level) {
        const path where = session->drive_c() / folder;
        const dostest::CaseResult result = session->result(number);
        SCOPED_TRACE(std::string("LISTING.BAT in C:\\") + folder + ", which said: " + result.output.value_or(""));
        EXPECT_EQ(result.level, level);
        EXPECT_EQ(dostest::read_file(where / "LISTING.TXT"), listing);
        EXPECT_FALSE(dostest::fs::exists(where / "NEWLIST.TXT"));
    }

    static inline std::unique_ptr<Session> session;
    static inline std::string failure = "the session was not set up";
    static inline std::string records;
    static inline int missing = -1;
    static inline int there = -1;
};

TEST_F(ManualBatchSession, AMissingListKeepsTheOldListingWithLevel1) { expect_run(missing, "MISSING", oldListing, 1); }

TEST_F(ManualBatchSession, TheNewListingTakesTheOldOnesPlaceWithLevel0) { expect_run(there, "THERE", records, 0); }

// ---- The text code's 386 paths, inside DOS ----------------------------------------
//
// TEXTS.COM runs text_find with one character and the copies of every
// length, as FOLIAN.COM's build compiles them, against plain loops; it
// names each case that differs and ends with a line that says what ran.

// A tool of the tests run alone, in a DOSBox session of its own for its
// suite. Its output must be its summary line alone: any line before it is
// a case that differed.
template <class Tool>
class ToolSession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        session = std::make_unique<Session>(session_root(Tool::root), FOLIAN_DOS_DIR, Adapter::colour);
        number = session->add_tool_case(Tool::command);
        failure.clear();
        static_cast<void>(session->run(failure));
    }
    static void TearDownTestSuite() { session.reset(); }
    void SetUp() override { ASSERT_EQ(failure, ""); }

    static void expect_summary_alone(const std::string& summaryEnd) {
        const dostest::CaseResult result = session->result(number);
        ASSERT_TRUE(result.output.has_value()) << Tool::command << ".COM wrote no output";
        const std::string& out = *result.output;
        EXPECT_EQ(out.find("\r\n"), out.size() - 2) << out;
        EXPECT_TRUE(out.starts_with(std::string(Tool::command) + ": ") && out.ends_with(summaryEnd)) << out;
        EXPECT_EQ(result.level, 0) << out;
    }

    static inline std::unique_ptr<Session> session;
    static inline int number = -1;
    static inline std::string failure = "the session was not set up";
};

struct TextsTool {
    static constexpr const char* command = "TEXTS";
    static constexpr const char* root = "texts";
};
using TextsSession = ToolSession<TextsTool>;

TEST_F(TextsSession, FindAndCopiesOfThe386AreThePlainLoopsOnEveryLengthAndAlignment) {
    expect_summary_alone(" copies, 0 differing\r\n");
}

// STORES.COM stores pieces of a line into the record's fields, lowered
// and filled with blanks, as FOLIAN.COM's build compiles those stores,
// against plain loops, in the same way.
struct StoresTool {
    static constexpr const char* command = "STORES";
    static constexpr const char* root = "stores";
};
using StoresSession = ToolSession<StoresTool>;

TEST_F(StoresSession, FieldStoresOfThe386AreThePlainLoopsFromEveryPlace) {
    expect_summary_alone(" stores, 0 differing\r\n");
}

// MEMORY.COM runs FOLIAN.COM's memory functions, in the 386's 16-bit
// forms, against plain loops on every length, alignment and overlap, and
// memchr entered with the zero flag set and clear.
struct MemoryTool {
    static constexpr const char* command = "MEMORY";
    static constexpr const char* root = "memory";
};
using MemorySession = ToolSession<MemoryTool>;

TEST_F(MemorySession, MemoryFunctionsOfThe386AreThePlainLoopsOnEveryLengthAlignmentAndOverlap) {
    expect_summary_alone(" memcmp, 0 differing\r\n");
}

}  // namespace
