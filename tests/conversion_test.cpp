// Splitting the command tail, converting lines into records, and whole runs
// through the stand-in platform.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "conversion.hpp"
#include "fake_platform.hpp"
#include "output.hpp"
#include "text_helpers.hpp"

namespace {

// A tag that is present ends with the added blank, so " " stands for a slash with nothing usable
// after it and "" for no slash at all.
struct SplitCase {
    const char* tail;
    const char* tag;
    const char* name;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << '[' << c.tail << ']'; }

class SplitTail : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTail, GivesTagAndInputName) {
    const SplitCase& c = GetParam();
    split_command_tail(as_text(c.tail));
    EXPECT_EQ(as_string(optionTag), c.tag) << '[' << c.tail << ']';
    EXPECT_EQ(as_string(inputName), c.name) << '[' << c.tail << ']';
}

// The first slash divides the tail: " dir/list.txt" gives the name DIR and the tag "LIS ", and in
// "/ab/cd" the second slash is just the third tag character. Blanks inside the name stay, as in
// "LIST.TXT EXTRA". A tab in front of the name goes, but one after it is kept.
INSTANTIATE_TEST_SUITE_P(
    Edges, SplitTail,
    testing::Values(SplitCase{"", "", ""}, SplitCase{" list.txt", "", "LIST.TXT"},
                    SplitCase{" list.txt /abc", "ABC ", "LIST.TXT"}, SplitCase{" List.Txt /aBc", "ABC ", "LIST.TXT"},
                    SplitCase{" list.txt /ab", "AB ", "LIST.TXT"}, SplitCase{" list.txt /", " ", "LIST.TXT"},
                    SplitCase{" list.txt /abcdef", "ABC ", "LIST.TXT"}, SplitCase{" list.txt / ab", "AB ", "LIST.TXT"},
                    SplitCase{" list.txt /a b", "A B ", "LIST.TXT"}, SplitCase{" list.txt /ab/cd", "AB/ ", "LIST.TXT"},
                    SplitCase{" list.txt/abc", "ABC ", "LIST.TXT"}, SplitCase{" /abc", "ABC ", ""},
                    SplitCase{" dir/list.txt", "LIS ", "DIR"}, SplitCase{" list.txt extra", "", "LIST.TXT EXTRA"},
                    SplitCase{"\tlist.txt", "", "LIST.TXT"}, SplitCase{" list.txt\t", "", "LIST.TXT\t"},
                    SplitCase{" list.txt /\t\t\tx", " ", "LIST.TXT"},
                    // DOS gives no blank before a tail typed straight after the
                    // program's name (FOLIAN/ABC): a slash in its first place.
                    SplitCase{"/abc", "ABC ", ""}, SplitCase{"/abc list.txt", "ABC ", ""}));

TEST(SplitTail, CutsTheNameToSixtySixCharacters) {
    std::string tail(71, 'n');
    tail[0] = ' ';
    // One blank and 70 letters: four are lost from the name, and the false result is the only sign
    // of it, as inputName looks like any whole name.
    EXPECT_FALSE(split_command_tail(as_text(tail)));
    EXPECT_EQ(as_string(inputName), std::string(66, 'N'));
    EXPECT_FALSE(split_command_tail(as_text(std::string(300, 'a') + "/xy")));  // the tail itself is cut to 255 first
    EXPECT_EQ(as_string(optionTag), "");
    EXPECT_EQ(as_string(inputName), std::string(66, 'A'));
    // 66 characters are whole; blanks trimmed off don't count.
    EXPECT_TRUE(split_command_tail(as_text("  " + std::string(66, 'a') + "  /x")));
    EXPECT_EQ(as_string(inputName), std::string(66, 'A'));
    // An empty name was not cut, so it counts as whole; a run with it fails later, when the input
    // can't be opened.
    EXPECT_TRUE(split_command_tail(as_text("")));
}

// The shown part and the blanks must add up to 63: eight for the name, four for the dot and
// extension, one blank, and fifty shared by the tag and the description.
struct RecordCase {
    const char* tag;
    std::string line;
    std::string shown;  // the record up to its last character that is not a blank
    int blanks;         // then this many blanks, then CR LF
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << '[' << c.tag << "] [" << c.line << ']'; }

class ConvertLine : public testing::TestWithParam<RecordCase> {};

// convert_line takes no arguments: it reads optionTag and lineText and leaves its result in
// recordText. Both inputs are set for each case, so no case depends on the one before it.
TEST_P(ConvertLine, GivesTheSixtyFiveByteRecord) {
    const RecordCase& c = GetParam();
    optionTag = as_text(c.tag);
    lineText = as_text(c.line);
    convert_line();
    const std::string expected = c.shown + std::string(static_cast<std::size_t>(c.blanks), ' ') + "\r\n";
    // This checks the table, not the program: a miscounted number of blanks stops the case here
    // instead of looking like a wrong record.
    ASSERT_EQ(expected.size(), 65U) << "bad case: " << c.line;
    EXPECT_EQ(as_string(recordText), expected) << '[' << c.line << ']';
}

// The first dot ends the name and the first blank starts the description, each found on its own.
// So "README Version 2.0 notes" gives the name "readme v" and the extension "0 n", and a line
// without a blank is its own description. The description is cut to fifty before it is trimmed:
// after "A.B" and sixty blanks, "Desc" lies beyond the cut and is lost, and a second blank before
// the x's leaves 49 of them. A tag of four characters leaves 46 for the description.
INSTANTIATE_TEST_SUITE_P(
    Edges, ConvertLine,
    testing::Values(RecordCase{"", "COMMAND.COM Command interpreter", "command .com Command interpreter", 31},
                    RecordCase{"", "readme.txt Some Text", "readme  .txt Some Text", 41},
                    RecordCase{"", "README Read this first", "readme  .    Read this first", 35},
                    RecordCase{"", "FILE.TXT", "file    .txt FILE.TXT", 42},
                    RecordCase{"", "MY FILE.TXT Text file", "my file .txt FILE.TXT Text file", 32},
                    RecordCase{"", "", "        .", 54},
                    RecordCase{"", ".PROFILE Shell settings", "        .pro Shell settings", 36},
                    RecordCase{"", "VERYLONGNAME.TEXT A description that is much longer than fifty characters in total",
                               "verylong.tex A description that is much longer than fifty chara", 0},
                    RecordCase{"", "NOTES.TXT    Meeting notes   ", "notes   .txt Meeting notes", 37},
                    RecordCase{"", "A.B" + std::string(60, ' ') + "Desc", "a       .b", 53},
                    RecordCase{"", "A.B  " + std::string(60, 'x'), "a       .b   " + std::string(49, 'x'), 1},
                    RecordCase{"", "README Version 2.0 notes", "readme v.0 n Version 2.0 notes", 33},
                    RecordCase{"", "FILE. desc", "file    .    desc", 46},
                    RecordCase{"", " LEADING.TXT blank first", " leading.txt LEADING.TXT blank first", 27},
                    RecordCase{"", "ABCDEFGHIJ.KLMNOP desc", "abcdefgh.klm desc", 46},
                    RecordCase{"", "X", "x       .    X", 49},
                    RecordCase{"", "FILE.TXT\tDesc", "file    .txt FILE.TXT\tDesc", 37},
                    RecordCase{"", "README.TXT\tRead me", "readme  .txt me", 48},
                    RecordCase{"",
                               "\xC4"
                               "BC.\xE9XT caf\xE9",
                               "\xC4"
                               "bc     .\xE9xt caf\xE9",
                               46},
                    RecordCase{"ABC ", "COMMAND.COM Command interpreter", "command .com ABC Command interpreter", 27},
                    RecordCase{"ABC ", "", "        .    ABC", 47},
                    RecordCase{"ABC ",
                               "VERYLONGNAME.TEXT A description that is much longer than fifty characters in total",
                               "verylong.tex ABC A description that is much longer than fifty c", 0},
                    RecordCase{" ", "COMMAND.COM Command interpreter", "command .com  Command interpreter", 30}));

struct WriteCase {
    Count byteCount;
    std::size_t written;  // of the ten characters
};

// The record's writer hands over the count asked, but never more than the
// text holds.
TEST(WriteRecord, WritesTheCountAskedUpToTheTextsLength) {
    const std::string text = "ABCDEFGHIJ";
    // The counts lie around the length of ten: 11 and 65 are held to 10, while 9 is followed
    // exactly.
    for (const WriteCase c :
         {WriteCase{65, 10}, WriteCase{11, 10}, WriteCase{10, 10}, WriteCase{9, 9}, WriteCase{1, 1}, WriteCase{0, 0}}) {
        fake::reset();
        write_record(as_text(text), c.byteCount);
        EXPECT_EQ(fake::world.out, text.substr(0, c.written)) << c.byteCount;
        // A count of 0 still makes one write, of no bytes.
        EXPECT_EQ(fake::world.writes, 1) << c.byteCount;
    }
}

// A whole run, as main runs it.
TEST(Run, WritesOneRecordALineInOrderAndEndsWithZero) {
    fake::reset("COMMAND.COM Command interpreter\r\nREADME Read this first\r\n");
    EXPECT_EQ(fake::run_program(" list.txt /abc"), 0);
    EXPECT_EQ(fake::world.out, "command .com ABC Command interpreter" + std::string(27, ' ') + "\r\n" +
                                   "readme  .    ABC Read this first" + std::string(31, ' ') + "\r\n");
    EXPECT_EQ(fake::world.writes, 2);  // one write a record
    EXPECT_EQ(fake::world.closes, 1);
    // The program closed the input itself, so nothing was left for the exit path to close.
    EXPECT_EQ(fake::world.closedOnExit, 0);
    EXPECT_TRUE(fake::world.console.empty());
}

// A file without bytes has no line at all, while CR LF alone ends an empty line, which gets a
// record with just the dot.
TEST(Run, EmptyFileGivesNothingAndLoneCrLfOneEmptyRecord) {
    fake::reset("");
    EXPECT_EQ(fake::run_program(" list.txt"), 0);
    EXPECT_EQ(fake::world.out, "");
    fake::reset("\r\n");
    EXPECT_EQ(fake::run_program(" list.txt"), 0);
    EXPECT_EQ(fake::world.out, std::string(8, ' ') + "." + std::string(54, ' ') + "\r\n");
}

// A line is full at 255 characters, before its CR LF is reached, so that line end then counts as
// an empty line. The last 45 characters have no line end and still give a record.
TEST(Run, LongLinesGiveARecordForEachPiece) {
    fake::reset(std::string(255, 'a') + "\r\n" + std::string(300, 'b'));
    EXPECT_EQ(fake::run_program(" list.txt"), 0);
    EXPECT_EQ(fake::world.out.size(), 4 * 65U);  // 255 and '', then 255 and 45
}

TEST(Run, InputThatCantBeOpenedShowsTheUsageMessage) {
    const std::string usage = "\nfolian " FOLIAN_VERSION
                              ": turns a file-description list into 65-byte listing records"
                              "\n    Usage: folian inpfile [ > outfile ] [/xxx]\n";
    for (const char* tail : {"", " /abc", " other.txt", " list.txt extra"}) {
        fake::reset("abc\r\n");
        EXPECT_EQ(fake::run_program(tail), 1) << tail;
        EXPECT_EQ(fake::world.console, usage) << tail;
        EXPECT_EQ(fake::world.out, "") << tail;
    }
}

// The banner's version is the one the build sets, three numbers: never
// left empty or filled with something else.
TEST(Run, BannerNamesTheVersionItIsBuiltAs) {
    EXPECT_TRUE(std::regex_match(FOLIAN_VERSION, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << FOLIAN_VERSION;
    fake::reset("");
    EXPECT_EQ(fake::run_program(""), 1);
    EXPECT_EQ(fake::world.console.substr(0, fake::world.console.find(':') + 1), "\nfolian " FOLIAN_VERSION ":");
}

TEST(Run, NameCutTo66CharactersIsNotOpenedEvenWhereTheCutNameIsAFile) {
    struct Tried {
        std::size_t length;
        std::uint8_t status;
        int opens;
    };
    for (const Tried t : {Tried{66, 0, 1}, Tried{67, 1, 0}, Tried{70, 1, 0}}) {
        fake::reset("abc\r\n");
        fake::world.fileName = std::string(66, 'A');
        std::string tail(t.length + 1, 'a');
        tail[0] = ' ';
        EXPECT_EQ(fake::run_program(tail), t.status) << t.length;
        EXPECT_EQ(fake::world.opens, t.opens) << t.length;
        EXPECT_EQ(fake::world.out.size(), t.status == 0 ? 65U : 0U) << t.length;
    }
}

TEST(Run, ReadFailureKeepsTheRecordsWrittenAndClosesOnTheWayOut) {
    fake::reset(std::string(2000, 'a'));
    // The first read brings enough for four pieces of 255 characters, 1020 in all; the fifth piece
    // needs the second read, which fails.
    fake::world.failingRead = 2;
    fake::world.readError = 5;
    EXPECT_EQ(fake::run_program(" list.txt"), 2);
    const std::size_t fourRecords = std::size_t{4} * ListingRecord::size;
    // The report is 28 bytes: 22 for its text and six for the three CR LF pairs.
    EXPECT_EQ(fake::world.out.size(), fourRecords + 28);  // four records, then the report
    EXPECT_EQ(fake::world.out.substr(fourRecords), "\r\nRun-time error #000005\r\n\r\n");
    EXPECT_EQ(fake::world.closedOnExit, 1);
}

TEST(Run, CloseFailureIsReportedOnce) {
    fake::reset("abc\r\n");
    fake::world.closeError = 5;
    EXPECT_EQ(fake::run_program(" list.txt"), 2);
    EXPECT_EQ(fake::world.out.substr(65), "\r\nRun-time error #000005\r\n\r\n");
    // The failed close is not tried again on the way out, which could report the same error twice.
    EXPECT_EQ(fake::world.closes, 1);
    EXPECT_EQ(fake::world.closedOnExit, 0);
}

TEST(Run, FailedWriteEndsTheRunAndIsShownOnTheConsole) {
    fake::reset("a\r\nb\r\nc\r\nd\r\n");
    // The third record fails, and so does the attempt to report it on standard output. The console
    // is what remains, and there the report has plain line feeds.
    fake::world.failingWrite = 3;  // and every write after it, as on a full disk
    fake::world.writeError = 28;
    EXPECT_EQ(fake::run_program(" list.txt"), 2);
    EXPECT_EQ(fake::world.out.size(), 2 * 65U);  // the records before stay written
    EXPECT_EQ(fake::world.console, "\nRun-time error #000028\n");
    EXPECT_EQ(fake::world.closedOnExit, 1);
}

TEST(Run, ReportOfAFailedWriteGoesToStandardOutputWhenItTakesIt) {
    fake::reset("a\r\nb\r\nc\r\n");
    fake::world.failingWrite = 2;
    // Only the second write fails, so the report, as the third, reaches standard output straight
    // after the first record's 65 bytes and the console stays empty.
    fake::world.laterWritesFail = false;
    fake::world.writeError = 5;
    EXPECT_EQ(fake::run_program(" list.txt"), 2);
    EXPECT_EQ(fake::world.out.substr(65), "\r\nRun-time error #000005\r\n\r\n");
    EXPECT_EQ(fake::world.console, "");
}

}  // namespace
