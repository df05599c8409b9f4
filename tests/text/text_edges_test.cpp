// Stores at the edges that the program's own fields never reach: a piece
// longer than the small text it is stored into, alone, lowered or joined
// with blanks; a case mapping cut at the target's capacity; and results
// of 254 and 255 characters, stored and passed on. Each target lies
// between guard bytes, so that a store that writes past its zero byte is
// seen as well as one that keeps the wrong characters.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "text/text_ops.hpp"
#include "text_helpers.hpp"
#include "text_model.hpp"

namespace {

constexpr char guard = '#';

// A text of capacity N with guard bytes on both sides.
template <std::uint8_t N>
struct Guarded {
    char before[16];
    BoundedText<N> text;
    char after[16];

    Guarded() {
        for (char& c : before) {
            c = guard;
        }
        for (char& c : after) {
            c = guard;
        }
    }
    [[nodiscard]] bool guards_intact() const {
        for (const char c : before) {
            if (c != guard) {
                return false;
            }
        }
        for (const char c : after) {
            if (c != guard) {
                return false;
            }
        }
        return true;
    }
};

// Letters of both cases and bytes beside them, so that a mapping shows.
std::string sample(std::size_t length) {
    const std::string odd = "AbC@dE[fG`hI{jKl.MnO pQr";
    std::string s;
    for (std::size_t i = 0; i < length; ++i) {
        s += odd[i % odd.size()];
    }
    return s;
}

// A text of capacity M > N holding length characters, joined with k
// blanks (itself, lowered, upper-cased) and stored into a text of N: its
// first characters, then blanks, cut at N.
template <std::uint8_t N, std::uint8_t M>
[[gnu::noinline]] void stores_longer_with_blanks() {
    static_assert(M > N);
    for (const std::size_t length : {std::size_t{M}, std::size_t{N} + 1, std::size_t{N}, std::size_t{1}}) {
        const std::string value = sample(length);
        const BoundedText<M> source(as_text(value));
        for (const int count : {0, 1, int{N}, 100}) {
            const auto k = static_cast<Count>(count);
            if (length + k >= textLimit) {
                continue;  // the run failure 303
            }
            const std::string blanks(static_cast<std::size_t>(k), ' ');
            const std::string where = "capacity " + std::to_string(N) + " from a text of " + std::to_string(M) + " [" +
                                      value + "], " + std::to_string(k) + " blanks";
            Guarded<N> g;
            g.text = text_concat(source, text_spaces(k));
            EXPECT_EQ(as_string(g.text), (value + blanks).substr(0, N)) << where;
            EXPECT_EQ(g.text.data()[g.text.length()], '\0') << where;
            EXPECT_TRUE(g.guards_intact()) << where;
            g.text = text_concat(text_lower(source), text_spaces(k));
            EXPECT_EQ(as_string(g.text), (text_model::lower(value) + blanks).substr(0, N)) << where << ", lowered";
            EXPECT_TRUE(g.guards_intact()) << where << ", lowered";
            g.text = text_concat(text_upper(source), text_spaces(k));
            EXPECT_EQ(as_string(g.text), (text_model::upper(value) + blanks).substr(0, N)) << where << ", upper";
            EXPECT_TRUE(g.guards_intact()) << where << ", upper";
            // A literal longer than the text.
            g.text = text_concat("AbCdEfGhIjKlMnOpQ", text_spaces(k));
            EXPECT_EQ(as_string(g.text), ("AbCdEfGhIjKlMnOpQ" + blanks).substr(0, N)) << where << ", a literal";
            EXPECT_TRUE(g.guards_intact()) << where << ", a literal";
        }
    }
}

template <std::uint8_t N, std::uint8_t... M>
void stores_longer_with_blanks(std::integer_sequence<std::uint8_t, M...> /*sources*/) {
    (stores_longer_with_blanks<N, M>(), ...);
}

TEST(TextLongerPiece, JoinedWithBlanksIntoASmallTextKeepsItsFirstCharacters) {
    constexpr auto sources = std::integer_sequence<std::uint8_t, 9, 12, 16, 50, 255>{};
    stores_longer_with_blanks<1>(sources);
    stores_longer_with_blanks<2>(sources);
    stores_longer_with_blanks<3>(sources);
    stores_longer_with_blanks<4>(sources);
    stores_longer_with_blanks<5>(sources);
    stores_longer_with_blanks<7>(sources);
    stores_longer_with_blanks<8>(sources);
    stores_longer_with_blanks<8>(std::integer_sequence<std::uint8_t, 9>{});
}

// A case mapping of a text longer than the target, alone and behind a
// piece of two, so that it starts at a place the store does not know: cut
// at the capacity, the zero byte behind, nothing written past it.
template <std::uint8_t N, std::uint8_t M>
[[gnu::noinline]] void stores_mapping_cut() {
    const BoundedText<2> head(as_text("Xy"));
    for (const std::size_t length : {std::size_t{M}, std::size_t{N} + 1, std::size_t{N}, std::size_t{0}}) {
        if (length > M) {
            continue;
        }
        const std::string value = sample(length);
        const BoundedText<M> source(as_text(value));
        const std::string where =
            "capacity " + std::to_string(N) + " from a text of " + std::to_string(M) + " [" + value + "]";
        Guarded<N> g;
        g.text = text_lower(source);
        EXPECT_EQ(as_string(g.text), text_model::lower(value).substr(0, N)) << where;
        EXPECT_EQ(g.text.data()[g.text.length()], '\0') << where;
        EXPECT_TRUE(g.guards_intact()) << where;
        g.text = text_upper(text_sub(source, 1, 255));
        EXPECT_EQ(as_string(g.text), text_model::upper(value).substr(0, N)) << where << ", a piece";
        EXPECT_TRUE(g.guards_intact()) << where << ", a piece";
        if (2 + length >= textLimit) {
            continue;  // the run failure 303
        }
        g.text = text_concat(head, text_lower(source));
        EXPECT_EQ(as_string(g.text), ("Xy" + text_model::lower(value)).substr(0, N)) << where << ", behind 2";
        EXPECT_EQ(g.text.data()[g.text.length()], '\0') << where << ", behind 2";
        EXPECT_TRUE(g.guards_intact()) << where << ", behind 2";
        g.text = text_concat(head, text_upper(as_text(value)));
        EXPECT_EQ(as_string(g.text), ("Xy" + text_model::upper(value)).substr(0, N)) << where << ", a TextRef";
        EXPECT_TRUE(g.guards_intact()) << where << ", a TextRef";
    }
}

template <std::uint8_t M, std::uint8_t... N>
void stores_mapping_cut(std::integer_sequence<std::uint8_t, N...> /*capacities*/) {
    (stores_mapping_cut<N, M>(), ...);
}

// Targets at each bound of the stores, from the text code: the one word of
// a small text, the spelt-out moves, the longest text; sources beyond them.
constexpr std::uint8_t word = text_detail::wordMost;
constexpr std::uint8_t fixed = text_detail::fixedMost;

TEST(TextCaseMappingCut, EndsAtTheCapacityAndWritesNothingPastIt) {
    constexpr auto capacities = std::integer_sequence<std::uint8_t, 1, 2, 3, 4, 5, word - 1, word, word + 1, 16, 50,
                                                      fixed, fixed + 1, textLimit - 1>{};
    stores_mapping_cut<textLimit>(capacities);
    stores_mapping_cut<fixed + 2>(std::integer_sequence<std::uint8_t, 1, word, word + 1, 50, fixed, fixed + 1>{});
    stores_mapping_cut<word + 2>(std::integer_sequence<std::uint8_t, 1, 2, 3, 4, 5, word - 1, word, word + 1>{});
}

// The longest results: a join of 254 characters (one more is the run
// failure 303), and a case mapping of 255, each stored whole, to its last
// character.
TEST(TextLongestResults, AJoinOf254AndAMappingOf255AreKeptWhole) {
    const std::string front = sample(200);
    const std::string back = sample(53) + "Z";
    const Text a(as_text(front));
    const BoundedText<54> b(as_text(back));
    Text t;
    t = text_concat(a, b);
    EXPECT_EQ(as_string(t), front + back);
    EXPECT_EQ(text_find(TextRef{"Z", 1}, t), 254);
    EXPECT_EQ(as_string(text_sub(t, 250, 255)), (front + back).substr(249));

    const std::string whole = sample(254) + "z";
    const Text c(as_text(whole));
    t = text_upper(c);
    EXPECT_EQ(as_string(t), text_model::upper(whole));
    EXPECT_EQ(t.data()[255], '\0');
    EXPECT_EQ(as_string(text_sub(t, 255, 1)), "Z");
    t = text_lower(as_text(whole));
    EXPECT_EQ(as_string(text_sub(t, 250, 255)), text_model::lower(whole).substr(249));
    t = c;
    t = text_lower(t);  // in place
    EXPECT_EQ(as_string(t), text_model::lower(whole));
}

}  // namespace
