// Storing results into texts that were made by value (on the stack, from
// a TextRef, another text or a result), whose bytes past the zero byte
// were never written by the test. Run under valgrind (make memcheck), a
// store that reads such a byte is an error even where the result is right.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "text/text_ops.hpp"
#include "text_helpers.hpp"

namespace {

std::string lowered(std::string s) {
    for (char& c : s) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
    }
    return s;
}

std::string uppered(std::string s) {
    for (char& c : s) {
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
    }
    return s;
}

// The smallest case: a name made from a TextRef, lowered into a join.
TEST(TextStore, LowersANameMadeFromATextRef) {
    const TextRef readme = "README";
    const BoundedText<8> name(readme);
    const Text out = text_concat(text_lower(name), ".TXT");
    EXPECT_EQ(as_string(out), "readme.TXT");
}

// The stores of a text of capacity N: whole, lowered and upper-cased, into
// a join and into a text of its own capacity.
template <std::uint8_t N>
void stores_right(const BoundedText<N>& text, const std::string& kept, const char* made) {
    ASSERT_EQ(as_string(text), kept) << made << ", capacity " << int{N};
    const Text plain = text_concat(text, ".TXT");
    EXPECT_EQ(as_string(plain), kept + ".TXT") << made << ", capacity " << int{N};
    const Text lower = text_concat(text_lower(text), ".TXT");
    EXPECT_EQ(as_string(lower), lowered(kept) + ".TXT") << made << ", capacity " << int{N};
    BoundedText<N> upper = text_upper(text);
    EXPECT_EQ(as_string(upper), uppered(kept)) << made << ", capacity " << int{N};
    upper = text_concat(text_upper(text), text_lower(text));
    EXPECT_EQ(as_string(upper), (uppered(kept) + lowered(kept)).substr(0, N)) << made << ", capacity " << int{N};
}

// Texts of capacity N made in each way a text can be made by value.
template <std::uint8_t N>
void stores_texts_made_by_value(const std::string& value) {
    const std::string kept = value.substr(0, N);
    const BoundedText<N> fromRef(as_text(value));
    stores_right(fromRef, kept, "from a TextRef");
    const BoundedText<N> fromText{Text(as_text(value))};
    stores_right(fromText, kept, "from a Text");
    const BoundedText<N> copied(fromRef);  // NOLINT(performance-unnecessary-copy-initialization): the copy is tested
    stores_right(copied, kept, "copied");
    const BoundedText<N> fromResult = text_concat(as_text(value), "");
    stores_right(fromResult, kept, "from a result");
}

template <std::uint8_t... N>
void stores_texts_made_by_value(std::integer_sequence<std::uint8_t, N...> /*capacities*/, const std::string& value) {
    (stores_texts_made_by_value<N>(value), ...);
}

TEST(TextStore, ReadsOnlyWrittenBytesOfTextsMadeByValue) {
    for (const std::string value : {"", "R", "Rd", "ReA", "READ", "README", "ReadMe.1", "LongerThanEight"}) {
        stores_texts_made_by_value(std::integer_sequence<std::uint8_t, 1, 2, 3, 4, 5, 7, 8, 9, 16, 50, 64, 65, 255>{},
                                   value);
    }
}

// A constant character array that is not a literal ends before its first
// zero byte, in a join as in a TextRef; a literal is taken whole.
TEST(TextStore, TakesAConstantArrayUpToItsFirstZero) {
    static const char padded[8] = "ab";
    static constexpr char inner[6] = {'c', 'd', '\0', 'e', 'f', '\0'};
    constexpr TextRef innerRef = inner;
    EXPECT_EQ(as_string(innerRef), "cd");
    Text joined = text_concat(padded, "x");
    EXPECT_EQ(as_string(joined), "abx");
    joined = text_concat(text_upper(padded), inner);
    EXPECT_EQ(as_string(joined), "ABcd");
    const BoundedText<4> four = text_concat(inner, padded);
    EXPECT_EQ(as_string(four), "cdab");
    EXPECT_EQ(text_find(inner, "abcd"), 3);
}

}  // namespace
