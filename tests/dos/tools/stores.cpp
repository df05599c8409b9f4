// STORES.COM, a helper of the DOS tests: the stores of the record's fields
// as FOLIAN.COM compiles them (a piece of the line into a field of up to 8
// as one word, a field lowered and filled with blanks as one word, the
// description field's pieces copied exactly over blanks set first),
// against plain byte loops, inside DOS. Apart from TEXTS.COM, as the two
// would not fit one .COM image.
//
//   STORES       runs every case; each that differs from the plain loop
//                is a line on standard output, then a last line says what
//                was run. ERRORLEVEL 0 when none differs, 1 otherwise.
//
// The fields are filled with blanks as FOLIAN.COM fills them, by a count
// known when compiling (a Width). Pieces of a line of several lengths,
// whose bytes behind the length are those of a longer value before, from
// every place and of several counts.
#include <cstdint>
#include <initializer_list>

#include "differences.hpp"
#include "machine.hpp"
#include "text/text_ops.hpp"

namespace {

// ---- Stores of the record's fields ---------------------------------------

constinit BoundedText<textLimit> storeLine;
constinit BoundedText<4> storeTag;
constinit BoundedText<8> storeName;
constinit BoundedText<3> storeExt;
constinit BoundedText<50> storeDesc;
constinit unsigned stores = 0;

// The plain rules, on bytes: a piece (start from 1, count read unsigned),
// the letters lowered, the blanks trimmed, blanks added; each cut at most.
struct Plain {
    char bytes[2 * textLimit];
    unsigned length;

    [[gnu::noinline]] void sub(const char* from, unsigned n, unsigned start, unsigned count) noexcept {
        length = 0;
        for (unsigned i = start - 1; start >= 1 && i < n && length < count; ++i) {
            bytes[length++] = from[i];
        }
    }
    [[gnu::noinline]] void lower() noexcept {
        for (unsigned i = 0; i < length; ++i) {
            bytes[i] = bytes[i] >= 'A' && bytes[i] <= 'Z' ? static_cast<char>(bytes[i] + 0x20) : bytes[i];
        }
    }
    [[gnu::noinline]] void trim() noexcept {
        while (length > 0 && bytes[length - 1] == ' ') {
            --length;
        }
        unsigned first = 0;
        while (first < length && (bytes[first] == ' ' || bytes[first] == '\t')) {
            ++first;
        }
        for (unsigned i = first; i < length; ++i) {
            bytes[i - first] = bytes[i];
        }
        length -= first;
    }
    [[gnu::noinline]] void blanks(unsigned n) noexcept {
        for (unsigned i = 0; i < n; ++i) {
            bytes[length++] = ' ';
        }
    }
    [[gnu::noinline]] void cut(unsigned most) noexcept { length = length < most ? length : most; }
};

// The text stored into a field of capacity most against the plain bytes,
// cut there; the numbers say which case.
[[gnu::noinline]] void check_store(const char* what, TextRef got, unsigned most, const Plain& want, unsigned n,
                                   unsigned start, unsigned count) noexcept {
    const unsigned length = want.length < most ? want.length : most;
    bool same = got.length == length && got.chars[got.length] == '\0';
    for (unsigned i = 0; same && i < length; ++i) {
        same = got.chars[i] == want.bytes[i];
    }
    ++stores;
    if (!same) {
        differ(what, {n, start, count, unsigned{got.length}, length});
    }
}

// Each store of the fields from a piece of the line (its n bytes are
// those of longest): called, so that the many folded stores are made once.
[[gnu::noinline]] void check_store_case(const char* longest, unsigned n, unsigned start, unsigned count) noexcept {
    const auto at = static_cast<Pos>(start);
    const auto many = static_cast<Count>(count);
    Plain piece{};
    piece.sub(longest, n, start, count);
    storeName = text_sub(storeLine, at, many);
    check_store("name piece (line, start, count; length, the loop's)", storeName, 8, piece, n, start, count);
    storeExt = text_sub(storeLine, at, many);
    check_store("extension piece", storeExt, 3, piece, n, start, count);
    // The field as stored, lowered and filled with blanks to its width.
    const auto lowered_and_filled = [&piece](std::uint8_t width) {
        Plain field = piece;
        field.cut(width);
        field.lower();
        field.blanks(width);
        return field;
    };
    storeName = text_concat(text_lower(storeName), text_spaces(Width<8>{}));
    check_store("name lowered and filled", storeName, 8, lowered_and_filled(8), n, start, count);
    storeExt = text_concat(text_lower(storeExt), text_spaces(Width<3>{}));
    check_store("extension lowered and filled", storeExt, 3, lowered_and_filled(3), n, start, count);
    Plain desc{};
    desc.sub(longest, n, start, count < 50 ? count : 50);
    desc.trim();
    Plain field{};
    field.sub("NEW ", 4, 1, 4);
    for (unsigned i = 0; i < desc.length; ++i) {
        field.bytes[field.length++] = desc.bytes[i];
    }
    field.blanks(50);
    if (count >= 50) {
        // As convert_line takes it: the window's width known when compiling.
        storeDesc = text_concat(text_concat(storeTag, text_trim(text_sub(storeLine, at, Width<50>{}))),
                                text_spaces(Width<50>{}));
    } else {
        storeDesc = text_concat(text_concat(storeTag, text_trim(text_sub(storeLine, at, static_cast<Count>(count)))),
                                text_spaces(Width<50>{}));
    }
    check_store("description field", storeDesc, 50, field, n, start, count);
}

void check_stores() noexcept {
    constexpr char odd[] = "aZ@[`{ .Bc\t yY  ";
    char longest[textLimit];
    for (unsigned i = 0; i < textLimit; ++i) {
        longest[i] = odd[i % (sizeof odd - 1)];
    }
    storeTag = "NEW ";
    storeLine = TextRef(longest, textLimit);
    for (const unsigned n : {unsigned{textLimit}, 60U, 9U, 8U, 7U, 1U, 0U}) {
        // Shorter, with the bytes behind it as they were.
        storeLine = text_sub(storeLine, 1, static_cast<Count>(n));
        for (unsigned start = 0; start <= n + 1; ++start) {
            for (const unsigned count : {0U, 1U, 3U, 4U, 7U, 8U, 9U, 50U, 65535U}) {
                check_store_case(longest, n, start, count);
            }
        }
    }
}

}  // namespace

// No join here reaches 255 characters: one that did would be a difference.
void text_detail::too_long() {
    differ("a join of 255 characters", {});
    dos::exit(differs);
}

extern "C" [[noreturn, gnu::used]] void dos_main() {
    check_stores();
    put("STORES: ");
    put_number(stores);
    put(" stores, ");
    put_number(differences);
    put(" differing");
    end_line();
    dos::exit(differences == 0 ? 0 : differs);
}
