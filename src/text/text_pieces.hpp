// Results of text operations that are stored only when they are assigned:
// a join (text_concat) and a case mapping (text_upper, text_lower). Each is
// made of pieces that borrow their characters; assigning it to a text
// copies each piece once, straight into that text, cut at its capacity.
// A case mapping maps its bytes while they are copied.
//
// Such a result lives only for the expression that makes it. It can't be
// copied or moved, and only an unnamed one can be stored or passed on:
//     recordText = text_concat(nameField, ".");   // stored
//     auto join = text_concat(nameField, ".");    // kept: useless, and
//     lineText = join;                            // this does not compile
//
// Every piece knows at compile time how many characters it can hold
// (most), so a join whose pieces all fit its target copies without any
// cutting, and a piece of a small text moves as one or two fixed-size
// words (the bytes moved past its length are overwritten by the next
// piece, or lie past the target's length).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "text/bounded_text.hpp"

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

// The piece code is a few instructions a piece once it is folded into the
// assignment that stores the result, where the pieces' addresses and
// lengths are known; called, it costs more than it does.
#define FOLIAN_FOLDED [[gnu::always_inline]] inline

namespace text_detail {

inline constexpr char blank = ' ';

// The run failure of a join that would reach 255 characters.
[[noreturn]] void too_long();

// The bytes that may be written at a place At characters into a text of
// capacity Room: its characters and the zero byte behind them; none past
// the piece's own characters for an exact store (bytes behind it that hold
// something already, see store_ending_in_blanks).
constexpr std::size_t writable(std::size_t at, std::size_t room, bool exact) {
    return !exact && at <= room ? room + 1 - at : 0;
}

// Pieces of at most this many characters can be moved whole.
inline constexpr std::size_t fixedMost = 64;

// Copies n characters, at most Most, from from to to. When Readable bytes
// can be read at from and Writable written at to, a small piece moves as
// one fixed-size move of Most bytes (or of a word) instead; the bytes past
// n are of no account.
template <std::size_t Most, std::size_t Readable, std::size_t Writable>
FOLIAN_FOLDED char* put_chars(char* to, const char* from, std::uint8_t n) noexcept {
    constexpr std::size_t word = Most <= 4 ? 4 : 8;
    if constexpr (Most <= 8 && word <= Readable && word <= Writable) {
        std::memcpy(to, from, word);
    } else if constexpr (Most <= fixedMost && Most <= Readable && Most <= Writable) {
        copy_chars<Most>(to, from, Most);
    } else if constexpr (Most > 32) {
        copy_chars_folded<Most>(to, from, n);
    } else {
        copy_chars<Most>(to, from, n);
    }
    return to + n;
}

// A word a step (four bytes unless said): a byte below 80h whose low seven
// bits lie from From to To (an ASCII letter range) gets its 20h bit
// flipped, which turns A-Z into a-z and back. The sums never carry from one
// byte into the next.
template <char From, char To, class Word = std::uint32_t>
FOLIAN_FOLDED Word flip_case(Word quad) noexcept {
    constexpr Word ones = ~Word{0} / 0xFF;
    constexpr Word highs = ones * 0x80;
    const Word seven = quad & ~highs;
    const Word fromFirst = seven + ones * static_cast<Word>(0x80 - From);
    const Word pastLast = seven + ones * static_cast<Word>(0x80 - To - 1);
    return quad ^ ((fromFirst & ~pastLast & ~quad & highs) >> 2);
}

// Maps the four bytes at from to to by flip_case.
template <char From, char To>
FOLIAN_FOLDED void put_mapped_quad(char* to, const char* from) noexcept {
    std::uint32_t quad = 0;
    std::memcpy(&quad, from, 4);
    quad = flip_case<From, To>(quad);
    std::memcpy(to, &quad, 4);
}

// Maps n bytes, at most Most, from from to to one by one.
template <char From, char To, std::size_t Most>
FOLIAN_FOLDED char* put_mapped_bytes(char* to, const char* from, std::uint8_t n) noexcept {
    for (std::size_t i = 0; i < n && i < Most; ++i) {
        const char c = from[i];
        to[i] = c >= From && c <= To ? static_cast<char>(c ^ 0x20) : c;
    }
    return to + n;
}

// Maps n bytes, at most Most, from from to to (the same place, or places
// that do not overlap) by flip_case; with Readable and Writable as for
// put_chars, a small piece is mapped in whole steps of four. Every loop is
// bounded by Most too, so that no step is compiled that Most rules out.
template <char From, char To, std::size_t Most, std::size_t Readable, std::size_t Writable>
FOLIAN_FOLDED char* put_mapped(char* to, const char* from, std::uint8_t n) noexcept {
    constexpr std::size_t steps = (Most + 3) / 4;
    if constexpr (Most <= 8 && 4 * steps <= Readable && 4 * steps <= Writable) {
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
        return put_mapped_bytes<From, To, (Most < 3 ? Most : 3)>(to, from, n);
    }
}

// How many of n characters fit from to on, when At + Most may pass Room.
template <std::size_t At, std::size_t Most, std::size_t Room>
FOLIAN_FOLDED std::uint8_t fitting(const char* to, const char* end, std::uint8_t n) noexcept {
    if constexpr (At + Most > Room) {
        const auto room = static_cast<std::size_t>(end - to);
        return n < room ? n : static_cast<std::uint8_t>(room);
    } else {
        return n;
    }
}

// Whether n characters at chars lie in [begin, end).
FOLIAN_FOLDED bool lies_in(const char* chars, std::uint8_t n, const char* begin, const char* end) noexcept {
    return n != 0 && starts_in(chars, begin, static_cast<std::size_t>(end - begin));
}

}  // namespace text_detail

// A piece: part of some text, borrowed (text_sub, the trims, any TextRef).
struct PartText {
    static constexpr std::size_t most = textLimit;
    static constexpr std::size_t readable = 0;  // nothing known past its length
    const char* chars;
    std::uint8_t length;

    [[nodiscard]] FOLIAN_FOLDED std::uint8_t size() const noexcept { return length; }
    // Whether storing it at begin (the target's characters, to end) could
    // read characters that the store has already overwritten. The leading
    // piece may stand where it is to be stored.
    [[nodiscard]] FOLIAN_FOLDED bool clashes(const void* /*target*/, const char* begin, const char* end,
                                             bool leading) const noexcept {
        return text_detail::lies_in(chars, length, begin, end) && !(leading && chars == begin);
    }
    // Exact: write no byte past the piece's characters (a part never does).
    template <std::size_t At, std::size_t Room, bool Exact = false>
    FOLIAN_FOLDED char* put_into(char* to, const char* end, const void* /*target*/) const noexcept {
        const std::uint8_t n = text_detail::fitting<At, most, Room>(to, end, length);
        if (to == chars) {
            return to + n;  // already in place
        }
        return text_detail::put_chars<(most < Room ? most : Room), readable, 0>(to, chars, n);
    }
};

// A piece: part of a text variable (text_sub, the trims of one), borrowed.
// It lies in the target only when its text is the target, which the
// compiler sees where the two are different variables.
template <std::uint8_t M>
struct SubPiece {
    static constexpr std::size_t most = M;      // a piece of a text of capacity M
    static constexpr std::size_t readable = 0;  // copied as a part is
    const char* chars;
    std::uint8_t length;
    const void* text;

    [[nodiscard]] FOLIAN_FOLDED std::uint8_t size() const noexcept { return length; }
    [[nodiscard]] FOLIAN_FOLDED bool clashes(const void* target, const char* begin, const char* /*end*/,
                                             bool leading) const noexcept {
        return text == target && length != 0 && !(leading && chars == begin);
    }
    template <std::size_t At, std::size_t Room, bool Exact = false>
    FOLIAN_FOLDED char* put_into(char* to, const char* end, const void* target) const noexcept {
        const std::uint8_t n = text_detail::fitting<At, most, Room>(to, end, length);
        if (text == target && to == chars) {
            return to + n;  // already in place
        }
        return text_detail::put_chars<(most < Room ? most : Room), readable, 0>(to, chars, n);
    }
};

// A piece: a whole text variable of capacity Most, borrowed. Of a small
// text all Most + 1 bytes of storage are read whatever its length; a larger
// one is moved by its length.
template <std::uint8_t Most>
struct WholeText {
    static constexpr std::size_t most = Most;
    static constexpr std::size_t readable = Most <= text_detail::fixedMost ? BoundedText<Most>::written : 0;
    const char* chars;
    std::uint8_t length;
    const void* text;  // the text itself: told apart from the target by its address, which folds

    [[nodiscard]] FOLIAN_FOLDED std::uint8_t size() const noexcept { return length; }
    // A whole text lies in another only when it is that text.
    [[nodiscard]] FOLIAN_FOLDED bool clashes(const void* target, const char* /*begin*/, const char* /*end*/,
                                             bool leading) const noexcept {
        return text == target && !leading;
    }
    template <std::size_t At, std::size_t Room, bool Exact = false>
    FOLIAN_FOLDED char* put_into(char* to, const char* end, const void* target) const noexcept {
        const std::uint8_t n = text_detail::fitting<At, most, Room>(to, end, length);
        if (At == 0 && text == target) {
            return to + n;
        }
        return text_detail::put_chars<(most < Room ? most : Room), readable, text_detail::writable(At, Room, Exact)>(
            to, chars, n);
    }
};

// A piece, and a result of its own: characters that lie in no text
// variable (a literal, a run of blanks, one character), so storing it never
// clashes. Most bytes can be read from chars, whatever the length.
template <std::uint8_t Most>
struct ConstText {
    static constexpr std::size_t most = Most;
    static constexpr std::size_t readable = Most;
    const char* chars;
    std::uint8_t length;

    constexpr operator TextRef() const noexcept { return {chars, length}; }

    [[nodiscard]] FOLIAN_FOLDED std::uint8_t size() const noexcept { return length; }
    [[nodiscard]] FOLIAN_FOLDED static bool clashes(const void* /*target*/, const char* /*begin*/, const char* /*end*/,
                                                    bool /*leading*/) noexcept {
        return false;
    }
    template <std::size_t At, std::size_t Room, bool Exact = false>
    FOLIAN_FOLDED char* put_into(char* to, const char* end, const void* /*target*/) const noexcept {
        const std::uint8_t n = text_detail::fitting<At, most, Room>(to, end, length);
        return text_detail::put_chars<(most < Room ? most : Room), readable, text_detail::writable(At, Room, Exact)>(
            to, chars, n);
    }
};

// A piece: a run of blanks (text_spaces), a constant like any other, but
// one that a small text stores by setting blanks (store_ending_in_blanks).
struct BlankText : ConstText<textLimit> {};

template <class A, class B>
struct JoinedText;
namespace text_detail {
template <std::size_t N, class A>
std::uint8_t store_ending_in_blanks(const JoinedText<A, BlankText>& join, char* chars, const void* target) noexcept;
}  // namespace text_detail

// A piece: first followed by second, both pieces themselves (text_concat).
template <class A, class B>
struct JoinedText {
    static constexpr std::size_t most = A::most + B::most < textLimit ? A::most + B::most : textLimit - 1;
    A first;
    B second;
    std::uint8_t length;
    // A join that ends in a run of blanks (store_ending_in_blanks).
    static constexpr bool endsInBlanks = std::is_same_v<B, BlankText>;

    // A join that would reach 255 characters is a run failure. It can't
    // where the two pieces can't hold that many.
    FOLIAN_FOLDED JoinedText(A firstPiece, B secondPiece) : first(firstPiece), second(secondPiece) {
        if constexpr (A::most + B::most >= textLimit) {
            if (first.size() + second.size() >= textLimit) {
                text_detail::too_long();
            }
        }
        length = static_cast<std::uint8_t>(first.size() + second.size());
    }

    [[nodiscard]] FOLIAN_FOLDED std::uint8_t size() const noexcept { return length; }
    [[nodiscard]] FOLIAN_FOLDED bool clashes(const void* target, const char* begin, const char* end,
                                             bool leading) const noexcept {
        return first.clashes(target, begin, end, leading) || second.clashes(target, begin, end, false);
    }
    // The join, ending in blanks, stored at chars, the characters of a text
    // of capacity N; gives its length.
    template <std::size_t N>
    FOLIAN_FOLDED std::uint8_t store_ending_in_blanks(char* chars, const void* target) const noexcept {
        return text_detail::store_ending_in_blanks<N>(*this, chars, target);
    }
    // Both pieces in turn. At is how far into the target to can be, at
    // most, and Room the target's capacity.
    template <std::size_t At, std::size_t Room, bool Exact = false>
    FOLIAN_FOLDED char* put_into(char* to, const char* end, const void* target) const noexcept {
        to = first.template put_into<At, Room, Exact>(to, end, target);
        return second.template put_into<At + A::most, Room, Exact>(to, end, target);
    }
};

// A piece: the characters of a text piece with the letters From to To
// flipped to the other case (text_upper, text_lower), mapped while they are
// copied.
template <class P, char From, char To>
struct MappedText {
    static constexpr std::size_t most = P::most;
    P source;

    // The bytes of the source that can be read whatever its length: its
    // first word, mapped, for a small whole text (store_ending_in_blanks).
    static constexpr std::size_t readable = [] {
        if constexpr (requires { P::readable; }) {
            return P::readable;
        } else {
            return std::size_t{0};
        }
    }();

    [[nodiscard]] FOLIAN_FOLDED std::uint8_t size() const noexcept { return source.size(); }
    [[nodiscard]] FOLIAN_FOLDED bool clashes(const void* target, const char* begin, const char* end,
                                             bool leading) const noexcept {
        return source.clashes(target, begin, end, leading);
    }
    template <std::size_t At, std::size_t Room, bool Exact = false>
    FOLIAN_FOLDED char* put_into(char* to, const char* end, const void* target) const noexcept {
        if constexpr (!requires { source.chars; }) {
            // A piece made of pieces: mapped where it has been stored.
            char* const from = to;
            to = source.template put_into<At, Room, Exact>(to, end, target);
            return text_detail::put_mapped<From, To, (most < Room ? most : Room), 0, 0>(
                from, from, static_cast<std::uint8_t>(to - from));
        } else {
            const std::uint8_t n = text_detail::fitting<At, most, Room>(to, end, source.length);
            if constexpr (At + most > Room) {
                // A piece that may be cut: byte by byte, for where it can
                // start in the target is not known.
                return text_detail::put_mapped_bytes<From, To, (most < Room ? most : Room)>(to, source.chars, n);
            } else {
                return text_detail::put_mapped<From, To, most, P::readable, text_detail::writable(At, Room, Exact)>(
                    to, source.chars, n);
            }
        }
    }
};

// The result of text_concat, text_upper and text_lower: a piece, not yet
// stored. It can't be copied or moved, and only an unnamed one can be
// stored or passed on. One that is passed to an operation that takes a
// TextRef is stored in a scratch text inside itself, which lives as long
// as the expression does.
template <class P>
class Unstored {
public:
    static constexpr bool isTextExpression = true;

    FOLIAN_FOLDED explicit Unstored(P piece) noexcept : piece_(piece) {}
    Unstored(const Unstored&) = delete;
    Unstored(Unstored&&) = delete;
    Unstored& operator=(const Unstored&) = delete;
    Unstored& operator=(Unstored&&) = delete;
    ~Unstored() = default;

    // The TextRef borrows the scratch text, which ends with the expression
    // (clang warns when a TextRef kept past it was made from it).
    operator TextRef() && noexcept FOLIAN_BORROWED { return stored_in(scratch_); }

    [[nodiscard]] FOLIAN_FOLDED const P& piece() const noexcept { return piece_; }
    // The whole result, stored in scratch, a text of its own.
    [[nodiscard]] FOLIAN_FOLDED TextRef stored_in(char (&scratch)[textLimit + 1]) const noexcept {
        char* const end = piece_.template put_into<0, textLimit>(scratch, scratch + textLimit, nullptr);
        return {scratch, static_cast<std::uint8_t>(end - scratch)};
    }

private:
    P piece_;
    char scratch_[textLimit + 1];
};

template <class A, class B>
using TextJoin = Unstored<JoinedText<A, B>>;
template <class P, char From, char To>
using CaseMapped = Unstored<MappedText<P, From, To>>;

// The piece that stands for a value in a join or a case mapping. Pieces
// are small and held by value; an unstored result gives its own piece.
FOLIAN_FOLDED PartText as_piece(TextRef text) noexcept { return {text.chars, text.length}; }
template <std::uint8_t M>
FOLIAN_FOLDED SubPiece<M> as_piece(const SubText<M>& text) noexcept {
    return {text.chars, text.length, text.text};
}
template <std::uint8_t M>
FOLIAN_FOLDED WholeText<M> as_piece(const BoundedText<M>& text) noexcept {
    return {text.data(), text.length(), &text};
}
// A constant character array: a literal, or a constant whose bytes are all
// written (its initialiser fills what it does not give). It ends before
// its first zero byte; for a literal that is its end, which the compiler
// sees, so nothing is scanned.
template <std::size_t K>
FOLIAN_FOLDED ConstText<K - 1> as_piece(const char (&literal)[K]) noexcept {
    static_assert(K - 1 <= textLimit, "a text holds at most 255 characters");
    std::uint8_t length = 0;
    while (length < K - 1 && literal[length] != '\0') {
        ++length;
    }
    return {literal, length};
}
template <std::uint8_t M>
FOLIAN_FOLDED ConstText<M> as_piece(ConstText<M> text) noexcept {
    return text;
}
FOLIAN_FOLDED BlankText as_piece(BlankText text) noexcept { return text; }
template <class P>
FOLIAN_FOLDED P as_piece(const Unstored<P>& result) noexcept {
    return result.piece();
}

// The piece type for a value of type T.
template <class T>
using PieceOf = decltype(as_piece(std::declval<T>()));

namespace text_detail {

// A character array that is not constant: a buffer, whose bytes can change
// or may never have been written, so no literal. text_bytes takes it.
template <class T>
concept CharacterBuffer =
    std::is_array_v<std::remove_reference_t<T>> && !std::is_const_v<std::remove_extent_t<std::remove_reference_t<T>>>;

// A value whose characters a result borrows: a text, a TextRef, a
// literal, a constant. A result itself is taken by value instead, which
// only one made in the same expression can be: it can't be copied or
// moved, so neither a named one nor one cast to an rvalue matches.
template <class T>
concept Borrowable = !TextExpression<std::remove_cvref_t<T>> && !CharacterBuffer<T>;

}  // namespace text_detail

namespace text_detail {

// The first n bytes of word, and blanks behind them: the mask is read from
// a table of bytes, so the first bytes are the ones at the lowest
// addresses whatever the machine's byte order.
template <class Word>
FOLIAN_FOLDED Word blank_behind(Word word, std::uint8_t n) noexcept {
    static constexpr auto masks = [] {
        std::array<std::array<unsigned char, sizeof(Word)>, sizeof(Word) + 1> all{};
        for (std::size_t k = 0; k <= sizeof(Word); ++k) {
            for (std::size_t i = 0; i < k; ++i) {
                all[k][i] = 0xFF;
            }
        }
        return all;
    }();
    Word mask = 0;
    std::memcpy(&mask, masks[n].data(), sizeof mask);
    constexpr Word blanks = ~Word{0} / 0xFF * blank;
    return (word & mask) | (blanks & ~mask);
}

// The first word of a small whole text's storage, mapped where the piece
// is a case mapping of one.
template <class Word, std::uint8_t M>
FOLIAN_FOLDED Word first_word(const WholeText<M>& piece) noexcept {
    Word word = 0;
    std::memcpy(&word, piece.chars, sizeof word);
    return word;
}
template <class Word, class P, char From, char To>
FOLIAN_FOLDED Word first_word(const MappedText<P, From, To>& piece) noexcept {
    return flip_case<From, To, Word>(first_word<Word>(piece.source));
}

// A piece whose first word can be read whatever its length.
template <class P, class Word>
concept WordPiece = requires(const P& piece) {
    first_word<Word>(piece);
}
&&P::readable >= sizeof(Word);

// Stores join, a piece followed by blanks, at chars, the characters of a
// text of capacity N (at most 64), and gives its length. A piece that the
// text always holds whole and whose first word can be read (a small text,
// or a case mapping of one) is one word, the blanks put behind it in a
// register. Any other piece that lies outside the text is copied exactly
// over N blanks set first, and the blanks it ends in are then there
// already; where the count of blanks fills the text, as text_spaces(N)
// does, the length is a constant.
template <std::size_t N, class A>
FOLIAN_FOLDED std::uint8_t store_ending_in_blanks(const JoinedText<A, BlankText>& join, char* chars,
                                                  const void* target) noexcept {
    using Word = std::conditional_t<(N <= 4), std::uint32_t, std::uint64_t>;
    const std::uint8_t blanks = join.second.length;
    std::size_t at = 0;
    if constexpr (N <= sizeof(Word) && sizeof(Word) <= N + 1 && A::most <= N && WordPiece<A, Word>) {
        at = join.first.size();
        const Word word = blank_behind(first_word<Word>(join.first), static_cast<std::uint8_t>(at));
        std::memcpy(chars, &word, sizeof word);
    } else {
        if (join.first.clashes(target, chars, chars + N + 1, false)) {
            // A piece of this very text: the blanks would overwrite it.
            char* const end = join.template put_into<0, N>(chars, chars + N, target);
            return static_cast<std::uint8_t>(end - chars);
        }
        std::memset(chars, blank, N);
        at = static_cast<std::size_t>(join.first.template put_into<0, N, true>(chars, chars + N, target) - chars);
    }
    if (blanks >= N) {
        return N;
    }
    return static_cast<std::uint8_t>(at + blanks < N ? at + blanks : N);
}

}  // namespace text_detail
