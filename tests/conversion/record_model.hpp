// A line's listing record built byte by byte, as plainly as it can be put,
// from the record's layout (ListingRecord) and the capacities of the texts
// that feed it: the model that the conversion tests, the record fuzzer and
// STORES.COM compare the conversion with. It uses none of the text
// operations, nor the heap or the C library, so that the DOS tools can
// run it.
//
// The fields of a line: the separators are its first "." and its first
// blank. The name is what lies before the "." (with no ".", before the
// blank; with neither, the whole line); the extension what lies between
// the "." and the blank (with no blank behind the ".", the rest of the
// line). The description is the window of the characters that follow the
// blank (with no blank, the line's first ones), less its leading blanks
// and tabs and its trailing blanks, behind the tag. Name and extension
// have A-Z lowered; each field is cut to its width and filled with blanks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion.hpp"

namespace record_model {

using Layout = ListingRecord;

template <class Text>
struct CapacityOf;
template <std::uint8_t N>
struct CapacityOf<BoundedText<N>> {
    static constexpr std::size_t value = N;
};

// The most characters of a tag and of a line that reach a record: as many
// as optionTag and lineText hold.
inline constexpr std::size_t tagMost = CapacityOf<decltype(optionTag)>::value;
inline constexpr std::size_t lineMost = CapacityOf<decltype(lineText)>::value;

// The fields and their separators cover the record, in this order: name,
// ".", extension, blank, description field, CR, LF.
static_assert(Layout::extAt == Layout::nameWidth + 1, "the \".\" lies between name and extension");
static_assert(Layout::descAt == Layout::extAt + Layout::extWidth + 1, "a blank lies between extension and description");
static_assert(Layout::size == Layout::descAt + Layout::descWidth + 2, "CR LF end the record");

inline constexpr std::size_t none = ~std::size_t{0};

// Bytes, and how many.
struct Piece {
    const char* chars;
    std::size_t length;
};

struct Record {
    char bytes[Layout::size];
};

constexpr char lowered(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first c among the bytes; none when there is none.
constexpr std::size_t first_of(Piece piece, char c) noexcept {
    for (std::size_t i = 0; i < piece.length; ++i) {
        if (piece.chars[i] == c) {
            return i;
        }
    }
    return none;
}

// The bytes up to the first zero byte, and at most most of them: what a
// text takes of them.
constexpr Piece as_text(Piece piece, std::size_t most) noexcept {
    const std::size_t zero = first_of(piece, '\0');
    std::size_t length = zero == none ? piece.length : zero;
    length = length < most ? length : most;
    return {piece.chars, length};
}

// The bytes from..to of piece; to is cut to its end.
constexpr Piece part(Piece piece, std::size_t from, std::size_t to) noexcept {
    to = to < piece.length ? to : piece.length;
    from = from < to ? from : to;
    return {piece.chars + from, to - from};
}

// Less leading blanks and tabs, and trailing blanks.
constexpr Piece trimmed(Piece piece) noexcept {
    std::size_t from = 0;
    std::size_t to = piece.length;
    while (to > 0 && piece.chars[to - 1] == ' ') {
        --to;
    }
    while (from < to && (piece.chars[from] == ' ' || piece.chars[from] == '\t')) {
        ++from;
    }
    return part(piece, from, to);
}

// A field of width bytes at to: the first of the pieces' bytes, in turn,
// as far as they go (A-Z lowered when asked), then blanks.
constexpr void put_field(char* to, std::size_t width, bool lower, Piece first, Piece second = {"", 0}) noexcept {
    for (std::size_t i = 0; i < width; ++i) {
        const char c = i < first.length                   ? first.chars[i]
                       : i - first.length < second.length ? second.chars[i - first.length]
                                                          : ' ';
        to[i] = lower ? lowered(c) : c;
    }
}

// The name field and the extension field of a piece, each at the place
// of its own width.
constexpr void put_name(char* to, Piece name) noexcept { put_field(to, Layout::nameWidth, true, name); }
constexpr void put_ext(char* to, Piece ext) noexcept { put_field(to, Layout::extWidth, true, ext); }

// The description field: the tag, then the window trimmed.
constexpr void put_description(char* to, Piece tag, Piece window) noexcept {
    put_field(to, Layout::descWidth, false, as_text(tag, tagMost), trimmed(part(window, 0, Layout::descWidth)));
}

// The record of a line with a tag.
constexpr Record record_of(Piece whole, Piece tag) noexcept {
    const Piece line = as_text(whole, lineMost);
    const std::size_t dot = first_of(line, '.');
    const std::size_t blank = first_of(line, ' ');
    const std::size_t nameEnd = dot != none ? dot : blank != none ? blank : line.length;
    const std::size_t extEnd = dot != none && blank != none && blank > dot ? blank : line.length;
    Record record{};
    char* const at = record.bytes;
    put_name(at, part(line, 0, nameEnd));
    at[Layout::extAt - 1] = '.';
    put_ext(at + Layout::extAt, dot == none ? Piece{"", 0} : part(line, dot + 1, extEnd));
    at[Layout::descAt - 1] = ' ';
    put_description(at + Layout::descAt, tag, part(line, blank == none ? 0 : blank + 1, line.length));
    at[Layout::size - 2] = '\r';
    at[Layout::size - 1] = '\n';
    return record;
}

}  // namespace record_model
