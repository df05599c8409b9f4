// The command tail from the program's arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../text/text_helpers.hpp"
#include "startup.hpp"

namespace {

std::string tail_of(std::vector<const char*> args) {
    args.insert(args.begin(), "folian");
    return as_string(command_tail(static_cast<int>(args.size()), args.data()));
}

TEST(CommandTail, JoinsTheArgumentsEachBehindABlank) {
    EXPECT_EQ(tail_of({}), "");
    EXPECT_EQ(tail_of({"list.txt", "/abc"}), " list.txt /abc");
    EXPECT_EQ(tail_of({"my list.txt"}), " my list.txt");
    EXPECT_EQ(tail_of({""}), " ");
    EXPECT_EQ(tail_of({std::string(300, 'a').c_str()}).size(), 255U);
}

TEST(CommandTail, EndsAtTheFirstLineBreak) {
    EXPECT_EQ(tail_of({"list.txt", "/a\rb", "more"}), " list.txt /a");
    EXPECT_EQ(tail_of({"list.txt", "/a\nb", "more"}), " list.txt /a");
}

TEST(TypedTail, EndsAtALineBreakAZeroByteOrTheLimit) {
    struct Case {
        std::string typed;
        std::string tail;
    };
    const std::string longLine(300, 'x');
    for (const Case& c :
         {Case{" list.txt /new\r", " list.txt /new"}, Case{" list.txt\r/new", " list.txt"}, Case{" a\nb\r", " a"},
          Case{std::string(" a\0b", 4), " a"}, Case{"\r", ""}, Case{"", ""}, Case{longLine, longLine.substr(0, 255)}}) {
        EXPECT_EQ(as_string(typed_tail(c.typed.data(), c.typed.size())), c.tail) << '[' << c.typed << ']';
    }
}

}  // namespace
