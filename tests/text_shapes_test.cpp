// Results stored through the shapes that are easy to get wrong, at small
// capacities and at 255, against a plain model of the operations: a text
// that stores pieces of itself (at a shifted place, or standing where they
// are stored), case mappings of joins and of short texts, and the 303 of a
// join that is passed on instead of stored.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "fake_platform.hpp"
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
    trimOfJoin,              // l = text_trim(text_concat("  ", l))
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
        case SelfStore::trimOfJoin:
            t = text_trim(text_concat("  ", t));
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
        case SelfStore::trimOfJoin:
            return text_model::trim("  " + t);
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
                                         SelfStoreCase{SelfStore::trimOfJoin, "trimOfJoin"},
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
    EXPECT_EQ(as_string(text_lower(text_concat("AB", "CD"))), "abcd");
    EXPECT_EQ(as_string(text_upper(text_concat(text_lower("XY"), "z"))), "XYZ");
    for (const std::string value : {"z", "Z", "a", "A", "@", "[", "`", "{", "zZ", "Za", "yz{", "YZ[", "@AZ[", "`az{",
                                    "AbC", "xYz.TxT", "\xC1\xE1zZ", "The last letter: Z, z."}) {
        maps(std::integer_sequence<std::uint8_t, 1, 2, 3, 4, 5, 8, 9, 255>{}, value);
    }
}

// A join of 255 characters or more is a run failure wherever it goes: here
// passed on to the operations that take a TextRef.
TEST(TextConcatPassedOn, FailsAtTheLimitInEveryOperation) {
    const std::string a(200, 'a');
    const std::string b(55, 'b');
    EXPECT_TRUE(fake::fails_with_303([&] { static_cast<void>(text_find("x", text_concat(as_text(a), as_text(b)))); }));
    EXPECT_TRUE(fake::fails_with_303([&] { static_cast<void>(text_find(text_concat(as_text(a), as_text(b)), "x")); }));
    EXPECT_TRUE(fake::fails_with_303([&] { static_cast<void>(text_sub(text_concat(as_text(a), as_text(b)), 1, 2)); }));
    EXPECT_TRUE(fake::fails_with_303([&] { static_cast<void>(text_trim(text_concat(as_text(b), as_text(a)))); }));
    EXPECT_TRUE(fake::fails_with_303(
        [&] { static_cast<void>(text_find("b", text_lower(text_concat(as_text(a), as_text(b))))); }));
    // Below the limit the same calls give their results.
    EXPECT_EQ(text_find("b", text_concat(as_text(a), text_sub(as_text(b), 1, 54))), 201);
    EXPECT_EQ(as_string(text_sub(text_concat(as_text(a), text_sub(as_text(b), 1, 54)), 200, 2)), "ab");
}

}  // namespace
