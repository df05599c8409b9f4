// The operations on texts. They read their arguments, never change them,
// and return a new text or a number. They are small and run for every
// line, so they are defined here, where the compiler can fold them into
// their callers.
//
// Operations that only pick characters of their source (text_sub and the
// trims) give a TextRef into it, or of a text variable a piece of it;
// text_spaces and text_char a constant piece; and text_concat, text_upper
// and text_lower a result that is made only when it is stored
// (text_pieces.hpp): nothing is copied until then. Such a result lives as
// long as its sources do: store it in a text in the same expression, or
// join or map it there.
#pragma once

#include <array>
#include <concepts>
#include <cstring>
#include <type_traits>

#include "text/bounded_text.hpp"
#include "text/characters.hpp"
#include "text/detail/bytes.hpp"
#include "text/text_pieces.hpp"

namespace text_detail {

// The blanks that text_spaces gives.
inline constexpr auto blankRun = [] {
    std::array<char, textLimit> run{};
    run.fill(characters::blank);
    return run;
}();

// Every character once, at the index of its own code.
inline constexpr auto everyChar = [] {
    std::array<char, 256> all{};
    for (int b = 0; b < 256; ++b) {
        all[static_cast<std::size_t>(b)] = static_cast<char>(b);
    }
    return all;
}();

// The n characters of source from offset first on.
constexpr TextRef slice(TextRef source, std::uint8_t first, std::uint8_t n) noexcept {
    return {source.chars + first, n};
}

}  // namespace text_detail

// The letters a to z become A to Z; nothing else changes.
template <text_detail::Operand T>
FOLIAN_ALWAYS_INLINE TextResult<MappedText<OperandOf<T>, 'a', 'z'>> text_upper(T&& text FOLIAN_BORROWED) noexcept {
    return TextResult<MappedText<OperandOf<T>, 'a', 'z'>>({operand_of(text)});
}

// The letters A to Z become a to z; nothing else changes.
template <text_detail::Operand T>
FOLIAN_ALWAYS_INLINE TextResult<MappedText<OperandOf<T>, 'A', 'Z'>> text_lower(T&& text FOLIAN_BORROWED) noexcept {
    return TextResult<MappedText<OperandOf<T>, 'A', 'Z'>>({operand_of(text)});
}

// The position of the first occurrence of needle in haystack; 0 when there
// is none, and always 0 for an empty needle or haystack.
FOLIAN_ALWAYS_INLINE Pos text_find(TextRef needle, TextRef haystack) noexcept {
    if (needle.length == 0 || needle.length > haystack.length) {
        return 0;
    }
    if (needle.length == 1) {
        // One character, as the run's separators are: a scan in words.
        return text_detail::place_of(needle.chars[0], haystack.chars, haystack.length);
    }
    // Candidates are the places of the needle's first character from which
    // the whole needle still fits.
    const char* at = haystack.chars;
    const char* const last = haystack.chars + (haystack.length - needle.length);
    while (at <= last) {
        at = static_cast<const char*>(std::memchr(at, needle.chars[0], static_cast<std::size_t>(last - at) + 1));
        if (at == nullptr) {
            return 0;
        }
        if (std::memcmp(at + 1, needle.chars + 1, needle.length - 1U) == 0) {
            return static_cast<Pos>(at - haystack.chars + 1);
        }
        ++at;
    }
    return 0;
}

// At most count characters of source from position start on; empty for a
// start below 1 or past the end. The count is read unsigned, so a count
// made as a difference of positions that comes out negative, as
// spacePos - 1 does where the line has no blank (spacePos 0), stands for
// 65536 + it: more than any text holds, that is the rest of the source.
inline TextRef text_sub(TextRef source FOLIAN_BORROWED, Pos start, Count count) noexcept {
    if (start < 1 || start > source.length) {
        return text_detail::slice(source, 0, 0);
    }
    const auto first = static_cast<std::uint8_t>(start - 1);
    const std::uint8_t rest = source.length - first;
    return text_detail::slice(source, first, count < rest ? static_cast<std::uint8_t>(count) : rest);
}

// The same of a text variable: a piece that knows the text it lies in,
// and holds at most what the text holds, or what a Width count asks for.
template <std::uint8_t N, std::convertible_to<Count> C>
inline TextPiece<(mostOf<C> < N ? mostOf<C> : N), 0, Lies::inText, N> text_sub(
    const BoundedText<N>& source FOLIAN_BORROWED, Pos start, C count) noexcept {
    const TextRef got = text_sub(TextRef(source), start, static_cast<Count>(count));
    return {got.chars, got.length, &source};
}

// Drops trailing blanks only.
inline TextRef text_trim_right(TextRef text FOLIAN_BORROWED) noexcept {
    std::uint8_t end = text.length;
    while (end > 0 && text.chars[end - 1] == characters::blank) {
        --end;
    }
    return text_detail::slice(text, 0, end);
}

// Drops leading blanks and tabs.
inline TextRef text_trim_left(TextRef text FOLIAN_BORROWED) noexcept {
    std::uint8_t first = 0;
    while (first < text.length && (text.chars[first] == characters::blank || text.chars[first] == characters::tab)) {
        ++first;
    }
    return text_detail::slice(text, first, text.length - first);
}

// text_trim_right, then text_trim_left.
inline TextRef text_trim(TextRef text FOLIAN_BORROWED) noexcept { return text_trim_left(text_trim_right(text)); }

// The trims of a piece of a text variable: pieces of the same text. The
// piece is taken by value: what the trimmed piece borrows is its text,
// which text_sub marks.
template <Piece P>
requires(P::where == Lies::inText) inline P text_trim_right(P text) noexcept {
    const TextRef got = text_trim_right(TextRef(text));
    return {got.chars, got.length, text.text};
}
template <Piece P>
requires(P::where == Lies::inText) inline P text_trim_left(P text) noexcept {
    const TextRef got = text_trim_left(TextRef(text));
    return {got.chars, got.length, text.text};
}
template <Piece P>
requires(P::where == Lies::inText) inline P text_trim(P text) noexcept { return text_trim_left(text_trim_right(text)); }

// n blanks; n above 255 gives 255, all that a text can hold. The text is a
// constant, so nothing is copied to make it. Given a Width, the piece
// knows it holds no more than that.
template <std::convertible_to<Count> C>
inline TextPiece<mostOf<C>, textLimit, Lies::apart, 0, true> text_spaces(C count) noexcept {
    const auto n = static_cast<Count>(count);
    return {text_detail::blankRun.data(), n < textLimit ? static_cast<std::uint8_t>(n) : textLimit};
}

// The one character given by the low 8 bits of code; empty when they are
// 0. A constant, like text_spaces.
inline TextPiece<1, 1, Lies::apart> text_char(Count code) noexcept {
    const std::uint8_t b = code & 0xFF;
    return {text_detail::everyChar.data() + b, b == 0 ? std::uint8_t{0} : std::uint8_t{1}};
}

// first followed by second. A result of 255 characters or more is a run
// failure (303), not a result: that is checked here, whatever is done
// with the join.
template <text_detail::Operand A, text_detail::Operand B>
FOLIAN_ALWAYS_INLINE TextResult<JoinedText<OperandOf<A>, OperandOf<B>>> text_concat(A&& first FOLIAN_BORROWED,
                                                                                    B&& second FOLIAN_BORROWED) {
    return TextResult<JoinedText<OperandOf<A>, OperandOf<B>>>({operand_of(first), operand_of(second)});
}
