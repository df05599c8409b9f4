// The text operations at their edges.
#include <gtest/gtest.h>

#include <string>

#include "fake_platform.hpp"
#include "text/text_ops.hpp"
#include "text_helpers.hpp"

namespace {

// The length is passed to std::string because the literal alone would stop at its embedded zero,
// and the bytes after it would never reach text_bytes.
TEST(BoundedText, TakesBytesUpToTheFirstZero) {
    const std::string bytes("AB\0CD", 5);
    EXPECT_EQ(as_string(text_bytes(bytes.data(), bytes.size())), "AB");
    // 300 bytes are cut to 255, not wrapped to 300 - 256 = 44. The temporary string lives to the
    // end of the full expression, so its bytes are still there when the length is read.
    EXPECT_EQ(text_bytes(std::string(300, 'x').data(), 300).length, 255);
}

TEST(BoundedText, AssignmentCutsToTheCapacityAndAddsNothing) {
    BoundedText<8> eight;
    eight = "ABCDEFGHIJ";
    EXPECT_EQ(as_string(eight), "ABCDEFGH");
    // Index 8 lies one past the capacity: a full text still keeps a zero byte behind its last
    // character.
    EXPECT_EQ(eight.data()[8], '\0');
    // A shorter value over a full one: the old F, G and H must not show again, so the zero byte
    // has to move down to index 5.
    eight = "ABCDE";
    EXPECT_EQ(as_string(eight), "ABCDE");
    EXPECT_EQ(eight.data()[5], '\0');
    eight = "";
    EXPECT_TRUE(eight.empty());

    // A text can hold 255 characters when stored whole, although a join of that length fails the
    // run (see FailsTheRunAtTwoHundredFiftyFiveCharacters).
    const std::string full(255, 'x');
    Text whole(as_text(full));
    EXPECT_EQ(as_string(whole), full);
    BoundedText<3> three(whole);  // across capacities, by construction too
    EXPECT_EQ(as_string(three), "xxx");
}

TEST(BoundedText, AppendStopsAtTheCapacity) {
    BoundedText<4> tag("AB");
    // Two of the four characters fit behind "AB". The rest is dropped silently, whereas a join
    // that gets too long ends the run.
    tag.append("CDEF");
    EXPECT_EQ(as_string(tag), "ABCD");
}

// The letters a case mapping changes, byte by byte.
std::string mapped_plainly(std::string text, char from, char to) {
    for (char& c : text) {
        if (c >= from && c <= to) {
            c = static_cast<char>(c ^ 0x20);
        }
    }
    return text;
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
                const std::string lower = mapped_plainly(before, 'A', 'Z');
                const std::string upper = mapped_plainly(before, 'a', 'z');
                const BoundedText<7> small(as_text(before));
                EXPECT_EQ(as_string(text_lower(small)), lower)
                    << "byte " << b << " at " << at << " beside " << int{neighbour};
                EXPECT_EQ(as_string(text_upper(small)), upper)
                    << "byte " << b << " at " << at << " beside " << int{neighbour};
                EXPECT_EQ(as_string(text_lower(as_text(before))), lower) << "byte " << b << " at " << at;
                EXPECT_EQ(as_string(text_upper(as_text(before))), upper) << "byte " << b << " at " << at;
            }
        }
    }
}

TEST(TextCase, MapsOnlyAsciiLetters) {
    EXPECT_EQ(as_string(text_upper("abc xyz")), "ABC XYZ");
    EXPECT_EQ(as_string(text_lower("A.TXT")), "a.txt");
    EXPECT_EQ(as_string(text_upper("")), "");
    EXPECT_EQ(as_string(text_lower("")), "");
    // The bytes directly before 'A', after 'Z', before 'a' and after 'z': a range check that is
    // off by one would change one of them.
    std::string others = "\x40\x5B\x60\x7B";
    // The counter is an int because a one-byte counter could never exceed 0xFF and the loop would
    // not end. The 128 bytes added here and the four above stay below the 255 a text can hold.
    for (int b = 0x80; b <= 0xFF; ++b) {
        others += static_cast<char>(b);
    }
    EXPECT_EQ(as_string(text_upper(as_text(others))), others);
    EXPECT_EQ(as_string(text_lower(as_text(others))), others);
}

// Positions count from 1, which leaves 0 free to mean not found. The needle comes first, in the
// argument order of text_find.
struct FindCase {
    const char* needle;
    const char* haystack;
    Pos expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FindCase. Without it a failing case would be listed as raw bytes.
void PrintTo(const FindCase& c, std::ostream* os) { *os << '[' << c.needle << "] in [" << c.haystack << ']'; }

class TextFind : public testing::TestWithParam<FindCase> {};

TEST_P(TextFind, GivesTheFirstWholeOccurrence) {
    const FindCase& c = GetParam();
    EXPECT_EQ(text_find(as_text(c.needle), as_text(c.haystack)), c.expected) << c.needle << " in " << c.haystack;
}

// "AAB" in "AAAB" checks that the search steps back after a partial match: the try at 1 fails on
// its third character, and the match starts at 2, inside the part already compared. An empty
// needle is not found anywhere, not even in an empty haystack, and case counts.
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

// A negative count means everything from start on, so "ABC" from 2 with -1 gives "BC". A start
// below 1 gives an empty text and doesn't use up part of the count: from 0 with 2 is "", not "A".
TEST_P(TextSub, TakesAtMostCountFromStart) {
    const SubCase& c = GetParam();
    EXPECT_EQ(as_string(text_sub(as_text(c.source), c.start, static_cast<Count>(c.count))), c.expected)
        << c.source << " from " << c.start << " count " << c.count;
}

// The extremes of the 16-bit range are here because start plus count could overflow there if it
// were computed in 16 bits.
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

// The two sides differ: a tab at the right end stays and also shields the blanks before it, so "a
// \t" is left unchanged. The expected result of text_trim equals trimming right and then left.
TEST_P(TextTrim, DropsBlanksRightAndBlanksAndTabsLeft) {
    const TrimCase& c = GetParam();
    EXPECT_EQ(as_string(text_trim_right(as_text(c.text))), c.right) << '[' << c.text << ']';
    EXPECT_EQ(as_string(text_trim_left(as_text(c.text))), c.left) << '[' << c.text << ']';
    EXPECT_EQ(as_string(text_trim(as_text(c.text))), c.both) << '[' << c.text << ']';
}

// Traced for "\t a\t ": the right trim drops the last blank and stops at the tab, the left trim
// drops the leading tab and blank, and both together leave "a\t".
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
    // Cut to 255, not reduced to the low eight bits, which would give 1000 - 3 * 256 = 232 blanks.
    EXPECT_EQ(as_string(text_spaces(1000)), std::string(255, ' '));  // all that a text can hold
}

// 321 is 256 + 65 and gives "A". 256 has low bits of zero and so gives an empty text, just as 0
// does.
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
    EXPECT_EQ(as_string(text_concat("AB", "CD")), "ABCD");
    EXPECT_EQ(as_string(text_concat("", "")), "");
    EXPECT_EQ(as_string(text_concat("", "X")), "X");
    // The pairs all add up to 254, the longest join allowed, with the limit reached from either
    // side and with an empty piece on either side.
    for (auto [first, second] : {std::pair{254, 0}, {253, 1}, {200, 54}, {0, 254}}) {
        const std::string a(static_cast<std::size_t>(first), 'a');
        const std::string b(static_cast<std::size_t>(second), 'b');
        EXPECT_EQ(as_string(text_concat(as_text(a), as_text(b))), a + b);
    }
}

// The result goes into a Text, which has room for 255 characters, so it is the join that refuses
// them and not the store. 255 + 0 fails too, although nothing is added.
TEST(TextConcat, FailsTheRunAtTwoHundredFiftyFiveCharacters) {
    for (auto [first, second] : {std::pair{254, 1}, {255, 0}, {200, 55}, {0, 255}}) {
        // The output is compared whole below, so a message left from the previous pair would make
        // this one fail.
        fake::reset();
        const std::string a(static_cast<std::size_t>(first), 'a');
        const std::string b(static_cast<std::size_t>(second), 'b');
        try {
            const Text joined = text_concat(as_text(a), as_text(b));
            ADD_FAILURE() << first << " + " << second << " characters were joined into " << int{joined.length()};
        } catch (const fake::Exit& exit) {
            EXPECT_EQ(exit.status, 2);
        }
        EXPECT_EQ(fake::world.out, "\r\nRun-time error #000303\r\n\r\n");
    }
}

}  // namespace
