// The text operations at their edges.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

#include "../platform/fake_platform.hpp"
#include "text/text_ops.hpp"
#include "text_helpers.hpp"
#include "text_model.hpp"

namespace {

TEST(BoundedText, TakesBytesUpToTheFirstZero) {
    const std::string bytes("AB\0CD", 5);
    EXPECT_EQ(as_string(text_bytes(bytes.data(), bytes.size())), "AB");
    EXPECT_EQ(text_bytes(std::string(300, 'x').data(), 300).length, 255);
}

TEST(BoundedText, AssignmentCutsToTheCapacityAndAddsNothing) {
    BoundedText<8> eight;
    eight = "ABCDEFGHIJ";
    EXPECT_EQ(as_string(eight), "ABCDEFGH");
    EXPECT_EQ(eight.data()[8], '\0');
    eight = "ABCDE";
    EXPECT_EQ(as_string(eight), "ABCDE");
    EXPECT_EQ(eight.data()[5], '\0');
    eight = "";
    EXPECT_TRUE(eight.empty());

    const std::string full(255, 'x');
    Text whole(as_text(full));
    EXPECT_EQ(as_string(whole), full);
    BoundedText<3> three(whole);  // across capacities, by construction too
    EXPECT_EQ(as_string(three), "xxx");
}

TEST(BoundedText, AppendStopsAtTheCapacity) {
    BoundedText<4> tag("AB");
    tag.append("CDEF");
    EXPECT_EQ(as_string(tag), "ABCD");
}

// Case mapping works four bytes a step: every byte value, at every place
// in a step and in the bytes after the last whole step, next to every
// other kind of byte. Small texts are mapped in whole steps (the bytes
// past the length included), other texts up to their length.
TEST(TextCase, MapsOnlyTheLettersWhateverTheNeighbours) {
    for (int b = 1; b <= 0xFF; ++b) {
        for (const char neighbour : {'A', 'z', '@', '[', '`', '{', '\x80', '\xC1', '\xE1', '\xFF', ' '}) {
            for (std::size_t at = 0; at < 7; ++at) {
                std::string before(7, neighbour);
                before[at] = static_cast<char>(b);
                const std::string lower = text_model::mapped(before, 'A', 'Z');
                const std::string upper = text_model::mapped(before, 'a', 'z');
                const BoundedText<7> small(as_text(before));
                EXPECT_EQ(as_string(Text(text_lower(small))), lower)
                    << "byte " << b << " at " << at << " beside " << int{neighbour};
                EXPECT_EQ(as_string(Text(text_upper(small))), upper)
                    << "byte " << b << " at " << at << " beside " << int{neighbour};
                EXPECT_EQ(as_string(Text(text_lower(as_text(before)))), lower) << "byte " << b << " at " << at;
                EXPECT_EQ(as_string(Text(text_upper(as_text(before)))), upper) << "byte " << b << " at " << at;
            }
        }
    }
}

TEST(TextCase, MapsOnlyAsciiLetters) {
    EXPECT_EQ(as_string(Text(text_upper("abc xyz"))), "ABC XYZ");
    EXPECT_EQ(as_string(Text(text_lower("A.TXT"))), "a.txt");
    EXPECT_EQ(as_string(Text(text_upper(""))), "");
    EXPECT_EQ(as_string(Text(text_lower(""))), "");
    std::string others = "\x40\x5B\x60\x7B";
    for (int b = 0x80; b <= 0xFF; ++b) {
        others += static_cast<char>(b);
    }
    EXPECT_EQ(as_string(Text(text_upper(as_text(others)))), others);
    EXPECT_EQ(as_string(Text(text_lower(as_text(others)))), others);
}

struct FindCase {
    const char* needle;
    const char* haystack;
    Pos expected;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << '[' << c.needle << "] in [" << c.haystack << ']'; }

class TextFind : public testing::TestWithParam<FindCase> {};

TEST_P(TextFind, GivesTheFirstWholeOccurrence) {
    const FindCase& c = GetParam();
    EXPECT_EQ(text_find(as_text(c.needle), as_text(c.haystack)), c.expected) << c.needle << " in " << c.haystack;
}

INSTANTIATE_TEST_SUITE_P(Edges, TextFind,
                         testing::Values(FindCase{"/", "A.TXT/xyz", 6}, FindCase{"/", "NOSLASH", 0},
                                         FindCase{" ", "a b c", 2}, FindCase{"C", "ABC", 3}, FindCase{"ABC", "ABC", 1},
                                         FindCase{"", "ABC", 0}, FindCase{"A", "", 0}, FindCase{"", "", 0},
                                         FindCase{"ABCD", "ABC", 0}, FindCase{"ABC", "AB", 0},
                                         FindCase{"AAB", "AAAB", 2}, FindCase{"x", "X", 0},
                                         FindCase{"BC", "ABCBC", 2}));

struct SubCase {
    const char* source;
    Pos start;
    std::int16_t count;  // signed on purpose: callers pass differences of positions
    const char* expected;
};

void PrintTo(const SubCase& c, std::ostream* os) { *os << '[' << c.source << "] " << c.start << ' ' << c.count; }

class TextSub : public testing::TestWithParam<SubCase> {};

TEST_P(TextSub, TakesAtMostCountFromStart) {
    const SubCase& c = GetParam();
    EXPECT_EQ(as_string(text_sub(as_text(c.source), c.start, static_cast<Count>(c.count))), c.expected)
        << c.source << " from " << c.start << " count " << c.count;
}

INSTANTIATE_TEST_SUITE_P(Edges, TextSub,
                         testing::Values(SubCase{"ABC", 2, -1, "BC"}, SubCase{"ABC", 2, -5, "BC"},
                                         SubCase{"ABC", 1, -32768, "ABC"}, SubCase{"ABC", 1, 0, ""},
                                         SubCase{"ABC", 0, 2, ""}, SubCase{"ABC", -1, 2, ""},
                                         SubCase{"ABC", -32768, 1, ""}, SubCase{"ABC", 3, 5, "C"},
                                         SubCase{"ABC", 3, 1, "C"}, SubCase{"ABC", 4, 1, ""}, SubCase{"ABC", 5, 1, ""},
                                         SubCase{"ABC", 1, 255, "ABC"}, SubCase{"ABC", 2, 1, "B"},
                                         SubCase{"", 1, -1, ""}, SubCase{"ABC", 32767, 1, ""}));

struct TrimCase {
    const char* text;
    const char* right;  // text_trim_right
    const char* left;   // text_trim_left
    const char* both;   // text_trim
};

void PrintTo(const TrimCase& c, std::ostream* os) { *os << '[' << c.text << ']'; }

class TextTrim : public testing::TestWithParam<TrimCase> {};

TEST_P(TextTrim, DropsBlanksRightAndBlanksAndTabsLeft) {
    const TrimCase& c = GetParam();
    EXPECT_EQ(as_string(text_trim_right(as_text(c.text))), c.right) << '[' << c.text << ']';
    EXPECT_EQ(as_string(text_trim_left(as_text(c.text))), c.left) << '[' << c.text << ']';
    EXPECT_EQ(as_string(text_trim(as_text(c.text))), c.both) << '[' << c.text << ']';
}

INSTANTIATE_TEST_SUITE_P(
    Edges, TextTrim,
    testing::Values(TrimCase{"  a b  ", "  a b", "a b  ", "a b"}, TrimCase{"a\t", "a\t", "a\t", "a\t"},
                    TrimCase{"a \t", "a \t", "a \t", "a \t"}, TrimCase{"a\t  ", "a\t", "a\t  ", "a\t"},
                    TrimCase{"\t a\t ", "\t a\t", "a\t ", "a\t"}, TrimCase{" \ta \t", " \ta \t", "a \t", "a \t"},
                    TrimCase{"\t a \t", "\t a \t", "a \t", "a \t"}, TrimCase{" a\t ", " a\t", "a\t ", "a\t"},
                    TrimCase{" \t ", " \t", "", ""}, TrimCase{"\t\t", "\t\t", "", ""}, TrimCase{"\t", "\t", "", ""},
                    TrimCase{"   ", "", "", ""}, TrimCase{"", "", "", ""}));

TEST(TextSpaces, GivesThatManyBlanks) {
    EXPECT_EQ(as_string(text_spaces(0)), "");
    EXPECT_EQ(as_string(text_spaces(3)), "   ");
    EXPECT_EQ(as_string(text_spaces(255)), std::string(255, ' '));
    EXPECT_EQ(as_string(text_spaces(1000)), std::string(255, ' '));  // all that a text can hold
}

// A count known when compiling (a Width) gives what the same number
// gives; the piece or the blanks then know their most characters, and a
// join of them stores the same (cut where its text is smaller).
TEST(TextWidth, GivesWhatItsNumberGives) {
    const Text line("  AB.CD   efgh \t  ");
    for (Pos start = -1; start <= line.length() + 2; ++start) {
        EXPECT_EQ(as_string(text_sub(line, start, Width<3>{})), as_string(text_sub(TextRef(line), start, 3))) << start;
        EXPECT_EQ(as_string(text_trim(text_sub(line, start, Width<50>{}))),
                  as_string(text_trim(text_sub(TextRef(line), start, 50))))
            << start;
    }
    const BoundedText<4> four("abcd");
    EXPECT_EQ(as_string(text_sub(four, 2, Width<50>{})), "bcd");  // at most what the text holds
    EXPECT_EQ(as_string(text_spaces(Width<3>{})), "   ");
    EXPECT_EQ(as_string(text_spaces(Width<255>{})), std::string(255, ' '));

    BoundedText<50> field("x");
    field = text_concat(text_concat("ab", text_trim(text_sub(line, 6, Width<50>{}))), text_spaces(Width<50>{}));
    EXPECT_EQ(as_string(field), "abCD   efgh \t" + std::string(37, ' '));
    BoundedText<8> name("ReadMe");
    name = text_concat(text_lower(name), text_spaces(Width<8>{}));
    EXPECT_EQ(as_string(name), "readme  ");
    BoundedText<5> five = text_concat("abc", text_spaces(Width<50>{}));
    EXPECT_EQ(as_string(five), "abc  ");
    // Pieces whose most characters can reach 255 are still checked.
    EXPECT_TRUE(fake::fails_with_303(
        [] { [[maybe_unused]] Text joined = text_concat(text_spaces(Width<200>{}), text_spaces(Width<55>{})); }));
    EXPECT_EQ(Text(text_concat(text_spaces(Width<200>{}), text_spaces(Width<54>{}))).length(), 254);
}

TEST(TextChar, TakesTheLowEightBits) {
    EXPECT_EQ(as_string(text_char(13)), "\r");
    EXPECT_EQ(as_string(text_char(10)), "\n");
    EXPECT_EQ(as_string(text_char(0)), "");
    EXPECT_EQ(as_string(text_char(256)), "");
    EXPECT_EQ(as_string(text_char(321)), "A");
    const std::int16_t minusOne = -1;
    EXPECT_EQ(as_string(text_char(static_cast<Count>(minusOne))), "\xFF");
}

TEST(TextConcat, JoinsBelowTheLimit) {
    EXPECT_EQ(as_string(Text(text_concat("AB", "CD"))), "ABCD");
    EXPECT_EQ(as_string(Text(text_concat("", ""))), "");
    EXPECT_EQ(as_string(Text(text_concat("", "X"))), "X");
    for (auto [first, second] : {std::pair{254, 0}, {253, 1}, {200, 54}, {0, 254}}) {
        const std::string a(static_cast<std::size_t>(first), 'a');
        const std::string b(static_cast<std::size_t>(second), 'b');
        EXPECT_EQ(as_string(Text(text_concat(as_text(a), as_text(b)))), a + b);
    }
}

TEST(TextConcat, FailsTheRunAtTwoHundredFiftyFiveCharacters) {
    for (auto [first, second] : {std::pair{254, 1}, {255, 0}, {200, 55}, {0, 255}}) {
        fake::reset();
        const std::string a(static_cast<std::size_t>(first), 'a');
        const std::string b(static_cast<std::size_t>(second), 'b');
        try {
            const Text joined = text_concat(as_text(a), as_text(b));
            ADD_FAILURE() << first << " + " << second << " characters were joined into " << int{joined.length()};
        } catch (const fake::Exit& exit) {
            EXPECT_EQ(exit.status, 2);
        }
        EXPECT_EQ(fake::world.out, output_report(failureConcatTooLong));
    }
}

// The limit holds at every join, nested or not, whatever pieces it is
// made of and whatever is done with the result: here it is stored in a
// text of 3, or not stored at all.
TEST(TextConcat, FailsAtTheLimitWhereverTheJoinIs) {
    BoundedText<200> two;
    two = as_text(std::string(200, 'a'));
    BoundedText<55> fiftyFive;
    fiftyFive = as_text(std::string(55, 'b'));
    BoundedText<54> fiftyFour;
    fiftyFour = as_text(std::string(54, 'b'));
    EXPECT_EQ(Text(text_concat(two, fiftyFour)).length(), 254);

    EXPECT_TRUE(fake::fails_with_303([&] { [[maybe_unused]] BoundedText<3> three = text_concat(two, fiftyFive); }));
    EXPECT_TRUE(fake::fails_with_303([&] { static_cast<void>(text_concat(text_lower(two), text_upper(fiftyFive))); }));
    EXPECT_TRUE(
        fake::fails_with_303([&] { [[maybe_unused]] Text joined = text_concat(text_concat(two, fiftyFour), "x"); }));
    EXPECT_TRUE(fake::fails_with_303(
        [&] { [[maybe_unused]] Text joined = text_concat(text_spaces(1), text_concat(fiftyFour, two)); }));
}

// A join, or a case mapping, stored in a text that its pieces lie in.
TEST(TextConcat, StoresPiecesOfTheReceivingTextRight) {
    Text line("ABCDE");
    line = text_concat(text_sub(line, 2, 3), line);
    EXPECT_EQ(as_string(line), "BCDABCDE");
    line = text_concat(line, text_sub(line, 1, 2));
    EXPECT_EQ(as_string(line), "BCDABCDEBC");
    line = text_concat(text_lower(line), line);
    EXPECT_EQ(as_string(line), "bcdabcdebcBCDABCDEBC");
    line = text_upper(text_sub(line, 3, 4));
    EXPECT_EQ(as_string(line), "DABC");
    line = text_concat(text_concat("x", text_trim(line)), text_lower(text_sub(line, 2, 2)));
    EXPECT_EQ(as_string(line), "xDABCab");

    BoundedText<8> name("ReadMe");
    name = text_concat(text_lower(name), text_spaces(8));
    EXPECT_EQ(as_string(name), "readme  ");
    name = text_concat(text_spaces(2), name);
    EXPECT_EQ(as_string(name), "  readme");
}

// Stored in a smaller text, a join keeps what fits; a small piece moved
// as a whole word leaves nothing behind its length.
TEST(TextConcat, IsCutAtTheCapacityOfTheText) {
    BoundedText<5> five = text_concat("ABC", "DEFG");
    EXPECT_EQ(as_string(five), "ABCDE");
    EXPECT_EQ(five.data()[5], '\0');
    five = text_concat(text_lower("XY"), text_concat(text_char(13), text_upper("abcdef")));
    EXPECT_EQ(as_string(five), "xy\rAB");
    BoundedText<3> three = text_lower("ABCDEF");
    EXPECT_EQ(as_string(three), "abc");
    BoundedText<1> one = text_concat("", text_spaces(50));
    EXPECT_EQ(as_string(one), " ");

    BoundedText<8> name("ABCDEFGH");
    name = "AB";
    BoundedText<3> ext("XYZ");
    ext = "C";
    Text record = text_concat(text_concat(text_concat(name, "."), ext), text_char(10));
    EXPECT_EQ(as_string(record), "AB.C\n");
    EXPECT_EQ(record.data()[5], '\0');
    record = text_concat(text_lower(name), text_lower(ext));
    EXPECT_EQ(as_string(record), "abc");
}

// The results that are stored only when assigned can't outlive their
// expression: they can't be copied or moved, and a named one can't be
// stored or joined.
template <class J>
concept Joinable = requires(J&& join) {
    text_concat(static_cast<J&&>(join), "x");
};

using Join = decltype(text_concat(std::declval<TextRef>(), "x"));
using Lowered = decltype(text_lower(std::declval<TextRef>()));
static_assert(!std::is_copy_constructible_v<Join> && !std::is_move_constructible_v<Join>);
static_assert(!std::is_copy_constructible_v<Lowered> && !std::is_move_constructible_v<Lowered>);
// Made in the expression (a prvalue), a result can be stored and joined;
// named, it can't be stored, moved (std::move, the declval here) or not,
// nor joined; a named one cast with std::move can be joined, as a
// forwarding reference takes it like an unnamed one.
static_assert(requires(Text & text, TextRef r) { text = text_concat(r, "x"); });
static_assert(requires(TextRef r) { Text(text_lower(r)); });
static_assert(requires(TextRef r) { text_concat(text_upper(text_concat(r, "x")), text_lower(r)); });
static_assert(!std::is_assignable_v<Text&, Join> && !std::is_assignable_v<Text&, Join&>);
static_assert(!std::is_constructible_v<Text, Lowered> && !std::is_constructible_v<Text, Lowered&>);
static_assert(!Joinable<Join&> && !Joinable<const Join&> && !Joinable<Lowered&>);
// Nor is a result a TextRef: it is stored first.
static_assert(!std::is_convertible_v<Join, TextRef> && !std::is_convertible_v<Lowered, TextRef>);

// A mapping of a mapping is the two mappings, nested, whatever their
// directions.
using Upper = decltype(text_upper(std::declval<TextRef>()));
using UpperOfUpper = decltype(text_upper(text_upper(std::declval<TextRef>())));
static_assert(std::is_same_v<UpperOfUpper, decltype(text_upper(std::declval<Upper>()))>);
static_assert(!std::is_same_v<UpperOfUpper, Upper>);
static_assert(!std::is_same_v<decltype(text_lower(text_lower(std::declval<TextRef>()))), Lowered>);

}  // namespace
