// STORES.COM, a helper of the DOS tests: the stores of the record's fields
// as FOLIAN.COM compiles them (a piece of the line into a field of up to 8
// as one word, a field lowered and filled with blanks as one word, the
// description field's pieces copied exactly over blanks set first),
// against plain byte loops and the model of the record's fields
// (record_model.hpp), inside DOS: at the record's widths, so that they
// follow its layout. Apart from TEXTS.COM, as the two would not fit one
// .COM image.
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

#include "../../conversion/record_model.hpp"
#include "differences.hpp"
#include "machine.hpp"
#include "text/text_ops.hpp"

namespace {

using R = ListingRecord;

// ---- Stores of the record's fields ---------------------------------------

// The fields at the record's widths, and a tag as long as optionTag holds.
constinit BoundedText<textLimit> storeLine;
constinit BoundedText<record_model::tagMost> storeTag;
constinit BoundedText<R::nameWidth> storeName;
constinit BoundedText<R::extWidth> storeExt;
constinit BoundedText<R::descWidth> storeDesc;
constinit char tag[record_model::tagMost] = {};
constinit unsigned stores = 0;

// Plain bytes: a piece of a line by the rules of text_sub (start from 1,
// count read unsigned), or a field as the model of the record makes it.
struct Plain {
    char bytes[2 * textLimit];
    unsigned length;

    [[gnu::noinline]] void sub(const char* from, unsigned n, unsigned start, unsigned count) noexcept {
        length = 0;
        for (unsigned i = start - 1; start >= 1 && i < n && length < count; ++i) {
            bytes[length++] = from[i];
        }
    }
    [[nodiscard]] record_model::Piece piece() const noexcept { return {bytes, length}; }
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
    check_store("name piece (line, start, count; length, the loop's)", storeName, R::nameWidth, piece, n, start, count);
    storeExt = text_sub(storeLine, at, many);
    check_store("extension piece", storeExt, R::extWidth, piece, n, start, count);
    // The fields as stored, lowered and filled with blanks to their widths.
    Plain field{};
    record_model::put_name(field.bytes, piece.piece());
    field.length = R::nameWidth;
    storeName = text_concat(text_lower(storeName), text_spaces(Width<R::nameWidth>{}));
    check_store("name lowered and filled", storeName, R::nameWidth, field, n, start, count);
    record_model::put_ext(field.bytes, piece.piece());
    field.length = R::extWidth;
    storeExt = text_concat(text_lower(storeExt), text_spaces(Width<R::extWidth>{}));
    check_store("extension lowered and filled", storeExt, R::extWidth, field, n, start, count);
    // The description field, of the tag and the piece as its window.
    record_model::put_description(field.bytes, {tag, record_model::tagMost}, piece.piece());
    field.length = R::descWidth;
    if (count >= R::descWidth) {
        // As convert_line takes it: the window's width known when compiling.
        storeDesc = text_concat(text_concat(storeTag, text_trim(text_sub(storeLine, at, Width<R::descWidth>{}))),
                                text_spaces(Width<R::descWidth>{}));
    } else {
        storeDesc = text_concat(text_concat(storeTag, text_trim(text_sub(storeLine, at, static_cast<Count>(count)))),
                                text_spaces(Width<R::descWidth>{}));
    }
    check_store("description field", storeDesc, R::descWidth, field, n, start, count);
}

void check_stores() noexcept {
    constexpr char odd[] = "aZ@[`{ .Bc\t yY  ";
    char longest[textLimit];
    for (unsigned i = 0; i < textLimit; ++i) {
        longest[i] = odd[i % (sizeof odd - 1)];
    }
    // Letters, and the blank that ends a tag.
    for (unsigned i = 0; i + 1 < record_model::tagMost; ++i) {
        tag[i] = static_cast<char>('N' + i);
    }
    tag[record_model::tagMost - 1] = ' ';
    storeTag = TextRef(tag, record_model::tagMost);
    storeLine = TextRef(longest, textLimit);
    // Lines longer than the description's window, and around the widest
    // field that is stored as one word; counts around each field's width.
    for (const unsigned n : {unsigned{textLimit}, R::descWidth + 10U, R::nameWidth + 1U, unsigned{R::nameWidth},
                             R::nameWidth - 1U, 1U, 0U}) {
        // Shorter, with the bytes behind it as they were.
        storeLine = text_sub(storeLine, 1, static_cast<Count>(n));
        for (unsigned start = 0; start <= n + 1; ++start) {
            for (const unsigned count : {0U, 1U, unsigned{R::extWidth}, R::extWidth + 1U, R::nameWidth - 1U,
                                         unsigned{R::nameWidth}, R::nameWidth + 1U, unsigned{R::descWidth}, 65535U}) {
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
