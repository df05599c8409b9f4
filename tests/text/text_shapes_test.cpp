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

// The names of a typed suite's shapes, as each states its own.
struct ShapeNames {
    template <class Shape>
    static std::string GetName(int /*index*/) {
        return Shape::name;
    }
};

// A store of a text into itself, through pieces of itself: each shape
// once, the store and its model.
struct LiteralThenLeadingPart {
    static constexpr const char* name = "literalThenLeadingPart";
    static void store(auto& t) { t = text_concat("XY", text_sub(t, 1, 3)); }
    static std::string model(const std::string& t) { return "XY" + text_model::sub(t, 1, 3); }
};
struct UpperOfShiftedPart {
    static constexpr const char* name = "upperOfShiftedPart";
    static void store(auto& t) { t = text_upper(text_sub(t, 3, 9)); }
    static std::string model(const std::string& t) { return text_model::upper(text_model::sub(t, 3, 9)); }
};
struct ShiftedPart {
    static constexpr const char* name = "shiftedPart";
    static void store(auto& t) { t = text_sub(t, 3, 18); }
    static std::string model(const std::string& t) { return text_model::sub(t, 3, 18); }
};
struct LeadingPartInPlace {
    static constexpr const char* name = "leadingPartInPlace";
    static void store(auto& t) { t = text_concat(text_sub(t, 1, 2), "!?"); }
    static std::string model(const std::string& t) { return text_model::sub(t, 1, 2) + "!?"; }
};
struct LowerLeadingThenPart {
    static constexpr const char* name = "lowerLeadingThenPart";
    static void store(auto& t) { t = text_concat(text_lower(text_sub(t, 1, 4)), text_sub(t, 2, 3)); }
    static std::string model(const std::string& t) {
        return text_model::lower(text_model::sub(t, 1, 4)) + text_model::sub(t, 2, 3);
    }
};
struct PartThenWhole {
    static constexpr const char* name = "partThenWhole";
    static void store(auto& t) { t = text_concat(text_sub(t, 2, 3), t); }
    static std::string model(const std::string& t) { return text_model::sub(t, 2, 3) + t; }
};
struct WholeThenPart {
    static constexpr const char* name = "wholeThenPart";
    static void store(auto& t) { t = text_concat(t, text_sub(t, 1, 2)); }
    static std::string model(const std::string& t) { return t + text_model::sub(t, 1, 2); }
};
struct LowerOfJoinWithPart {
    static constexpr const char* name = "lowerOfJoinWithPart";
    static void store(auto& t) { t = text_lower(text_concat(t, text_sub(t, 2, 2))); }
    static std::string model(const std::string& t) { return text_model::lower(t + text_model::sub(t, 2, 2)); }
};
struct UpperThenLower {
    static constexpr const char* name = "upperThenLower";
    static void store(auto& t) { t = text_concat(text_upper(t), text_lower(t)); }
    static std::string model(const std::string& t) { return text_model::upper(t) + text_model::lower(t); }
};
struct BlanksThenWhole {
    static constexpr const char* name = "blanksThenWhole";
    static void store(auto& t) { t = text_concat(text_spaces(2), t); }
    static std::string model(const std::string& t) { return "  " + t; }
};

template <class Shape>
class TextSelfStore : public testing::Test {};
using SelfStores =
    testing::Types<LiteralThenLeadingPart, UpperOfShiftedPart, ShiftedPart, LeadingPartInPlace, LowerLeadingThenPart,
                   PartThenWhole, WholeThenPart, LowerOfJoinWithPart, UpperThenLower, BlanksThenWhole>;
TYPED_TEST_SUITE(TextSelfStore, SelfStores, ShapeNames);

// A stored text, and whether a zero byte follows it.
struct Stored {
    std::string text;
    bool zeroBehind;
};

// The shape stored into a text of capacity N that holds value cut to it.
// One small function for each shape and capacity, the checks apart from
// them: checks compiled into each took g++ -O3 half as long again.
template <class Shape, std::uint8_t N>
[[gnu::noinline]] Stored stored_into_itself(const std::string& value) {
    BoundedText<N> t(as_text(value));
    Shape::store(t);
    return {as_string(t), t.data()[t.length()] == '\0'};
}

// Every shape from texts of several lengths, at each capacity: the text
// first holds the value cut to its capacity, then the stored result cut.
template <class Shape, std::uint8_t... N>
void stores_into_itself(std::integer_sequence<std::uint8_t, N...> /*capacities*/) {
    const std::uint8_t capacities[] = {N...};
    Stored (*const stores[])(const std::string&) = {&stored_into_itself<Shape, N>...};
    for (std::size_t at = 0; at < sizeof...(N); ++at) {
        const std::uint8_t n = capacities[at];
        for (const std::string value : {"", "a", "aB", "aBc", "aBcD", "aBcDeFgH", "  Hello, World of Texts\t! ",
                                        "xYz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"}) {
            const std::string before = value.substr(0, n);
            const Stored got = stores[at](value);
            EXPECT_EQ(got.text, Shape::model(before).substr(0, n))
                << "capacity " << int{n} << ", from [" << before << ']';
            EXPECT_TRUE(got.zeroBehind) << "capacity " << int{n} << ", from [" << before << ']';
        }
    }
}

TYPED_TEST(TextSelfStore, StoresPiecesOfItselfRightAtEveryCapacity) {
    stores_into_itself<TypeParam>(std::integer_sequence<std::uint8_t, 1, 2, 3, 4, 5, 7, 8, 9, 16, 50, 255>{});
}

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

// The texts such a store takes: t, the target; o, another text of its
// capacity; s, a small text; r, a borrowed text. As texts, and as the
// model's strings.
template <std::uint8_t N>
struct BlankTexts {
    BoundedText<N>& t;
    const BoundedText<N>& o;
    const BoundedText<3>& s;
    TextRef r;
};
struct BlankModel {
    const std::string& t;
    const std::string& o;
    const std::string& s;
    const std::string& r;
};

// Each shape once: the store, and its model's text before the blanks.
struct LowerOfItself {
    static constexpr const char* name = "lowerOfItself";
    static void store(auto& v, Count k) { v.t = text_concat(text_lower(v.t), text_spaces(k)); }
    static std::string first(const BlankModel& v) { return text_model::lower(v.t); }
};
struct Itself {
    static constexpr const char* name = "itself";
    static void store(auto& v, Count k) { v.t = text_concat(v.t, text_spaces(k)); }
    static std::string first(const BlankModel& v) { return v.t; }
};
struct UpperOfOther {
    static constexpr const char* name = "upperOfOther";
    static void store(auto& v, Count k) { v.t = text_concat(text_upper(v.o), text_spaces(k)); }
    static std::string first(const BlankModel& v) { return text_model::upper(v.o); }
};
struct Other {
    static constexpr const char* name = "other";
    static void store(auto& v, Count k) { v.t = text_concat(v.o, text_spaces(k)); }
    static std::string first(const BlankModel& v) { return v.o; }
};
struct LowerOfSmall {
    static constexpr const char* name = "lowerOfSmall";
    static void store(auto& v, Count k) { v.t = text_concat(text_lower(v.s), text_spaces(k)); }
    static std::string first(const BlankModel& v) { return text_model::lower(v.s); }
};
struct PartOfItself {
    static constexpr const char* name = "partOfItself";
    static void store(auto& v, Count k) { v.t = text_concat(text_sub(v.t, 2, 5), text_spaces(k)); }
    static std::string first(const BlankModel& v) { return text_model::sub(v.t, 2, 5); }
};
struct SmallThenTrimmed {
    static constexpr const char* name = "smallThenTrimmed";
    static void store(auto& v, Count k) {
        v.t = text_concat(text_concat(v.s, text_trim(text_sub(v.r, 2, 50))), text_spaces(k));
    }
    static std::string first(const BlankModel& v) { return v.s + text_model::trim(text_model::sub(v.r, 2, 50)); }
};
struct Literal {
    static constexpr const char* name = "literal";
    static void store(auto& v, Count k) { v.t = text_concat("aB", text_spaces(k)); }
    static std::string first(const BlankModel& /*v*/) { return "aB"; }
};
struct LowerOfJoin {
    static constexpr const char* name = "lowerOfJoin";
    static void store(auto& v, Count k) { v.t = text_concat(text_lower(text_concat(v.s, "xY")), text_spaces(k)); }
    static std::string first(const BlankModel& v) { return text_model::lower(v.s + "xY"); }
};
struct PartOfItselfJoined {
    static constexpr const char* name = "partOfItselfJoined";
    static void store(auto& v, Count k) { v.t = text_concat(text_concat(text_sub(v.t, 1, 2), v.o), text_spaces(k)); }
    static std::string first(const BlankModel& v) { return text_model::sub(v.t, 1, 2) + v.o; }
};

template <class Shape>
class TextBlankStore : public testing::Test {};
using BlankStores = testing::Types<LowerOfItself, Itself, UpperOfOther, Other, LowerOfSmall, PartOfItself,
                                   SmallThenTrimmed, Literal, LowerOfJoin, PartOfItselfJoined>;
TYPED_TEST_SUITE(TextBlankStore, BlankStores, ShapeNames);

// The shape stored into a text of capacity N that holds value cut to it,
// with other and small in texts of their own and k blanks.
template <class Shape, std::uint8_t N>
[[gnu::noinline]] Stored stored_with_blanks(const std::string& value, const std::string& other,
                                            const std::string& small, Count k) {
    BoundedText<N> t(as_text(value));
    const BoundedText<N> o(as_text(other));
    const BoundedText<3> s(as_text(small));
    BlankTexts<N> texts{t, o, s, as_text(value)};
    Shape::store(texts, k);
    return {as_string(t), t.data()[t.length()] == '\0'};
}

template <class Shape, std::uint8_t... N>
void stores_with_blanks(std::integer_sequence<std::uint8_t, N...> /*capacities*/) {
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
    const std::uint8_t capacities[] = {N...};
    Stored (*const stores[])(const std::string&, const std::string&, const std::string&,
                             Count) = {&stored_with_blanks<Shape, N>...};
    for (std::size_t at = 0; at < sizeof...(N); ++at) {
        const int n = capacities[at];
        for (const std::string& value : values) {
            for (const int count : {0, 1, 2, n - 1, n, n + 1, 100}) {
                // 100 at most, so that no join reaches 255 characters.
                const auto k = static_cast<Count>(count < 100 ? count : 100);
                const auto cut = static_cast<std::size_t>(n);
                const std::string before = value.substr(0, cut);
                const std::string other = text_model::upper(value).substr(value.size() / 3).substr(0, cut);
                const std::string small = value.substr(value.size() / 2).substr(0, 3);
                const Stored got = stores[at](value, other, small, k);
                const std::string where =
                    "capacity " + std::to_string(n) + ", from [" + before + "], " + std::to_string(k) + " blanks";
                EXPECT_EQ(got.text, (Shape::first({before, other, small, value}) + std::string(k, ' ')).substr(0, cut))
                    << where;
                EXPECT_TRUE(got.zeroBehind) << where;
            }
        }
    }
}

TYPED_TEST(TextBlankStore, StoresAPieceAndItsBlanksRightAtEveryCapacity) {
    stores_with_blanks<TypeParam>(
        std::integer_sequence<std::uint8_t, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 50, 64, 65, 255>{});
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
