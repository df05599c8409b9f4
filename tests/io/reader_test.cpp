// The line reader, through the stand-in file services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/failure_report.hpp"
#include "../platform/fake_platform.hpp"
#include "exit.hpp"
#include "io/input_file.hpp"
#include "line_model.hpp"
#include "read_loop.hpp"

namespace {

using Lines = std::vector<std::string>;

std::string x(std::size_t n, char c = 'x') { return std::string(n, c); }

// Reads the whole file as the conversion run does: read_line while at_end is 0.
Lines read_all(const std::string& content, std::vector<std::uint16_t> readSizes = {}) {
    InputFile file;
    const read_loop::Run run = read_loop::read_whole(file, content, std::move(readSizes));
    EXPECT_EQ(run.faults, "");
    return line_model::lines_of(run.calls);
}

struct LineCase {
    const char* name;
    std::string content;
    Lines lines;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

const LineCase lineCases[] = {
    {"empty", "", {}},
    {"crlf", "abc\r\n", {"abc"}},
    {"no_line_end", "abc", {"abc"}},
    {"cr_only", "a\rb\r", {"a", "b"}},
    {"lf_only_runs_together", "a\nb\n", {"ab"}},
    {"cr_cr", "a\r\rb\r\n", {"a", "", "b"}},
    {"lfs_after_cr", "a\r\n\n\nb\r\n", {"a", "b"}},
    {"crlf_crlf", "a\r\n\r\nb\r\n", {"a", "", "b"}},
    {"lf_before_cr", "a\n\rb", {"a", "b"}},
    {"lone_cr", "\r", {""}},
    {"lone_lf", "\n", {""}},
    {"lone_crlf", "\r\n", {""}},
    {"ctrl_z_in_line",
     "ab\x1A"
     "cd\r\n",
     {"ab"}},
    {"ctrl_z_after_line", "abc\r\n\x1A", {"abc"}},
    {"ctrl_z_among_lfs", "abc\r\x1A\nx", {"abc"}},
    {"ctrl_z_first",
     "\x1A"
     "abc\r\n",
     {}},
    {"254", x(254) + "\r\n", {x(254)}},
    {"255_crlf", x(255) + "\r\n", {x(255), ""}},
    {"255_cr_b", x(255) + "\rb\r\n", {x(255), "", "b"}},
    {"255_no_line_end", x(255), {x(255)}},
    {"255_lf", x(255) + "\n", {x(255), ""}},
    {"256", x(256) + "\r\n", {x(255), "x"}},
    {"300", x(300) + "\r\n", {x(255), x(45)}},
    {"510", x(510) + "\r\n", {x(255), x(255), ""}},
    {"lf_is_255th_byte", x(254) + "\nXYZ\r\n", {x(254), "XYZ"}},
    {"lfs_count_to_the_cut", x(250) + x(10, '\n') + "yy\r\n", {x(250), "yy"}},
    {"bytes_pass_unchanged",
     "a\t\x7F\x80\xFF"
     "b\r\n",
     {"a\t\x7F\x80\xFF"
      "b"}},
    {"zero_ends_the_text", std::string("ab\0cd\r\nef\r\n", 11), {"ab", "ef"}},
    {"zero_first", std::string("\0abc\r\n", 6), {""}},
    {"zero_bytes_still_count", std::string("a\0", 2) + x(253) + "b\r\n", {"a", "b"}},
    {"line_across_blocks",
     x(1000, 'a') + "\r\n" + x(100, 'b') + "\r\n",
     {x(255, 'a'), x(255, 'a'), x(255, 'a'), x(235, 'a'), x(100, 'b')}},
};

class ReaderLines : public testing::TestWithParam<LineCase> {};

// Every case gives the same lines whatever the source gives per read; and
// the model of the line rules gives them too.
TEST_P(ReaderLines, FollowTheLineRulesWhateverTheReadSizes) {
    const LineCase& c = GetParam();
    EXPECT_EQ(line_model::lines_of(line_model::read_calls(c.content)), c.lines) << "the model";
    const Lines whole = read_all(c.content);
    EXPECT_EQ(whole, c.lines);
    for (const auto& sizes : std::vector<std::vector<std::uint16_t>>{{1}, {2}, {7}, {1000, 1}, {1023}}) {
        EXPECT_EQ(read_all(c.content, sizes), whole) << "first read size " << sizes.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, ReaderLines, testing::ValuesIn(lineCases),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(Reader, CrLfAcrossTheBlockBoundaryIsOneLineEnd) {
    std::string content = x(200, 'a') + "\r\n";
    while (content.size() < 1023) {
        content += 'b';
        if (content.size() % 100 == 0) {
            content += "\r\n";
        }
    }
    content[1023 - 1] = 'c';
    content += "\r\nnext\r\n";  // CR at offset 1023, LF at 1024
    ASSERT_EQ(content[1023], '\r');
    const Lines lines = read_all(content);
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines.back(), "next");
    EXPECT_EQ(lines[lines.size() - 2].back(), 'c');
}

TEST(Reader, CtrlZAtTheStartOfTheSecondBlockEndsTheInput) {
    std::string content = x(1020) + "\r\nab" + "\x1A" + "more\r\n";
    ASSERT_EQ(content[1024], '\x1A');
    const Lines lines = read_all(content);
    EXPECT_EQ(lines.back(), "ab");
    EXPECT_EQ(fake::world.reads, 2);  // nothing read after the Ctrl-Z
}

TEST(Reader, ReadsEachBlockOnceAndOneEmptyReadAtTheEnd) {
    const std::size_t block = blockSize;
    for (const std::size_t n :
         std::initializer_list<std::size_t>{0, 1, 255, block - 1, block, block + 1, 2 * block, 5000}) {
        std::string content;
        while (content.size() < n) {
            content += (content.size() % 60 == 58) ? '\r' : (content.size() % 60 == 59) ? '\n' : 'y';
        }
        read_all(content);
        EXPECT_EQ(fake::world.reads, static_cast<int>((n + block - 1) / block + 1)) << n << " bytes";
    }
    std::string exact = x(1022) + "\r\n";
    read_all(exact);
    EXPECT_EQ(fake::world.reads, 2);
}

TEST(Reader, SetsTheEndFlagWithTheLastLine) {
    fake::reset("A\r\nB\r\n");
    InputFile file;
    ASSERT_TRUE(open_input(file, "LIST.TXT"));
    EXPECT_FALSE(at_end(file));  // no look ahead, even for what will be the end
    Line line;
    EXPECT_TRUE(read_line(file, line));
    EXPECT_EQ(std::string(line.data()), "A");
    EXPECT_FALSE(at_end(file));
    EXPECT_TRUE(read_line(file, line));
    EXPECT_EQ(std::string(line.data()), "B");
    EXPECT_TRUE(at_end(file));
    const int reads = fake::world.reads;
    EXPECT_FALSE(read_line(file, line));  // and from then on nothing is read
    EXPECT_TRUE(line.empty());
    EXPECT_EQ(fake::world.reads, reads);
    EXPECT_TRUE(at_end(file));
}

TEST(Reader, AfterACutTheNextCallMeetsTheEnd) {
    fake::reset(x(255));
    InputFile file;
    ASSERT_TRUE(open_input(file, "LIST.TXT"));
    Line line;
    EXPECT_TRUE(read_line(file, line));
    EXPECT_EQ(line.length(), 255);
    EXPECT_FALSE(at_end(file));
    EXPECT_FALSE(read_line(file, line));
    EXPECT_TRUE(line.empty());
    EXPECT_TRUE(at_end(file));
}

TEST(Reader, ReplacesThePreviousLineWhole) {
    fake::reset("short\r\n");
    InputFile file;
    ASSERT_TRUE(open_input(file, "LIST.TXT"));
    Line line("a much longer previous line");
    EXPECT_TRUE(read_line(file, line));
    EXPECT_EQ(std::string(line.data(), line.length()), "short");
}

// A line taken in more than one step (a run past its block, an LF or a
// zero byte in it) ends in its zero byte, as a line of one step does,
// over whatever a longer line before it left there.
TEST(Reader, ALineOfManyStepsIsFollowedByItsZeroByte) {
    const std::string contents[] = {"ab\ncd\r\nef\r\n", std::string("ab\0cd\r\nef\0\r\n", 12), "abcdefgh\r\nij\r\n",
                                    x(300) + "\r\nz"};
    for (const std::string& content : contents) {
        for (const std::uint16_t most : {0, 1, 3}) {
            fake::reset(content);
            if (most != 0) {
                fake::world.readSizes = {most};
            }
            InputFile file;
            ASSERT_TRUE(open_input(file, "LIST.TXT"));
            const std::string filler = x(255, 'y');
            Line line(text_bytes(filler.data(), filler.size()));
            while (!at_end(file)) {
                static_cast<void>(read_line(file, line));
                EXPECT_EQ(line.data()[line.length()], '\0')
                    << "line [" << std::string(line.data(), line.length()) << "], reads of " << most;
                line = text_bytes(filler.data(), filler.size());
            }
            close_input(file);
        }
    }
}

TEST(Reader, ClosedFileDeliversNothingAndClosesOnce) {
    fake::reset("abc\r\n");
    InputFile file;
    ASSERT_TRUE(open_input(file, "LIST.TXT"));
    close_input(file);
    Line line("old");
    EXPECT_FALSE(read_line(file, line));
    EXPECT_TRUE(line.empty());
    EXPECT_FALSE(at_end(file));  // the flag as it stood
    close_input(file);
    EXPECT_EQ(fake::world.closes, 1);
    EXPECT_EQ(fake::world.reads, 0);
}

TEST(Reader, FailedOpenReportsNothingAndLeavesTheFileNeverOpened) {
    fake::reset("abc\r\n");
    InputFile file;
    EXPECT_FALSE(open_input(file, "OTHER.TXT"));
    EXPECT_FALSE(open_input(file, ""));
    EXPECT_TRUE(fake::world.out.empty());
    EXPECT_TRUE(fake::world.console.empty());
    close_input(file);  // nothing to close
    EXPECT_EQ(fake::world.closes, 0);
    EXPECT_EQ(file.state, FileState::never_opened);
}

// read_line and at_end each refuse a file never opened, the one called
// alone: one never given to open_input, one whose open failed, and one
// opened, read, closed and then given a name that fails to open.
TEST(Reader, ReadLineOrAtEndOnAFileNeverOpenedEndsTheRunWith304) {
    enum class Before { nothing, failedOpen, closedThenFailedOpen };
    const char* const befores[] = {"never given to open_input", "the open failed", "closed, then a reopen failed"};
    for (const bool atEnd : {false, true}) {
        for (const Before before : {Before::nothing, Before::failedOpen, Before::closedThenFailedOpen}) {
            fake::reset("abc\r\n");
            InputFile file;
            Line line;
            if (before == Before::closedThenFailedOpen) {
                ASSERT_TRUE(open_input(file, "LIST.TXT"));
                ASSERT_TRUE(read_line(file, line));
                close_input(file);
                fake::world.reads = 0;
            }
            if (before != Before::nothing) {
                ASSERT_FALSE(open_input(file, "OTHER.TXT"));
            }
            const char* const called = atEnd ? "at_end" : "read_line";
            const char* const what = befores[static_cast<int>(before)];
            try {
                static_cast<void>(atEnd ? at_end(file) : read_line(file, line));
                ADD_FAILURE() << "the run went on after " << called << ", " << what;
            } catch (const fake::Exit& exit) {
                EXPECT_EQ(exit.status, 2) << called << ", " << what;
            }
            EXPECT_EQ(fake::world.out, output_report(failureNeverOpened)) << called << ", " << what;
            EXPECT_EQ(fake::world.reads, 0) << called << ", " << what;
        }
    }
}

// The ways a file that was never opened, or a failing system, end the run.
struct FailureCase {
    const char* name;
    int failingRead;
    platform::ErrorNumber closeError;
    bool neverOpened;
    std::string report;
    int linesBefore;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ReaderFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ReaderFailure, EndsTheRunWithTheSystemsNumber) {
    const FailureCase& c = GetParam();
    fake::reset(x(3000, 'a'));  // 255-character lines, 4 a block
    fake::world.failingRead = c.failingRead;
    fake::world.readError = 5;
    fake::world.closeError = c.closeError;
    InputFile file;
    if (!c.neverOpened) {
        ASSERT_TRUE(open_input(file, "LIST.TXT"));
    }
    int lines = 0;
    try {
        Line line;
        while (!at_end(file)) {
            lines += read_line(file, line) ? 1 : 0;
        }
        close_input(file);
        ADD_FAILURE() << "the run went on";
    } catch (const fake::Exit& exit) {
        EXPECT_EQ(exit.status, 2);
    }
    EXPECT_EQ(lines, c.linesBefore);
    EXPECT_EQ(fake::world.out, c.report);
    EXPECT_FALSE(fake::world.open);
}

INSTANTIATE_TEST_SUITE_P(Failures, ReaderFailure,
                         testing::Values(FailureCase{"first_block", 1, 0, false, output_report(5), 0},
                                         // The third block is needed while the 9th line is taken.
                                         FailureCase{"third_block", 3, 0, false, output_report(5), 8},
                                         FailureCase{"close", 0, 9, false, output_report(9), 12},
                                         FailureCase{"never_opened", 0, 0, true, output_report(failureNeverOpened), 0}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
