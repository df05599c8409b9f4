// The byte moves under the text code: copies, moves, case flips and the
// one-character scan, in the fixed-size steps that texts of known
// capacities allow. Nothing here knows a text; bounded_text.hpp,
// text_pieces.hpp and text_ops.hpp build on it, and the reader's word scan
// takes its word constants from here.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/characters.hpp"

// Marks a parameter whose argument the result borrows, so that clang warns
// when the result outlives it.
#if defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::lifetimebound)
#define FOLIAN_BORROWED [[clang::lifetimebound]]
#endif
#endif
#ifndef FOLIAN_BORROWED
#define FOLIAN_BORROWED
#endif

// Always inline: the code that stores a result is a few instructions a
// piece once it is folded into the assignment, where the pieces' addresses
// and lengths are known; called, it costs more than it does.
#define FOLIAN_ALWAYS_INLINE [[gnu::always_inline]] inline

namespace text_detail {

// 01h in every byte of a word: times a byte, that byte in every place.
template <class Word>
inline constexpr Word ones = ~Word{0} / 0xFF;
// 80h in every byte of a word: each byte's high bit.
template <class Word>
inline constexpr Word highs = ones<Word> * 0x80;

// The word in which a text of up to N characters moves whole: four bytes
// for up to 4, else eight.
template <std::size_t N>
using WordFor = std::conditional_t<(N <= 4), std::uint32_t, std::uint64_t>;
// A small text: one of at most this many characters moves as one word, or
// as a few moves in registers.
inline constexpr std::size_t wordMost = sizeof(std::uint64_t);
// Whether a text of capacity N is stored as one word (WordFor<N>): it holds
// no more characters than the word, and its characters and zero byte fill
// the word at least.
template <std::size_t N>
inline constexpr bool storesInOneWord = N <= sizeof(WordFor<N>) && sizeof(WordFor<N>) <= N + 1;

// Copies n bytes, at most Most, between places that do not overlap, as a
// few fixed-size moves: moves of 16, then one that ends exactly at n, and
// for short runs two overlapping moves. Texts are short, and a general copy
// routine costs more in setting up than in moving them.
template <std::size_t Most>
FOLIAN_ALWAYS_INLINE void copy_chars_inline(char* to, const char* from, std::size_t n) noexcept {
#if defined(__i386__) && !defined(__SSE2__)
    // The 386 (FOLIAN.COM), which moves a word an instruction: a run of 16
    // or more as one REP MOVSD of whole words, then the run's last word,
    // which may overlap the one before. The direction flag is clear
    // whenever compiled code runs.
    if constexpr (Most >= 16) {
        if (n >= 16) {
            char* d = to;
            const char* s = from;
            std::size_t words = n / 4;
            asm volatile("rep movsl" : "+D"(d), "+S"(s), "+c"(words) : : "memory");
            std::memcpy(to + n - 4, from + n - 4, 4);
            return;
        }
    }
#endif
    if constexpr (Most >= 16) {
        if (n >= 16) {
            if constexpr (Most <= 64) {
                // At most three pieces before the last: spelt out, so that
                // no call to a copy routine is made of them.
                if (n > 16) {
                    std::memcpy(to, from, 16);
                }
                if (Most > 32 && n > 32) {
                    std::memcpy(to + 16, from + 16, 16);
                }
                if (Most > 48 && n > 48) {
                    std::memcpy(to + 32, from + 32, 16);
                }
            } else {
                for (std::size_t i = 0; i + 16 < n; i += 16) {
                    std::memcpy(to + i, from + i, 16);
                }
            }
            std::memcpy(to + n - 16, from + n - 16, 16);
            return;
        }
    }
    if constexpr (Most >= 8) {
        if (n >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
            return;
        }
    }
    if constexpr (Most >= 4) {
        if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
            return;
        }
    }
    if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// The same, called: for the places that copy a piece whose length the
// compiler can't bound.
template <std::size_t Most>
void copy_chars(char* to, const char* from, std::size_t n) noexcept {
    copy_chars_inline<Most>(to, from, n);
}

// Moves n bytes, at most Most (a small text's), from from to to, which
// may overlap: every byte is loaded before any is stored.
template <std::size_t Most>
FOLIAN_ALWAYS_INLINE void move_chars(char* to, const char* from, std::size_t n) noexcept {
    static_assert(Most <= wordMost, "moved in registers: a small text only");
    if constexpr (Most >= 4) {
        if (n >= 4) {
            std::uint32_t head = 0;
            std::uint32_t tail = 0;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + n - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + n - 4, &tail, 4);
            return;
        }
    }
    if (n > 0) {
        const char first = from[0];
        const char middle = from[n / 2];
        const char last = from[n - 1];
        to[0] = first;
        to[n / 2] = middle;
        to[n - 1] = last;
    }
}

// Whether chars lies in the size bytes from begin. A piece of a text lies
// wholly in that text's storage, so where it starts tells whether it lies
// in the text at begin. Compared as numbers, which orders addresses in
// different objects too, in one compare.
inline bool starts_in(const char* chars, const char* begin, std::size_t size) noexcept {
    return reinterpret_cast<std::uintptr_t>(chars) - reinterpret_cast<std::uintptr_t>(begin) < size;
}

// Pieces of at most this many characters can be moved whole.
inline constexpr std::size_t fixedMost = 64;

// Copies n characters, at most Most, from from to to. When ReadAhead
// bytes can be read at from and Writable written at to, a small piece
// moves as one fixed-size move of Most bytes (or of a word) instead; the
// bytes past n are of no account.
template <std::size_t Most, std::size_t ReadAhead, std::size_t Writable>
FOLIAN_ALWAYS_INLINE char* put_chars(char* to, const char* from, std::uint8_t n) noexcept {
    constexpr std::size_t word = sizeof(WordFor<Most>);
    if constexpr (Most <= wordMost && word <= ReadAhead && word <= Writable) {
        // A small text whole, or a constant, with room behind it: the
        // record's name, extension and ".".
        std::memcpy(to, from, word);
    } else if constexpr (Most <= fixedMost && Most <= ReadAhead && Most <= Writable) {
        // A whole text of up to fixedMost, or a constant, with room behind
        // it: the description field into the record.
        copy_chars<Most>(to, from, Most);
    } else if constexpr (Most > 32) {
        // A piece of more than 32 whose length is known at run time only,
        // copied inline: the trimmed description.
        copy_chars_inline<Most>(to, from, n);
    } else {
        // Any other piece, of up to 32: the tag.
        copy_chars<Most>(to, from, n);
    }
    return to + n;
}

// Each byte of a word (of four or eight bytes) below 80h whose low seven
// bits lie from From to To (an ASCII letter range) gets its 20h bit
// flipped, which turns A-Z into a-z and back. The sums never carry from one
// byte into the next.
template <char From, char To, class Word = std::uint32_t>
FOLIAN_ALWAYS_INLINE Word flip_case(Word quad) noexcept {
    constexpr Word high = highs<Word>;
    const Word seven = quad & ~high;
    const Word fromFirst = seven + ones<Word> * static_cast<Word>(0x80 - From);
    const Word pastLast = seven + ones<Word> * static_cast<Word>(0x80 - To - 1);
    return quad ^ ((fromFirst & ~pastLast & ~quad & high) >> 2);
}

// Maps the four bytes at from to to by flip_case.
template <char From, char To>
FOLIAN_ALWAYS_INLINE void put_mapped_quad(char* to, const char* from) noexcept {
    std::uint32_t quad = 0;
    std::memcpy(&quad, from, 4);
    quad = flip_case<From, To>(quad);
    std::memcpy(to, &quad, 4);
}

// Maps n bytes, at most Most, from from to to one by one. Every caller has
// cut n to Most already: the bound is for the compiler, which would
// otherwise compile (and warn of) steps past the target.
template <char From, char To, std::size_t Most>
FOLIAN_ALWAYS_INLINE char* put_mapped_bytes(char* to, const char* from, std::uint8_t n) noexcept {
    for (std::size_t i = 0; i < n && i < Most; ++i) {
        const char c = from[i];
        to[i] = c >= From && c <= To ? static_cast<char>(c ^ 0x20) : c;
    }
    return to + n;
}

// Maps n bytes, at most Most, from from to to (the same place, or places
// that do not overlap) by flip_case; with ReadAhead and Writable as for
// put_chars, a small piece is mapped in whole steps of four. Every loop is
// bounded by Most too, so that no step is compiled that Most rules out.
template <char From, char To, std::size_t Most, std::size_t ReadAhead, std::size_t Writable>
FOLIAN_ALWAYS_INLINE char* put_mapped(char* to, const char* from, std::uint8_t n) noexcept {
    constexpr std::size_t steps = (Most + 3) / 4;
    if constexpr (Most <= wordMost && 4 * steps <= ReadAhead && 4 * steps <= Writable) {
        // A small text whole, lowered into a join.
        for (std::size_t i = 0; i < 4 * steps; i += 4) {
            put_mapped_quad<From, To>(to + i, from + i);
        }
        return to + n;
    } else {
        if constexpr (Most >= 4) {
            if (n >= 4) {
                // Whole steps, the last one ending at n. Where it overlaps
                // the step before, the bytes are mapped again, which
                // changes nothing: a mapped letter lies outside From to To.
                for (std::size_t i = 0; i + 4 < n && i + 4 < Most; i += 4) {
                    put_mapped_quad<From, To>(to + i, from + i);
                }
                put_mapped_quad<From, To>(to + n - 4, from + n - 4);
                return to + n;
            }
        }
        // Fewer than four.
        return put_mapped_bytes<From, To, (Most < 3 ? Most : 3)>(to, from, n);
    }
}

// The first n bytes of word, and blanks behind them: the mask is read from
// a table of bytes, so the first bytes are the ones at the lowest
// addresses whatever the machine's byte order.
template <class Word>
FOLIAN_ALWAYS_INLINE Word blank_behind(Word word, std::uint8_t n) noexcept {
    static constexpr auto masks = [] {
        struct Masks {
            unsigned char bytes[sizeof(Word) + 1][sizeof(Word)];
        } all{};
        for (std::size_t k = 0; k <= sizeof(Word); ++k) {
            for (std::size_t i = 0; i < k; ++i) {
                all.bytes[k][i] = 0xFF;
            }
        }
        return all;
    }();
    Word mask = 0;
    std::memcpy(&mask, masks.bytes[n], sizeof mask);
    constexpr Word blankWord = ones<Word> * static_cast<unsigned char>(characters::blank);
    return (word & mask) | (blankWord & ~mask);
}

#if defined(__SSE2__)

// The place, counted from 1, of the first byte c among the n bytes at
// chars, 0 when there is none: sixteen bytes a compare where there are
// that many, else a word at a time; the last step ends at n (it may look
// again at bytes that the step before passed, which hold no c). Only the n
// bytes are read. Each hit gives its place where it is found, so no offset
// is turned into a place and checked against n afterwards.
FOLIAN_ALWAYS_INLINE std::int16_t place_of(char c, const char* chars, std::uint8_t n) noexcept {
    if (n < 16) {
        // A byte of word ^ pattern that is 0 is a hit. The test may also
        // mark bytes behind a hit, never one before it, so on a machine
        // with SSE2, which is little-endian, the lowest mark is the first.
        static_assert(std::endian::native == std::endian::little);
        using Word = std::uint64_t;
        if (n < sizeof(Word)) {
            for (std::uint8_t at = 0; at < n; ++at) {
                if (chars[at] == c) {
                    return static_cast<std::int16_t>(at + 1);
                }
            }
            return 0;
        }
        const Word pattern = ones<Word> * static_cast<unsigned char>(c);
        std::uint8_t at = 0;
        for (;;) {
            Word word = 0;
            std::memcpy(&word, chars + at, sizeof word);
            const Word x = word ^ pattern;
            const Word hits = (x - ones<Word>)&~x & highs<Word>;
            if (hits != 0) {
                return static_cast<std::int16_t>(at + std::countr_zero(hits) / 8 + 1);
            }
            if (at + sizeof word == n) {
                return 0;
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
            return static_cast<std::int16_t>(at + std::countr_zero(hits) + 1);
        }
        if (at + 16 == n) {
            return 0;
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
FOLIAN_ALWAYS_INLINE std::int16_t place_of(char c, const char* chars, std::uint8_t n) noexcept {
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
FOLIAN_ALWAYS_INLINE std::int16_t place_of(char c, const char* chars, std::uint8_t n) noexcept {
    const void* const hit = std::memchr(chars, c, n);
    return hit == nullptr ? std::int16_t{0} : static_cast<std::int16_t>(static_cast<const char*>(hit) - chars + 1);
}

#endif

}  // namespace text_detail
