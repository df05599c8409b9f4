// Splitting the command tail, converting lines into records, and whole runs
// through the stand-in platform.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "../platform/fake_platform.hpp"
#include "../text/text_helpers.hpp"
#include "conversion.hpp"
#include "output.hpp"
#include "records.hpp"

namespace {

// A command tail, split after another one or alone: the tag (the three
// characters after the slash, trimmed, and a blank) and the input name;
// nothing of the tail before is kept. And the record of a list named
// by it, tagged so, or the usage where it names no list.
struct SplitCase {
    const char* tail;
    const char* tag;
    const char* name;
    const char* before = nullptr;  // a tail split first
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    if (c.before != nullptr) {
        *os << '[' << c.before << "] then ";
    }
    *os << '[' << c.tail << ']';
}

class SplitTail : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTail, GivesTagAndInputName) {
    const SplitCase& c = GetParam();
    if (c.before != nullptr) {
        split_command_tail(as_text(c.before));
    }
    split_command_tail(as_text(c.tail));
    EXPECT_EQ(as_string(optionTag), c.tag) << '[' << c.tail << ']';
    EXPECT_EQ(as_string(inputName), c.name) << '[' << c.tail << ']';

    fake::reset("X.Y z\r\n");
    if (c.name == fake::world.fileName) {
        EXPECT_EQ(fake::run_program(c.tail), 0);
        EXPECT_EQ(fake::world.out, records::shown(std::string("x       .y   ") + c.tag + "z"));
    } else {
        EXPECT_EQ(fake::run_program(c.tail), 1);
        EXPECT_EQ(fake::world.out, "");
    }
}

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
                    SplitCase{"/abc", "ABC ", ""}, SplitCase{"/abc list.txt", "ABC ", ""},
                    // Blanks inside the tag's three characters.
                    SplitCase{" list.txt /ab ", "AB ", "LIST.TXT"}, SplitCase{" list.txt /a  ", "A ", "LIST.TXT"},
                    SplitCase{" list.txt /ab c", "AB ", "LIST.TXT"}, SplitCase{" list.txt /  a", "A ", "LIST.TXT"},
                    SplitCase{" list.txt / a ", "A ", "LIST.TXT"}, SplitCase{" list.txt /ab\t", "AB\t ", "LIST.TXT"},
                    SplitCase{" list.txt /   ", " ", "LIST.TXT"},
                    // A second tail.
                    SplitCase{" b.txt", "", "B.TXT", " a.txt /xyz"},
                    SplitCase{" b.txt /q", "Q ", "B.TXT", " a.txt /xyz"}, SplitCase{" b", "", "B", " a-long-name.txt"},
                    SplitCase{"", "", "", " a.txt /x"}, SplitCase{" c.txt /", " ", "C.TXT", " /abc"},
                    SplitCase{" list.txt", "", "LIST.TXT", " a.txt /xyz"}));

TEST(SplitTail, CutsTheNameToItsCapacity) {
    constexpr std::size_t nameMost = decltype(inputName)::capacity;
    std::string tail(nameMost + 5, 'n');
    tail[0] = ' ';
    EXPECT_FALSE(split_command_tail(as_text(tail)));
    EXPECT_EQ(as_string(inputName), std::string(nameMost, 'N'));
    EXPECT_FALSE(split_command_tail(as_text(std::string(300, 'a') + "/xy")));  // the tail itself is cut to 255 first
    EXPECT_EQ(as_string(optionTag), "");
    EXPECT_EQ(as_string(inputName), std::string(nameMost, 'A'));
    // A name of the capacity is whole; blanks trimmed off don't count.
    EXPECT_TRUE(split_command_tail(as_text("  " + std::string(nameMost, 'a') + "  /x")));
    EXPECT_EQ(as_string(inputName), std::string(nameMost, 'A'));
    EXPECT_TRUE(split_command_tail(as_text("")));
}

struct RecordCase {
    const char* tag;
    std::string line;
    std::string shown;  // the record up to its last character that is not a blank
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << '[' << c.tag << "] [" << c.line << ']'; }

// The record that convert_line makes of a line with a tag.
std::string converted(const std::string& tag, const std::string& line) {
    optionTag = as_text(tag);
    lineText = as_text(line);
    convert_line();
    return as_string(recordText);
}

class ConvertLine : public testing::TestWithParam<RecordCase> {};

// The row's record, which the model of the record gives too.
TEST_P(ConvertLine, GivesTheRecordOfTheRow) {
    const RecordCase& c = GetParam();
    const std::string expected = records::shown(c.shown);
    ASSERT_EQ(expected.size(), records::size) << "bad case: " << c.line;
    EXPECT_EQ(records::of_line(c.line, c.tag), expected) << "the model, [" << c.line << ']';
    EXPECT_EQ(converted(c.tag, c.line), expected) << '[' << c.line << ']';
}

const RecordCase recordCases[] = {
    RecordCase{"", "COMMAND.COM Command interpreter", "command .com Command interpreter"},
    RecordCase{"", "readme.txt Some Text", "readme  .txt Some Text"},
    RecordCase{"", "README Read this first", "readme  .    Read this first"},
    RecordCase{"", "FILE.TXT", "file    .txt FILE.TXT"},
    RecordCase{"", "MY FILE.TXT Text file", "my file .txt FILE.TXT Text file"},
    RecordCase{"", "", "        ."},
    RecordCase{"", ".PROFILE Shell settings", "        .pro Shell settings"},
    RecordCase{"", "VERYLONGNAME.TEXT A description that is much longer than fifty characters in total",
               "verylong.tex A description that is much longer than fifty chara"},
    RecordCase{"", "NOTES.TXT    Meeting notes   ", "notes   .txt Meeting notes"},
    RecordCase{"", "A.B" + std::string(60, ' ') + "Desc", "a       .b"},
    RecordCase{"", "A.B  " + std::string(60, 'x'), "a       .b   " + std::string(49, 'x')},
    RecordCase{"", "README Version 2.0 notes", "readme v.0 n Version 2.0 notes"},
    RecordCase{"", "FILE. desc", "file    .    desc"},
    RecordCase{"", " LEADING.TXT blank first", " leading.txt LEADING.TXT blank first"},
    RecordCase{"", "ABCDEFGHIJ.KLMNOP desc", "abcdefgh.klm desc"},
    RecordCase{"", "X", "x       .    X"},
    RecordCase{"", "FILE.TXT\tDesc", "file    .txt FILE.TXT\tDesc"},
    RecordCase{"", "README.TXT\tRead me", "readme  .txt me"},
    RecordCase{"",
               "\xC4"
               "BC.\xE9XT caf\xE9",
               "\xC4"
               "bc     .\xE9xt caf\xE9"},
    RecordCase{"ABC ", "COMMAND.COM Command interpreter", "command .com ABC Command interpreter"},
    RecordCase{"ABC ", "", "        .    ABC"},
    RecordCase{"ABC ", "VERYLONGNAME.TEXT A description that is much longer than fifty characters in total",
               "verylong.tex ABC A description that is much longer than fifty c"},
    RecordCase{" ", "COMMAND.COM Command interpreter", "command .com  Command interpreter"},
};

INSTANTIATE_TEST_SUITE_P(Edges, ConvertLine, testing::ValuesIn(recordCases));

// n characters: letters of both cases, and bytes next to them that are
// none (@ [ ` {) or that only a code page makes letters.
std::string letters(std::size_t n) {
    constexpr char some[] = "aZ@[`{Bc\xC4y";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += some[i % (sizeof some - 1)];
    }
    return s;
}

// A description of n characters, with blanks, tabs and a "." inside.
std::string description(std::size_t n) {
    constexpr char some[] = "Some Text\twith a.dot  and\t blanks ";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += some[i % (sizeof some - 1)];
    }
    return s;
}

// Lines of every shape that the fields of a line tell apart, with tags of
// every length, against the model of the record: a lead before the name;
// a name shorter than its field, as long, and longer; no ".", one or two;
// an extension likewise; blanks and tabs between them and the
// description, up to more than its window; a description shorter than
// the window, as long, longer, and past the longest line.
TEST(ConvertLine, GivesTheModelsRecordForEveryShapeOfLine) {
    using R = ListingRecord;
    const std::vector<std::string> leads = {"", " ", "\t", "  "};
    const std::vector<std::string> names = {
        "", letters(1), letters(R::nameWidth - 1), letters(R::nameWidth), letters(R::nameWidth + 1), "A B"};
    const std::vector<std::string> dots = {"", ".", ".."};
    const std::vector<std::string> exts = {"", letters(1), letters(R::extWidth), letters(R::extWidth + 1), "X.Y"};
    const std::vector<std::string> gaps = {
        "", " ", "\t", "  ", " \t", std::string(R::descWidth, ' '), std::string(R::descWidth + 1, ' ')};
    const std::vector<std::string> descs = {"",
                                            "d",
                                            description(R::descWidth - 1),
                                            description(R::descWidth),
                                            description(R::descWidth + 1) + "   ",
                                            description(record_model::lineMost + 40)};
    std::vector<std::string> tags;
    for (std::size_t k = 0; k <= record_model::tagMost; ++k) {
        tags.push_back(k == 0 ? "" : std::string(k - 1, 'T') + ' ');
    }
    int lines = 0;
    int differing = 0;
    for (const std::string& lead : leads) {
        for (const std::string& name : names) {
            for (const std::string& dot : dots) {
                for (const std::string& ext : exts) {
                    for (const std::string& gap : gaps) {
                        for (const std::string& desc : descs) {
                            const std::string line =
                                std::string(lead).append(name).append(dot).append(ext).append(gap).append(desc);
                            for (const std::string& tag : tags) {
                                ++lines;
                                const std::string expected = records::of_line(line, tag);
                                const std::string got = converted(tag, line);
                                if (got != expected && ++differing <= 5) {
                                    ADD_FAILURE() << "tag " << testing::PrintToString(tag) << ", line "
                                                  << testing::PrintToString(line) << "\n  the model "
                                                  << testing::PrintToString(expected) << "\n  converted "
                                                  << testing::PrintToString(got);
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(differing, 0) << "of " << lines << " lines";
}

struct WriteCase {
    Count byteCount;
    std::size_t written;  // of the ten characters
};

// The record's writer hands over the count asked, but never more than the
// text holds.
TEST(WriteRecord, WritesTheCountAskedUpToTheTextsLength) {
    const std::string text = "ABCDEFGHIJ";
    for (const WriteCase c : {WriteCase{ListingRecord::size, 10}, WriteCase{11, 10}, WriteCase{10, 10}, WriteCase{9, 9},
                              WriteCase{1, 1}, WriteCase{0, 0}}) {
        fake::reset();
        write_record(as_text(text), c.byteCount);
        EXPECT_EQ(fake::world.out, text.substr(0, c.written)) << c.byteCount;
        EXPECT_EQ(fake::world.writes, 1) << c.byteCount;
    }
}

// A whole run, as main runs it.
TEST(Run, WritesOneRecordALineInOrderAndEndsWithZero) {
    fake::reset("COMMAND.COM Command interpreter\r\nREADME Read this first\r\n");
    EXPECT_EQ(fake::run_program(" list.txt /abc"), 0);
    EXPECT_EQ(fake::world.out, records::shown("command .com ABC Command interpreter") +
                                   records::shown("readme  .    ABC Read this first"));
    EXPECT_EQ(fake::world.writes, 2);  // one write a record
    EXPECT_EQ(fake::world.closes, 1);
    EXPECT_EQ(fake::world.closedOnExit, 0);
    EXPECT_TRUE(fake::world.console.empty());
}

TEST(Run, EmptyFileGivesNothingAndLoneCrLfOneEmptyRecord) {
    fake::reset("");
    EXPECT_EQ(fake::run_program(" list.txt"), 0);
    EXPECT_EQ(fake::world.out, "");
    fake::reset("\r\n");
    EXPECT_EQ(fake::run_program(" list.txt"), 0);
    EXPECT_EQ(fake::world.out, records::shown(std::string(ListingRecord::nameWidth, ' ') + "."));
}

TEST(Run, LongLinesGiveARecordForEachPiece) {
    fake::reset(std::string(255, 'a') + "\r\n" + std::string(300, 'b'));
    EXPECT_EQ(fake::run_program(" list.txt"), 0);
    // 255 and '', then 255 and 45
    EXPECT_EQ(fake::world.out, records::of_line(std::string(255, 'a')) + records::of_line("") +
                                   records::of_line(std::string(255, 'b')) + records::of_line(std::string(45, 'b')));
}

TEST(Run, InputThatCantBeOpenedShowsTheUsageMessage) {
    const std::string usage = records::usage_message(FOLIAN_VERSION);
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
        EXPECT_EQ(fake::world.out.size(), t.status == 0 ? records::size : 0U) << t.length;
    }
}

TEST(Run, ReadFailureKeepsTheRecordsWrittenAndClosesOnTheWayOut) {
    fake::reset(std::string(2000, 'a'));
    fake::world.failingRead = 2;
    fake::world.readError = 5;
    EXPECT_EQ(fake::run_program(" list.txt"), 2);
    const std::size_t fourRecords = std::size_t{4} * records::size;
    EXPECT_EQ(fake::world.out.size(), fourRecords + output_report(5).size());  // four records, then the report
    EXPECT_EQ(fake::world.out.substr(fourRecords), output_report(5));
    EXPECT_EQ(fake::world.closedOnExit, 1);
}

TEST(Run, CloseFailureIsReportedOnce) {
    fake::reset("abc\r\n");
    fake::world.closeError = 5;
    EXPECT_EQ(fake::run_program(" list.txt"), 2);
    EXPECT_EQ(fake::world.out.substr(records::size), output_report(5));
    EXPECT_EQ(fake::world.closes, 1);
    EXPECT_EQ(fake::world.closedOnExit, 0);
}

TEST(Run, FailedWriteEndsTheRunAndIsShownOnTheConsole) {
    fake::reset("a\r\nb\r\nc\r\nd\r\n");
    fake::world.failingWrite = 3;  // and every write after it, as on a full disk
    fake::world.writeError = 28;
    EXPECT_EQ(fake::run_program(" list.txt"), 2);
    EXPECT_EQ(fake::world.out.size(), 2 * records::size);  // the records before stay written
    EXPECT_EQ(fake::world.console, console_report(28));
    EXPECT_EQ(fake::world.closedOnExit, 1);
}

TEST(Run, ReportOfAFailedWriteGoesToStandardOutputWhenItTakesIt) {
    fake::reset("a\r\nb\r\nc\r\n");
    fake::world.failingWrite = 2;
    fake::world.laterWritesFail = false;
    fake::world.writeError = 5;
    EXPECT_EQ(fake::run_program(" list.txt"), 2);
    EXPECT_EQ(fake::world.out.substr(records::size), output_report(5));
    EXPECT_EQ(fake::world.console, "");
}

}  // namespace
