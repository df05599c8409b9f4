// The command tail from the program's arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup.hpp"
#include "text_helpers.hpp"

namespace {

std::string tail_of(std::vector<const char*> args) {
    // Stands for the program's name, which must not show up in the tail. Unlike main's array, this
    // one has no null pointer at its end, so the count alone bounds it.
    args.insert(args.begin(), "folian");
    return as_string(command_tail(static_cast<int>(args.size()), args.data()));
}

TEST(CommandTail, JoinsTheArgumentsEachBehindABlank) {
    EXPECT_EQ(tail_of({}), "");
    EXPECT_EQ(tail_of({"list.txt", "/abc"}), " list.txt /abc");
    EXPECT_EQ(tail_of({"my list.txt"}), " my list.txt");
    // An empty argument still brings its blank.
    EXPECT_EQ(tail_of({""}), " ");
    // A blank and 300 characters make 301, cut to 255.
    EXPECT_EQ(tail_of({std::string(300, 'a').c_str()}).size(), 255U);
}

TEST(CommandTail, EndsAtTheFirstLineBreak) {
    // The break ends the whole tail, not just its argument, so "more" is dropped too.
    EXPECT_EQ(tail_of({"list.txt", "/a\rb", "more"}), " list.txt /a");
    EXPECT_EQ(tail_of({"list.txt", "/a\nb", "more"}), " list.txt /a");
}

}  // namespace
