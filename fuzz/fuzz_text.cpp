// Random contents stored through a handful of expression shapes, into texts
// of small and large capacities, against a plain model on std::string:
// the same characters, the zero byte behind them, and the run failure 303
// exactly where a join would reach 255 characters.
//
// Input: byte 0 the shape, byte 1 the capacity, bytes 2-5 a start and a
// count (16 bits each, little-endian), byte 6 where the rest splits into
// the contents a and b. Each content is taken as a text: it ends before its
// first zero byte and holds at most 255 characters.
#include <cstdint>
#include <cstring>
#include <string>

#include "check.hpp"
#include "platform/fake_platform.hpp"
#include "text/text_helpers.hpp"
#include "text/text_model.hpp"
#include "text/text_ops.hpp"

namespace {

// A join of the model that would reach 255 characters.
struct TooLong {};

namespace model {

// With no zero byte find gives npos, and the minimum then falls to 255.
std::string text(const std::string& bytes) { return bytes.substr(0, std::min<std::size_t>(bytes.find('\0'), 255)); }

// The longest join that passes is 254 characters: 200 and 54 are joined, 200 and 55 throw. A text
// of 255 throws even when the other one is empty.
std::string concat(const std::string& a, const std::string& b) {
    if (a.size() + b.size() >= 255) {
        throw TooLong{};
    }
    return a + b;
}

using text_model::lower;
using text_model::sub;
using text_model::trim;
using text_model::upper;

Pos find(const std::string& needle, const std::string& haystack) {
    return static_cast<Pos>(text_model::find(needle, haystack));
}

// A count of 1000 gives 255 blanks, which is already too long for any join.
std::string spaces(std::uint16_t n) { return std::string(std::min<std::uint16_t>(n, 255), ' '); }

// Only the low byte counts: 0x0141 gives "A", while 0x0100 gives the empty text, as a text can't
// hold a zero byte.
std::string character(std::uint16_t code) { return (code & 0xFF) == 0 ? "" : std::string(1, static_cast<char>(code)); }

}  // namespace model

// Cases 0 to 12 and the default in both switches. A new shape needs a case in apply and in
// apply_model, and a higher count here.
constexpr int shapes = 14;

struct Args {
    int shape;
    std::int16_t start;
    std::uint16_t count;
    std::string a;  // as bytes, before they are taken as a text
    std::string b;
};

// The shape applied to t, a text of capacity N; what it gives for
// text_find is kept in found.
template <std::uint8_t N>
void apply(const Args& x, BoundedText<N>& t, Pos& found) {
    const TextRef a = text_bytes(x.a.data(), x.a.size());
    const Text b(text_bytes(x.b.data(), x.b.size()));
    const BoundedText<8> small(b);
    switch (x.shape) {
        case 0:
            t = text_concat(a, b);
            break;
        case 1:
            t = text_concat(text_lower(t), text_upper(b));
            break;
        case 2:
            t = text_concat(text_sub(t, x.start, x.count), t);
            break;
        case 3:
            t = text_upper(text_sub(t, x.start, x.count));
            break;
        case 4:
            t = text_concat(text_sub(t, 1, x.count), a);
            break;
        case 5:
            t = text_lower(text_concat(text_trim(t), text_sub(b, x.start, x.count)));
            break;
        case 6:
            t = text_concat(text_concat(small, "."), text_lower(t));
            break;
        case 7:
            t = text_sub(t, x.start, x.count);
            break;
        case 8:
            t = text_concat(text_spaces(x.count), text_upper(text_concat(t, small)));
            break;
        case 9:
            t = text_concat(t, text_char(static_cast<Count>(x.start)));
            break;
        case 10:
            t = text_concat(text_lower(t), text_spaces(x.count % 64));
            break;
        case 11:
            t = text_concat(text_concat(small, text_trim(text_sub(b, x.start, x.count))), text_spaces(x.count % 64));
            break;
        case 12:
            t = text_sub(b, x.start, x.count);
            break;
        default:
            found = text_find(text_sub(b, x.start, x.count), Text(text_concat(t, a)));
            break;
    }
}

// Gives the result before it is cut to the capacity, because the length limit applies to the
// joined text and not to what t can hold: 200 and 100 characters fail even for a capacity of 1.
std::string apply_model(const Args& x, const std::string& t, Pos& found) {
    const std::string a = model::text(x.a);
    const std::string b = model::text(x.b);
    const std::string small = b.substr(0, 8);
    switch (x.shape) {
        case 0:
            return model::concat(a, b);
        case 1:
            return model::concat(model::lower(t), model::upper(b));
        case 2:
            return model::concat(model::sub(t, x.start, x.count), t);
        case 3:
            return model::upper(model::sub(t, x.start, x.count));
        case 4:
            return model::concat(model::sub(t, 1, x.count), a);
        case 5:
            return model::lower(model::concat(model::trim(t), model::sub(b, x.start, x.count)));
        case 6:
            return model::concat(model::concat(small, "."), model::lower(t));
        case 7:
            return model::sub(t, x.start, x.count);
        case 8:
            return model::concat(model::spaces(x.count), model::upper(model::concat(t, small)));
        case 9:
            return model::concat(t, model::character(static_cast<std::uint16_t>(x.start)));
        case 10:
            return model::concat(model::lower(t), model::spaces(x.count % 64));
        case 11:
            return model::concat(model::concat(small, model::trim(model::sub(b, x.start, x.count))),
                                 model::spaces(x.count % 64));
        case 12:
            return model::sub(b, x.start, x.count);
        default:
            found = model::find(model::sub(b, x.start, x.count), model::concat(t, a));
            return t;
    }
}

template <std::uint8_t N>
void check(const Args& x) {
    BoundedText<N> t(text_bytes(x.a.data(), x.a.size()));
    const std::string before = model::text(x.a).substr(0, N);
    FUZZ_CHECK(as_string(t) == before);

    Pos expectedFound = -1;
    bool tooLong = false;
    std::string expected;
    try {
        expected = apply_model(x, before, expectedFound).substr(0, N);
    } catch (const TooLong&) {
        tooLong = true;
    }

    fake::reset();
    Pos found = -1;
    try {
        apply(x, t, found);
    } catch (const fake::Exit& exit) {
        FUZZ_CHECK(tooLong);
        FUZZ_CHECK(exit.status == 2);
        FUZZ_CHECK(fake::world.out == output_report(failureConcatTooLong));
        return;
    }
    FUZZ_CHECK(!tooLong);
    FUZZ_CHECK(fake::world.out.empty());
    FUZZ_CHECK(as_string(t) == expected);
    FUZZ_CHECK(t.length() <= N);
    FUZZ_CHECK(t.data()[t.length()] == '\0');
    FUZZ_CHECK(found == expectedFound);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 7) {
        return 0;
    }
    Args x{};
    x.shape = data[0] % shapes;
    // The 16 bits are taken as signed, so bytes FF FF give a start of -1 and the shapes also meet
    // negative starts.
    x.start = static_cast<std::int16_t>(data[2] | (data[3] << 8));
    x.count = static_cast<std::uint16_t>(data[4] | (data[5] << 8));
    const std::size_t rest = size - 7;
    // Scales byte 6 to a place from 0 to rest. With 9 bytes left, 128 gives 128 * 10 / 256 = 5,
    // and 255 gives 9, which leaves b empty. The result can't pass rest, as the byte is below 256.
    const std::size_t split = rest == 0 ? 0 : data[6] * (rest + 1) / 256;
    x.a.assign(reinterpret_cast<const char*>(data) + 7, split);
    x.b.assign(reinterpret_cast<const char*>(data) + 7 + split, rest - split);
    // The capacity is a template argument, so each one tried needs its own case, and the modulus
    // must match their number.
    switch (data[1] % 11) {
        case 0:
            check<1>(x);
            break;
        case 1:
            check<2>(x);
            break;
        case 2:
            check<3>(x);
            break;
        case 3:
            check<4>(x);
            break;
        case 4:
            check<5>(x);
            break;
        case 5:
            check<8>(x);
            break;
        case 6:
            check<9>(x);
            break;
        case 7:
            check<50>(x);
            break;
        case 8:
            check<64>(x);
            break;
        case 9:
            check<66>(x);
            break;
        default:
            check<255>(x);
            break;
    }
    return 0;
}
