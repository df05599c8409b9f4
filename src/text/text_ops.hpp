// The operations on texts. They read their arguments, never change them,
// and return a new text or a number. They are small and run for every
// line, so they are defined here, where the compiler can fold them into
// their callers.
//
// Operations that only pick a piece of their source (text_sub and the
// trims) give a TextRef into it, text_spaces and text_char a constant, and
// text_concat, text_upper and text_lower a result that is made only when it
// is stored (text_pieces.hpp): nothing is copied until then. Such a result
// lives as long as its sources do, so use it in the same expression or
// store it in a text.
#pragma once

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/bounded_text.hpp"
#include "text/text_pieces.hpp"

namespace text_detail {

inline constexpr char tab = '\t';

inline constexpr auto blanks = [] {
    std::array<char, textLimit> run{};
    run.fill(blank);
    return run;
}();

// Every character once, at the index of its own code.
inline constexpr auto characters = [] {
    std::array<char, 256> all{};
    for (int b = 0; b < 256; ++b) {
        all[static_cast<std::size_t>(b)] = static_cast<char>(b);
    }
    return all;
}();

// The n characters of source from offset first on.
constexpr TextRef piece(TextRef source, std::uint8_t first, std::uint8_t n) noexcept {
    return {source.chars + first, n};
}

#if defined(__SSE2__)

// The offset of the first byte c among the n bytes at chars, n when there
// is none: sixteen bytes a compare where there are that many, else a word
// at a time; the last step ends at n (it may look again at bytes that the
// step before passed, which hold no c). Only the n bytes are read.
FOLIAN_FOLDED std::uint8_t offset_of(char c, const char* chars, std::uint8_t n) noexcept {
    if (n < 16) {
        // A byte of word ^ pattern that is 0 is a hit. The test may also
        // mark bytes behind a hit, never one before it, so on a machine
        // with SSE2, which is little-endian, the lowest mark is the first.
        static_assert(std::endian::native == std::endian::little);
        using Word = std::uint64_t;
        constexpr Word ones = ~Word{0} / 0xFF;  // 01h in every byte
        if (n < sizeof(Word)) {
            for (std::uint8_t at = 0; at < n; ++at) {
                if (chars[at] == c) {
                    return at;
                }
            }
            return n;
        }
        const Word pattern = ones * static_cast<unsigned char>(c);
        std::uint8_t at = 0;
        for (;;) {
            Word word = 0;
            std::memcpy(&word, chars + at, sizeof word);
            const Word x = word ^ pattern;
            const Word hits = (x - ones) & ~x & (ones * 0x80);
            if (hits != 0) {
                return static_cast<std::uint8_t>(at + std::countr_zero(hits) / 8);
            }
            if (at + sizeof word == n) {
                return n;
            }
            at = static_cast<std::uint8_t>(n - sizeof word);
        }
    }
    const __m128i pattern = _mm_set1_epi8(c);
    std::uint8_t at = 0;
    for (;;) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at));
        const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern)));
        if (hits != 0) {
            return static_cast<std::uint8_t>(at + std::countr_zero(hits));
        }
        if (at + 16 == n) {
            return n;
        }
        at = at + 32 <= n ? static_cast<std::uint8_t>(at + 16) : static_cast<std::uint8_t>(n - 16);
    }
}

#elif defined(__i386__)

// The 386 without SSE2 (FOLIAN.COM): the place, counted from 1, of the
// first byte c among the n bytes at chars, 0 when there is none, by one
// REPNE SCASB in place, with no call to memchr and none of its set-up. The
// scan stops one past a hit, so that its distance from chars is the place;
// when there is none, the scan's pointer goes back to chars (an early
// clobber, so that chars is never given in that register). n is at least 1
// (text_find asks for no less), so the scan sets the zero flag. The
// direction flag is clear whenever compiled code runs.
FOLIAN_FOLDED Pos place_of(char c, const char* chars, std::uint8_t n) noexcept {
    const char* at = nullptr;
    std::size_t left = n;
    asm("movl %3, %0\n\t"
        "repne scasb\n\t"
        "je 1f\n\t"
        "movl %3, %0\n"
        "1:"
        : "=&D"(at), "+c"(left)
        : "a"(c), "ri"(chars)
        : "memory", "cc");
    return static_cast<std::uint8_t>(at - chars);
}

#else

// The same by the C library's memchr.
FOLIAN_FOLDED std::uint8_t offset_of(char c, const char* chars, std::uint8_t n) noexcept {
    const void* const hit = std::memchr(chars, c, n);
    return hit == nullptr ? n : static_cast<std::uint8_t>(static_cast<const char*>(hit) - chars);
}

#endif

#if defined(__SSE2__) || !defined(__i386__)
// The place, counted from 1, of the first byte c among the n bytes at
// chars, 0 when there is none.
FOLIAN_FOLDED Pos place_of(char c, const char* chars, std::uint8_t n) noexcept {
    const std::uint8_t at = offset_of(c, chars, n);
    return at == n ? Pos{0} : static_cast<Pos>(at + 1);
}
#endif

}  // namespace text_detail

// The letters a to z become A to Z; nothing else changes.
template <class T>
requires text_detail::Borrowable<T>
[[nodiscard]] FOLIAN_FOLDED CaseMapped<PieceOf<T>, 'a', 'z'> text_upper(T&& text FOLIAN_BORROWED) noexcept {
    return CaseMapped<PieceOf<T>, 'a', 'z'>({as_piece(text)});
}
template <TextExpression T>
[[nodiscard]] FOLIAN_FOLDED CaseMapped<PieceOf<T>, 'a', 'z'> text_upper(T text FOLIAN_BORROWED) noexcept {
    return CaseMapped<PieceOf<T>, 'a', 'z'>({as_piece(text)});
}

// The letters A to Z become a to z; nothing else changes.
template <class T>
requires text_detail::Borrowable<T>
[[nodiscard]] FOLIAN_FOLDED CaseMapped<PieceOf<T>, 'A', 'Z'> text_lower(T&& text FOLIAN_BORROWED) noexcept {
    return CaseMapped<PieceOf<T>, 'A', 'Z'>({as_piece(text)});
}
template <TextExpression T>
[[nodiscard]] FOLIAN_FOLDED CaseMapped<PieceOf<T>, 'A', 'Z'> text_lower(T text FOLIAN_BORROWED) noexcept {
    return CaseMapped<PieceOf<T>, 'A', 'Z'>({as_piece(text)});
}

// The position of the first occurrence of needle in haystack; 0 when there
// is none, and always 0 for an empty needle or haystack.
FOLIAN_FOLDED Pos text_find(TextRef needle, TextRef haystack) noexcept {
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
// start below 1 or past the end.
inline TextRef text_sub(TextRef source FOLIAN_BORROWED, Pos start, Count count) noexcept {
    if (start < 1 || start > source.length) {
        return text_detail::piece(source, 0, 0);
    }
    const auto first = static_cast<std::uint8_t>(start - 1);
    const std::uint8_t rest = source.length - first;
    return text_detail::piece(source, first, count < rest ? static_cast<std::uint8_t>(count) : rest);
}

// The same of a text variable: a piece that knows the text it lies in.
template <std::uint8_t N>
inline SubText<N> text_sub(const BoundedText<N>& source FOLIAN_BORROWED, Pos start, Count count) noexcept {
    const TextRef got = text_sub(TextRef(source), start, count);
    return {got.chars, got.length, &source};
}

// Drops trailing blanks only.
inline TextRef text_trim_right(TextRef text FOLIAN_BORROWED) noexcept {
    std::uint8_t end = text.length;
    while (end > 0 && text.chars[end - 1] == text_detail::blank) {
        --end;
    }
    return text_detail::piece(text, 0, end);
}

// Drops leading blanks and tabs.
inline TextRef text_trim_left(TextRef text FOLIAN_BORROWED) noexcept {
    std::uint8_t first = 0;
    while (first < text.length && (text.chars[first] == text_detail::blank || text.chars[first] == text_detail::tab)) {
        ++first;
    }
    return text_detail::piece(text, first, text.length - first);
}

// text_trim_right, then text_trim_left.
inline TextRef text_trim(TextRef text FOLIAN_BORROWED) noexcept { return text_trim_left(text_trim_right(text)); }

// The trims of a piece of a text variable: pieces of the same text. The
// piece is taken by value: what the result borrows is its text, which
// text_sub marks.
template <std::uint8_t N>
inline SubText<N> text_trim_right(SubText<N> text) noexcept {
    const TextRef got = text_trim_right(TextRef(text));
    return {got.chars, got.length, text.text};
}
template <std::uint8_t N>
inline SubText<N> text_trim_left(SubText<N> text) noexcept {
    const TextRef got = text_trim_left(TextRef(text));
    return {got.chars, got.length, text.text};
}
template <std::uint8_t N>
inline SubText<N> text_trim(SubText<N> text) noexcept {
    return text_trim_left(text_trim_right(text));
}

// n blanks; n above 255 gives 255, all that a text can hold. The text is a
// constant, so nothing is copied to make it.
inline BlankText text_spaces(Count n) noexcept {
    return {{text_detail::blanks.data(), n < textLimit ? static_cast<std::uint8_t>(n) : textLimit}};
}

// The one character given by the low 8 bits of code; empty when they are
// 0. A constant, like text_spaces.
inline ConstText<1> text_char(Count code) noexcept {
    const std::uint8_t b = code & 0xFF;
    return {text_detail::characters.data() + b, b == 0 ? std::uint8_t{0} : std::uint8_t{1}};
}

// first followed by second. A result of 255 characters or more is a run
// failure (303), not a result: that is checked here, whatever is done
// with the join. A result passed in is taken by value, as text_upper
// takes it.
template <class A, class B>
requires text_detail::Borrowable<A> && text_detail::Borrowable<B>
[[nodiscard]] FOLIAN_FOLDED TextJoin<PieceOf<A>, PieceOf<B>> text_concat(A&& first FOLIAN_BORROWED,
                                                                         B&& second FOLIAN_BORROWED) {
    return TextJoin<PieceOf<A>, PieceOf<B>>({as_piece(first), as_piece(second)});
}
template <TextExpression A, class B>
requires text_detail::Borrowable<B>
[[nodiscard]] FOLIAN_FOLDED TextJoin<PieceOf<A>, PieceOf<B>> text_concat(A first FOLIAN_BORROWED,
                                                                         B&& second FOLIAN_BORROWED) {
    return TextJoin<PieceOf<A>, PieceOf<B>>({as_piece(first), as_piece(second)});
}
template <class A, TextExpression B>
requires text_detail::Borrowable<A>
[[nodiscard]] FOLIAN_FOLDED TextJoin<PieceOf<A>, PieceOf<B>> text_concat(A&& first FOLIAN_BORROWED,
                                                                         B second FOLIAN_BORROWED) {
    return TextJoin<PieceOf<A>, PieceOf<B>>({as_piece(first), as_piece(second)});
}
template <TextExpression A, TextExpression B>
[[nodiscard]] FOLIAN_FOLDED TextJoin<PieceOf<A>, PieceOf<B>> text_concat(A first FOLIAN_BORROWED,
                                                                         B second FOLIAN_BORROWED) {
    return TextJoin<PieceOf<A>, PieceOf<B>>({as_piece(first), as_piece(second)});
}
