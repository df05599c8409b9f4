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

namespace {

// The operations on std::string, as the rules state them.
std::string model_sub(const std::string& s, int start, int count) {
    const int k = count < 0 ? 65536 + count : count;
    if (start < 1 || start > static_cast<int>(s.size())) {
        return "";
    }
    return s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(k));
}

std::string model_mapped(std::string s, char from, char to) {
    for (char& c : s) {
        c = c >= from && c <= to ? static_cast<char>(c ^ 0x20) : c;
    }
    return s;
}

std::string model_lower(const std::string& s) { return model_mapped(s, 'A', 'Z'); }
std::string model_upper(const std::string& s) { return model_mapped(s, 'a', 'z'); }

std::string model_trim(const std::string& s) {
    const std::size_t end = s.find_last_not_of(' ');
    const std::string right = end == std::string::npos ? "" : s.substr(0, end + 1);
    const std::size_t first = right.find_first_not_of(" \t");
    return first == std::string::npos ? "" : right.substr(first);
}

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
            return "XY" + model_sub(t, 1, 3);
        case SelfStore::upperOfShiftedPart:
            return model_upper(model_sub(t, 3, 9));
        case SelfStore::shiftedPart:
            return model_sub(t, 3, 18);
        case SelfStore::leadingPartInPlace:
            return model_sub(t, 1, 2) + "!?";
        case SelfStore::lowerLeadingThenPart:
            return model_lower(model_sub(t, 1, 4)) + model_sub(t, 2, 3);
        case SelfStore::partThenWhole:
            return model_sub(t, 2, 3) + t;
        case SelfStore::wholeThenPart:
            return t + model_sub(t, 1, 2);
        case SelfStore::lowerOfJoinWithPart:
            return model_lower(t + model_sub(t, 2, 2));
        case SelfStore::trimOfJoin:
            return model_trim("  " + t);
        case SelfStore::upperThenLower:
            return model_upper(t) + model_lower(t);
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
    EXPECT_EQ(as_string(out), model_lower(kept)) << "capacity " << int{N} << ", [" << kept << ']';
    out = text_upper(source);
    EXPECT_EQ(as_string(out), model_upper(kept)) << "capacity " << int{N} << ", [" << kept << ']';
    out = text_upper(text_lower(source));
    EXPECT_EQ(as_string(out), model_upper(kept)) << "capacity " << int{N} << ", [" << kept << ']';
    out = text_lower(text_upper(text_lower(source)));
    EXPECT_EQ(as_string(out), model_lower(kept)) << "capacity " << int{N} << ", [" << kept << ']';
    for (int k = 0; k <= static_cast<int>(value.size()); ++k) {
        const std::string head = model_sub(value, 1, k);
        const std::string tail = model_sub(value, k + 1, -1);
        out = text_lower(text_concat(text_sub(as_text(value), 1, static_cast<Count>(k)),
                                     text_sub(as_text(value), static_cast<Pos>(k + 1), static_cast<Count>(-1))));
        EXPECT_EQ(as_string(out), model_lower(head + tail).substr(0, N)) << "capacity " << int{N} << ", at " << k;
        out = text_upper(text_concat(text_lower(source), text_sub(as_text(value), 1, static_cast<Count>(k))));
        EXPECT_EQ(as_string(out), model_upper(kept + head).substr(0, N)) << "capacity " << int{N} << ", at " << k;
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
    const auto fails = [](auto use) {
        fake::reset();
        try {
            use();
            return false;
        } catch (const fake::Exit& exit) {
            return exit.status == 2 && fake::world.out == "\r\nRun-time error #000303\r\n\r\n";
        }
    };
    EXPECT_TRUE(fails([&] { static_cast<void>(text_find("x", text_concat(as_text(a), as_text(b)))); }));
    EXPECT_TRUE(fails([&] { static_cast<void>(text_find(text_concat(as_text(a), as_text(b)), "x")); }));
    EXPECT_TRUE(fails([&] { static_cast<void>(text_sub(text_concat(as_text(a), as_text(b)), 1, 2)); }));
    EXPECT_TRUE(fails([&] { static_cast<void>(text_trim(text_concat(as_text(b), as_text(a)))); }));
    EXPECT_TRUE(fails([&] { static_cast<void>(text_find("b", text_lower(text_concat(as_text(a), as_text(b))))); }));
    // Below the limit the same calls give their results.
    EXPECT_EQ(text_find("b", text_concat(as_text(a), text_sub(as_text(b), 1, 54))), 201);
    EXPECT_EQ(as_string(text_sub(text_concat(as_text(a), text_sub(as_text(b), 1, 54)), 200, 2)), "ab");
}

}  // namespace
