// The reader opened on a second file keeps nothing of the first: not its
// place, not its end flag after a Ctrl-Z or the physical end, not a cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/fake_platform.hpp"
#include "io/input_file.hpp"
#include "line_model.hpp"
#include "read_loop.hpp"

namespace {

using Lines = std::vector<std::string>;

// Makes the stand-in's one file hold content, unread, as a new file.
void next_file(const std::string& content) {
    fake::world.content = content;
    fake::world.offset = 0;
    fake::world.metEnd = false;
}

// The lines left in the open file, read as the conversion run reads them.
Lines read_rest(InputFile& file) {
    read_loop::Run run;
    read_loop::read_rest(file, line_model::input_end(fake::world.content), run);
    EXPECT_EQ(run.faults, "");
    return line_model::lines_of(run.calls);
}

struct ReopenCase {
    const char* name;
    std::string first;
    int firstLines;  // lines read from the first file before it is closed; -1: all
    std::string second;
    Lines lines;  // what the second file gives
};

void PrintTo(const ReopenCase& c, std::ostream* os) { *os << c.name; }

class ReaderReopened : public testing::TestWithParam<ReopenCase> {};

TEST_P(ReaderReopened, GivesTheSecondFileFromItsStart) {
    const ReopenCase& c = GetParam();
    fake::reset(c.first);
    InputFile file;
    ASSERT_TRUE(open_input(file, "LIST.TXT"));
    Line line;
    if (c.firstLines < 0) {
        read_rest(file);
        EXPECT_TRUE(at_end(file));
    }
    for (int i = 0; i < c.firstLines; ++i) {
        EXPECT_TRUE(read_line(file, line));
    }
    close_input(file);

    next_file(c.second);
    ASSERT_TRUE(open_input(file, "LIST.TXT"));
    EXPECT_FALSE(at_end(file));
    EXPECT_EQ(read_rest(file), c.lines);
    close_input(file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderReopened,
    testing::Values(ReopenCase{"after_one_line", "first\r\nsecond\r\nthird\r\n", 1, "B\r\n", {"B"}},
                    ReopenCase{"after_ctrl_z", "a\r\n\x1Ajunk\r\n", -1, "b1\r\nb2", {"b1", "b2"}},
                    ReopenCase{"after_ctrl_z_inside_a_line", "ab\x1A", -1, "c\r\n", {"c"}},
                    ReopenCase{"after_the_physical_end", "x\r\ny", -1, "z\r\n", {"z"}},
                    ReopenCase{"after_a_cut_line", std::string(300, 'l'), 1, "m\r\n", {"m"}},
                    ReopenCase{"unread", "never read\r\n", 0, "n\r\n", {"n"}},
                    ReopenCase{"second_empty", "full\r\nfile\r\n", 1, "", {}}));

}  // namespace
