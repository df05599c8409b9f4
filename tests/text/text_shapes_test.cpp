// Results stored through the shapes that are easy to get wrong, at small
// capacities and at 255, against a plain model of the operations: a text
// that stores pieces of itself (at a shifted place, or standing where they
// are stored), and case mappings of joins and of short texts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../platform/fake_platform.hpp"
#include "text/text_ops.hpp"
#include "text_helpers.hpp"
#include "text_model.hpp"

namespace {

// A store of a text into itself, through pieces of itself.
enum class SelfStore {
    literalThenLeadingPart,  // l = text_concat("XY", text_sub(l, 1, 3))
    upperOfShiftedPart,      // l = text_upper(text_sub(l, 3, 9))
    shiftedPart,             // t = text_sub(t, 3, 18)
    leadingPartInPlace,      // t = text_concat(text_sub(t, 1, 2), "!?")
    lowerLeadingThenPart,    // t = text_concat(text_lower(text_sub(t, 1, 4)), text_sub(t, 2, 3))
    partThenWhole,           // l = text_concat(text_sub(l, 2, 3), l)
    wholeThenPart,           // l = text_concat(l, text_sub(l, 1, 2))
    lowerOfJoinWithPart,     // l = text_lower(text_concat(l, text_sub(l, 2, 2)))
    upperThenLower,          // l = text_concat(text_upper(l), text_lower(l))
    blanksThenWhole,         // l = text_concat(text_spaces(2), l)
};

template <std::uint8_t N>
void store_into_itself(SelfStore shape, BoundedText<N>& t) {
    switch (shape) {
        case SelfStore::literalThenLeadingPart:
            t = text_concat("XY", text_sub(t, 1, 3));
            break;
        case SelfStore::upperOfShiftedPart:
            t = text_upper(text_sub(t, 3, 9));
            break;
        case SelfStore::shiftedPart:
            t = text_sub(t, 3, 18);
            break;
        case SelfStore::leadingPartInPlace:
            t = text_concat(text_sub(t, 1, 2), "!?");
            break;
        case SelfStore::lowerLeadingThenPart:
            t = text_concat(text_lower(text_sub(t, 1, 4)), text_sub(t, 2, 3));
            break;
        case SelfStore::partThenWhole:
            t = text_concat(text_sub(t, 2, 3), t);
            break;
        case SelfStore::wholeThenPart:
            t = text_concat(t, text_sub(t, 1, 2));
            break;
        case SelfStore::lowerOfJoinWithPart:
            t = text_lower(text_concat(t, text_sub(t, 2, 2)));
            break;
        case SelfStore::upperThenLower:
            t = text_concat(text_upper(t), text_lower(t));
            break;
        case SelfStore::blanksThenWhole:
            t = text_concat(text_spaces(2), t);
            break;
    }
}

std::string model_store(SelfStore shape, const std::string& t) {
    switch (shape) {
        case SelfStore::literalThenLeadingPart:
            return "XY" + text_model::sub(t, 1, 3);
        case SelfStore::upperOfShiftedPart:
            return text_model::upper(text_model::sub(t, 3, 9));
        case SelfStore::shiftedPart:
            return text_model::sub(t, 3, 18);
        case SelfStore::leadingPartInPlace:
            return text_model::sub(t, 1, 2) + "!?";
        case SelfStore::lowerLeadingThenPart:
            return text_model::lower(text_model::sub(t, 1, 4)) + text_model::sub(t, 2, 3);
        case SelfStore::partThenWhole:
            return text_model::sub(t, 2, 3) + t;
        case SelfStore::wholeThenPart:
            return t + text_model::sub(t, 1, 2);
        case SelfStore::lowerOfJoinWithPart:
            return text_model::lower(t + text_model::sub(t, 2, 2));
        case SelfStore::upperThenLower:
            return text_model::upper(t) + text_model::lower(t);
        case SelfStore::blanksThenWhole:
            return "  " + t;
    }
    return {};
}

struct SelfStoreCase {
    SelfStore shape;
    const char* name;
};

void PrintTo(const SelfStoreCase& c, std::ostream* os) { *os << c.name; }

class TextSelfStore : public testing::TestWithParam<SelfStoreCase> {};

// Every shape from texts of several lengths, at each capacity: the text
// first holds the value cut to its capacity, then the stored result cut.
template <std::uint8_t... N>
void stores_into_itself(SelfStore shape, std::integer_sequence<std::uint8_t, N...> /*capacities*/) {
    const auto at = [shape](auto capacity) {
        constexpr std::uint8_t n = decltype(capacity)::value;
        for (const std::string value : {"", "a", "aB", "aBc", "aBcD", "aBcDeFgH", "  Hello, World of Texts\t! ",
                                        "xYz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"}) {
            BoundedText<n> t(as_text(value));
            const std::string before = value.substr(0, n);
            store_into_itself(shape, t);
            EXPECT_EQ(as_string(t), model_store(shape, before).substr(0, n))
                << "capacity " << int{n} << ", from [" << before << ']';
            EXPECT_EQ(t.data()[t.length()], '\0');
        }
    };
    (at(std::integral_constant<std::uint8_t, N>{}), ...);
}

TEST_P(TextSelfStore, StoresPiecesOfItselfRightAtEveryCapacity) {
    stores_into_itself(GetParam().shape, std::integer_sequence<std::uint8_t, 1, 2, 3, 4, 5, 7, 8, 9, 16, 50, 255>{});
}

INSTANTIATE_TEST_SUITE_P(Shapes, TextSelfStore,
                         testing::Values(SelfStoreCase{SelfStore::literalThenLeadingPart, "literalThenLeadingPart"},
                                         SelfStoreCase{SelfStore::upperOfShiftedPart, "upperOfShiftedPart"},
                                         SelfStoreCase{SelfStore::shiftedPart, "shiftedPart"},
                                         SelfStoreCase{SelfStore::leadingPartInPlace, "leadingPartInPlace"},
                                         SelfStoreCase{SelfStore::lowerLeadingThenPart, "lowerLeadingThenPart"},
                                         SelfStoreCase{SelfStore::partThenWhole, "partThenWhole"},
                                         SelfStoreCase{SelfStore::wholeThenPart, "wholeThenPart"},
                                         SelfStoreCase{SelfStore::lowerOfJoinWithPart, "lowerOfJoinWithPart"},
                                         SelfStoreCase{SelfStore::upperThenLower, "upperThenLower"},
                                         SelfStoreCase{SelfStore::blanksThenWhole, "blanksThenWhole"}));

// Case mapping of a join split at every place, of nested mappings, and of
// texts held in small texts: every text here, at every capacity.
template <std::uint8_t N>
void maps(const std::string& value) {
    const std::string kept = value.substr(0, N);
    const BoundedText<N> source(as_text(value));
    BoundedText<N> out = text_lower(source);
    EXPECT_EQ(as_string(out), text_model::lower(kept)) << "capacity " << int{N} << ", [" << kept << ']';
    out = text_upper(source);
    EXPECT_EQ(as_string(out), text_model::upper(kept)) << "capacity " << int{N} << ", [" << kept << ']';
    out = text_upper(text_lower(source));
    EXPECT_EQ(as_string(out), text_model::upper(kept)) << "capacity " << int{N} << ", [" << kept << ']';
    out = text_lower(text_upper(text_lower(source)));
    EXPECT_EQ(as_string(out), text_model::lower(kept)) << "capacity " << int{N} << ", [" << kept << ']';
    // A mapping of the same mapping is mapped twice, which gives what one
    // mapping gives (text_test.cpp checks that it is nested).
    out = text_lower(text_lower(source));
    EXPECT_EQ(as_string(out), text_model::lower(text_model::lower(kept)))
        << "capacity " << int{N} << ", [" << kept << ']';
    out = text_upper(text_upper(source));
    EXPECT_EQ(as_string(out), text_model::upper(text_model::upper(kept)))
        << "capacity " << int{N} << ", [" << kept << ']';
    for (int k = 0; k <= static_cast<int>(value.size()); ++k) {
        const std::string head = text_model::sub(value, 1, k);
        const std::string tail = text_model::sub(value, k + 1, -1);
        out = text_lower(text_concat(text_sub(as_text(value), 1, static_cast<Count>(k)),
                                     text_sub(as_text(value), static_cast<Pos>(k + 1), static_cast<Count>(-1))));
        EXPECT_EQ(as_string(out), text_model::lower(head + tail).substr(0, N)) << "capacity " << int{N} << ", at " << k;
        out = text_upper(text_concat(text_lower(source), text_sub(as_text(value), 1, static_cast<Count>(k))));
        EXPECT_EQ(as_string(out), text_model::upper(kept + head).substr(0, N)) << "capacity " << int{N} << ", at " << k;
    }
}

template <std::uint8_t... N>
void maps(std::integer_sequence<std::uint8_t, N...> /*capacities*/, const std::string& value) {
    (maps<N>(value), ...);
}

TEST(TextCaseOfShapes, MapsJoinsNestingsAndShortTexts) {
    EXPECT_EQ(as_string(Text(text_lower(text_concat("AB", "CD")))), "abcd");
    EXPECT_EQ(as_string(Text(text_upper(text_concat(text_lower("XY"), "z")))), "XYZ");
    for (const std::string value : {"z", "Z", "a", "A", "@", "[", "`", "{", "zZ", "Za", "yz{", "YZ[", "@AZ[", "`az{",
                                    "AbC", "xYz.TxT", "\xC1\xE1zZ", "The last letter: Z, z."}) {
        maps(std::integer_sequence<std::uint8_t, 1, 2, 3, 4, 5, 8, 9, 255>{}, value);
    }
}

// A piece followed by blanks, stored into a text of capacity N. Texts of up
// to 64 characters store it apart: a small text or a case mapping of one
// as one word with the blanks put behind it, any other piece that lies
// outside the target over blanks set first, one that lies in it the usual
// way. Each shape against the model, for every count of blanks up to past
// the capacity, from values of every length with the bytes that the case
// mapping treats apart at every place of its word.
enum class BlankStore {
    lowerOfItself,       // t = text_concat(text_lower(t), text_spaces(k))
    itself,              // t = text_concat(t, text_spaces(k))
    upperOfOther,        // t = text_concat(text_upper(o), text_spaces(k))
    other,               // t = text_concat(o, text_spaces(k))
    lowerOfSmall,        // t = text_concat(text_lower(s), text_spaces(k))
    partOfItself,        // t = text_concat(text_sub(t, 2, 5), text_spaces(k))
    smallThenTrimmed,    // t = text_concat(text_concat(s, text_trim(text_sub(r, 2, 50))), text_spaces(k))
    literal,             // t = text_concat("aB", text_spaces(k))
    lowerOfJoin,         // t = text_concat(text_lower(text_concat(s, "xY")), text_spaces(k))
    partOfItselfJoined,  // t = text_concat(text_concat(text_sub(t, 1, 2), o), text_spaces(k))
};
constexpr BlankStore blankStores[] = {BlankStore::lowerOfItself,    BlankStore::itself,
                                      BlankStore::upperOfOther,     BlankStore::other,
                                      BlankStore::lowerOfSmall,     BlankStore::partOfItself,
                                      BlankStore::smallThenTrimmed, BlankStore::literal,
                                      BlankStore::lowerOfJoin,      BlankStore::partOfItselfJoined};

template <std::uint8_t N>
void store_with_blanks(BlankStore shape, BoundedText<N>& t, const BoundedText<N>& o, const BoundedText<3>& s, TextRef r,
                       Count k) {
    switch (shape) {
        case BlankStore::lowerOfItself:
            t = text_concat(text_lower(t), text_spaces(k));
            break;
        case BlankStore::itself:
            t = text_concat(t, text_spaces(k));
            break;
        case BlankStore::upperOfOther:
            t = text_concat(text_upper(o), text_spaces(k));
            break;
        case BlankStore::other:
            t = text_concat(o, text_spaces(k));
            break;
        case BlankStore::lowerOfSmall:
            t = text_concat(text_lower(s), text_spaces(k));
            break;
        case BlankStore::partOfItself:
            t = text_concat(text_sub(t, 2, 5), text_spaces(k));
            break;
        case BlankStore::smallThenTrimmed:
            t = text_concat(text_concat(s, text_trim(text_sub(r, 2, 50))), text_spaces(k));
            break;
        case BlankStore::literal:
            t = text_concat("aB", text_spaces(k));
            break;
        case BlankStore::lowerOfJoin:
            t = text_concat(text_lower(text_concat(s, "xY")), text_spaces(k));
            break;
        case BlankStore::partOfItselfJoined:
            t = text_concat(text_concat(text_sub(t, 1, 2), o), text_spaces(k));
            break;
    }
}

std::string model_with_blanks(BlankStore shape, const std::string& t, const std::string& o, const std::string& s,
                              const std::string& r, Count k) {
    std::string first;
    switch (shape) {
        case BlankStore::lowerOfItself:
            first = text_model::lower(t);
            break;
        case BlankStore::itself:
            first = t;
            break;
        case BlankStore::upperOfOther:
            first = text_model::upper(o);
            break;
        case BlankStore::other:
            first = o;
            break;
        case BlankStore::lowerOfSmall:
            first = text_model::lower(s);
            break;
        case BlankStore::partOfItself:
            first = text_model::sub(t, 2, 5);
            break;
        case BlankStore::smallThenTrimmed:
            first = s + text_model::trim(text_model::sub(r, 2, 50));
            break;
        case BlankStore::literal:
            first = "aB";
            break;
        case BlankStore::lowerOfJoin:
            first = text_model::lower(s + "xY");
            break;
        case BlankStore::partOfItselfJoined:
            first = text_model::sub(t, 1, 2) + o;
            break;
    }
    return first + std::string(k, ' ');
}

template <std::uint8_t N>
[[gnu::noinline]] void stores_with_blanks(BlankStore shape) {
    // The bytes next to the letters' ends, and letters, in a run that is
    // started at every place of an eight-byte word.
    const std::string odd = "@aZ[`zA{ Bc\tyY";
    std::vector<std::string> values;
    for (std::size_t length = 0; length <= 12; ++length) {
        for (std::size_t first = 0; first < 8; ++first) {
            std::string value;
            for (std::size_t i = 0; i < length; ++i) {
                value += odd[(first + i) % odd.size()];
            }
            values.push_back(value);
        }
    }
    values.emplace_back(" \t Description with blanks around it, longer than most fields  ");
    for (const std::string& value : values) {
        for (const int count : {0, 1, 2, N - 1, int{N}, N + 1, 100}) {
            // 100 at most, so that no join reaches 255 characters.
            const auto k = static_cast<Count>(count < 100 ? count : 100);
            const std::string before = value.substr(0, N);
            const std::string other = text_model::upper(value).substr(value.size() / 3).substr(0, N);
            const std::string small = value.substr(value.size() / 2).substr(0, 3);
            BoundedText<N> t(as_text(value));
            const BoundedText<N> o(as_text(other));
            const BoundedText<3> s(as_text(small));
            store_with_blanks(shape, t, o, s, as_text(value), k);
            EXPECT_EQ(as_string(t), model_with_blanks(shape, before, other, small, value, k).substr(0, N))
                << "shape " << static_cast<int>(shape) << ", capacity " << int{N} << ", from [" << before << "], " << k
                << " blanks";
            EXPECT_EQ(t.data()[t.length()], '\0');
        }
    }
}

template <std::uint8_t... N>
void stores_with_blanks(std::integer_sequence<std::uint8_t, N...> /*capacities*/) {
    for (const BlankStore shape : blankStores) {
        (stores_with_blanks<N>(shape), ...);
    }
}

TEST(TextBlankStore, StoresAPieceAndItsBlanksRightAtEveryCapacity) {
    stores_with_blanks(std::integer_sequence<std::uint8_t, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 50, 64, 65, 255>{});
}

// Pieces of a text variable (text_sub of one, and its trims), which know
// the text they lie in: stored into a text of every small capacity, where
// one of up to 8 takes the piece as one word as far as the source's
// storage holds it; trimmed; joined; and a text's own piece stored back
// into it. The source holds bytes past its length from a longer value
// before, and the piece starts at every place, up to the storage's end.
// Out of line, as stores_with_blanks<N> is: inlined into one loop for
// every capacity, the checks make a function that took clang -O3 over a
// minute to compile (and the cross builds, which clang makes, twice).
template <std::uint8_t N, std::uint8_t M>
[[gnu::noinline]] void stores_pieces_of(const BoundedText<M>& source, const std::string& value, Pos start,
                                        Count count) {
    const std::string piece = text_model::sub(value, start, count);
    const std::string where = "capacity " + std::to_string(N) + " from a text of " + std::to_string(M) + " [" + value +
                              "] at " + std::to_string(start) + ", " + std::to_string(count);
    BoundedText<N> t;
    t = text_sub(source, start, count);
    EXPECT_EQ(as_string(t), piece.substr(0, N)) << where;
    EXPECT_EQ(t.data()[t.length()], '\0') << where;
    const BoundedText<N> made = text_sub(source, start, count);
    EXPECT_EQ(as_string(made), piece.substr(0, N)) << where;
    t = text_trim(text_sub(source, start, count));
    EXPECT_EQ(as_string(t), text_model::trim(piece).substr(0, N)) << where;
    t = text_trim_right(text_sub(source, start, count));
    EXPECT_EQ(as_string(t), piece.substr(0, piece.find_last_not_of(' ') + 1).substr(0, N)) << where;
    t = text_concat(text_trim_left(text_sub(source, start, count)), "|");
    EXPECT_EQ(as_string(t), (text_model::trim(piece + "|")).substr(0, N)) << where;
    BoundedText<N> self(as_text(value));
    const std::string kept = value.substr(0, N);
    self = text_sub(self, start, count);
    EXPECT_EQ(as_string(self), text_model::sub(kept, start, count)) << where << ", from itself";
    EXPECT_EQ(self.data()[self.length()], '\0') << where << ", from itself";
}

template <std::uint8_t M, std::uint8_t... N>
void stores_pieces_of(std::integer_sequence<std::uint8_t, N...> /*capacities*/) {
    const std::string odd = "  aZ.b\tC d@  ";
    std::string longest;
    for (std::size_t i = 0; i < M; ++i) {
        longest += odd[i % odd.size()];
    }
    BoundedText<M> source(as_text(longest));
    for (const std::size_t length : {std::size_t{M}, std::size_t{9}, std::size_t{8}, std::size_t{1}, std::size_t{0}}) {
        if (length > M) {
            continue;
        }
        const std::string value = longest.substr(0, length);
        source = text_sub(source, 1, static_cast<Count>(length));  // the bytes behind stay as they were
        for (int start = 0; start <= M + 1; ++start) {
            for (const int count : {0, 1, 3, 4, 7, 8, 9, 255, -1}) {
                (stores_pieces_of<N>(source, value, static_cast<Pos>(start), static_cast<Count>(count)), ...);
            }
        }
    }
}

TEST(TextSubOfAText, StoresPiecesRightAtEveryCapacityAndPlace) {
    constexpr auto capacities = std::integer_sequence<std::uint8_t, 1, 2, 3, 4, 5, 7, 8, 9, 16, 255>{};
    stores_pieces_of<3>(capacities);
    stores_pieces_of<8>(capacities);
    stores_pieces_of<9>(capacities);
    stores_pieces_of<50>(capacities);
    stores_pieces_of<255>(capacities);
}

}  // namespace
