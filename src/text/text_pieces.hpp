// Pieces and results. A piece borrows characters of some text (a text
// variable, a literal, a run of blanks) and knows at compile time what a
// store must know of them. A result is what text_concat (a join),
// text_upper and text_lower (a case mapping) give: a join or mapping of
// operands, each a piece or the join or mapping of another result, stored
// only when it is assigned. Assigning it to a text copies each piece once,
// straight into that text, cut at its capacity; a case mapping maps its
// bytes while they are copied.
//
// A result lives only for the expression that makes it. It can't be
// copied or moved, and only an unnamed one can be stored or joined:
//     recordText = text_concat(nameField, ".");   // stored
//     auto join = text_concat(nameField, ".");    // kept: useless, and
//     lineText = join;                            // this does not compile
//
// Every operand knows at compile time how many characters it can hold
// (most), so a join whose pieces all fit its target copies without any
// cutting, and a piece of a small text moves as one or two fixed-size
// words (the bytes moved past its length are overwritten by the next
// piece, or lie past the target's length).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "text/bounded_text.hpp"
#include "text/characters.hpp"
#include "text/detail/bytes.hpp"

namespace text_detail {

// The run failure of a join that would reach 255 characters.
[[noreturn]] void too_long();

// The bytes that may be written at a place At characters into a text of
// capacity Room: its characters and the zero byte behind them; none past
// the piece's own characters for an exact store (bytes behind it that hold
// something already, see store_ending_in_blanks).
constexpr std::size_t writable(std::size_t at, std::size_t room, bool exact) {
    return !exact && at <= room ? room + 1 - at : 0;
}

// How many of n characters fit from to on, when At + Most may pass Room.
template <std::size_t At, std::size_t Most, std::size_t Room>
FOLIAN_ALWAYS_INLINE std::uint8_t fitting(const char* to, const char* end, std::uint8_t n) noexcept {
    if constexpr (At + Most > Room) {
        const auto room = static_cast<std::size_t>(end - to);
        return n < room ? n : static_cast<std::uint8_t>(room);
    } else {
        return n;
    }
}

// Whether n characters at chars lie in [begin, end). An empty piece reads
// nothing, so taken as lying there it would only be stored by way of the
// scratch text, to the same bytes.
FOLIAN_ALWAYS_INLINE bool lies_in(const char* chars, std::uint8_t n, const char* begin, const char* end) noexcept {
    return n != 0 && starts_in(chars, begin, static_cast<std::size_t>(end - begin));
}

}  // namespace text_detail

// Where a piece's characters lie: all that a store must know to tell
// whether storing the piece could overwrite it before it is read.
enum class Lies : std::uint8_t {
    apart,      // in no text variable: a literal, a run of blanks, one character
    somewhere,  // in some text not known (a TextRef): told by where its characters start
    inText,     // in the text variable `text` (text_sub of one, and its trims)
    wholeText,  // all of the text variable `text`, from its first character
};

// A piece: characters that a result borrows, with what a store must know
// of them, at compile time. Most is the most characters it can hold;
// ReadAhead the bytes that can be read from its first character on,
// whatever its length (a constant's bytes, a small text's storage), so
// that it can move as a fixed-size word, or 0 where only its characters
// can; Where where it lies, and Of the capacity of the text variable it
// lies in; BlankRun says it is a run of blanks (text_spaces), which a
// small text stores by setting blanks (store_ending_in_blanks). text_sub
// of a text variable and its trims give a piece; so do text_spaces and
// text_char, and operand_of makes one of any other value.
template <std::size_t Most, std::size_t ReadAhead, Lies Where, std::uint8_t Of = 0, bool BlankRun = false>
struct TextPiece {
    static constexpr bool isPiece = true;
    static constexpr std::size_t most = Most;
    static constexpr std::size_t readAhead = ReadAhead;
    static constexpr Lies where = Where;
    static constexpr bool isBlankRun = BlankRun;
    const char* chars;
    std::uint8_t length;
    // The text variable it lies in (inText, wholeText): told apart from the
    // target by its address, which folds.
    const void* text = nullptr;

    constexpr operator TextRef() const noexcept { return {chars, length}; }

    [[nodiscard]] FOLIAN_ALWAYS_INLINE std::uint8_t size() const noexcept { return length; }

    // The bytes that can be read from chars on: ReadAhead, and for a piece
    // of a text variable as far as the storage of its text goes, every
    // byte of which the text has written (BoundedText::storageSize).
    [[nodiscard]] FOLIAN_ALWAYS_INLINE std::size_t read_ahead() const noexcept {
        if constexpr (Where == Lies::inText) {
            const char* const first = static_cast<const BoundedText<Of>*>(text)->data();
            return static_cast<std::size_t>(first + BoundedText<Of>::storageSize - chars);
        } else {
            return ReadAhead;
        }
    }

    // Whether it stands where it is to be stored, at to, At characters at
    // most into the target, so that nothing needs to move.
    template <std::size_t At>
    [[nodiscard]] FOLIAN_ALWAYS_INLINE bool stands_at(const char* to, const void* target) const noexcept {
        if constexpr (Where == Lies::apart) {
            return false;
        } else if constexpr (Where == Lies::wholeText) {
            return At == 0 && text == target;
        } else {
            return (Where == Lies::somewhere || text == target) && to == chars;
        }
    }

    // Whether storing it at begin (the target's storage, to end) could
    // read characters that the store has already overwritten: it lies in
    // the target, and is not the leading piece standing where it is to be
    // stored.
    [[nodiscard]] FOLIAN_ALWAYS_INLINE bool clashes(const void* target, const char* begin, const char* end,
                                                    bool leading) const noexcept {
        if constexpr (Where == Lies::apart) {
            return false;
        } else {
            const bool inTarget = Where == Lies::somewhere
                                      ? text_detail::lies_in(chars, length, begin, end)
                                      : text == target && (Where == Lies::wholeText || length != 0);
            return inTarget && !(leading && stands_at<0>(begin, target));
        }
    }

    // Its characters at to, cut at end where At + Most may pass Room; At
    // is how far into the target (of capacity Room) to can be, at most.
    // Exact: write no byte past the piece's characters.
    template <std::size_t At, std::size_t Room, bool Exact = false>
    FOLIAN_ALWAYS_INLINE char* put_into(char* to, const char* end, const void* target) const noexcept {
        const std::uint8_t n = text_detail::fitting<At, most, Room>(to, end, length);
        if (stands_at<At>(to, target)) {
            return to + n;  // already in place
        }
        return text_detail::put_chars<(most < Room ? most : Room), readAhead, text_detail::writable(At, Room, Exact)>(
            to, chars, n);
    }
};

namespace text_detail {

// The first word of a small operand's bytes: a piece's, or a case
// mapping's of one, mapped.
template <class Word, class P>
FOLIAN_ALWAYS_INLINE Word first_word(const P& operand) noexcept {
    if constexpr (Piece<P>) {
        Word word = 0;
        std::memcpy(&word, operand.chars, sizeof word);
        return word;
    } else {
        return flip_case<P::flipFrom, P::flipTo, Word>(first_word<Word>(operand.source));
    }
}

// An operand whose first word can be read whatever its length: a small
// text, a constant, or a case mapping of one (a join can't be read so).
template <class P, class Word>
concept WordRead = P::readAhead >= sizeof(Word);

// Stores join, an operand followed by blanks, at chars, the characters of
// a text of capacity N (at most fixedMost), and gives its length. An
// operand that the text always holds whole and whose first word can be
// read (a small text, or a case mapping of one) is one word, the blanks
// put behind it in a register. Any other operand that lies outside the
// text is copied exactly over N blanks set first, and the blanks it ends
// in are then there already; where the count of blanks fills the text, as
// text_spaces(N) does, the length is a constant.
template <std::size_t N, class Join>
FOLIAN_ALWAYS_INLINE std::uint8_t store_ending_in_blanks(const Join& join, char* chars, const void* target) noexcept {
    using A = decltype(join.first);
    using Word = WordFor<N>;
    const std::uint8_t blankCount = join.second.length;
    std::size_t at = 0;
    if constexpr (storesInOneWord<N> && A::most <= N && WordRead<A, Word>) {
        // The name and the extension lowered.
        at = join.first.size();
        const Word word = blank_behind(first_word<Word>(join.first), static_cast<std::uint8_t>(at));
        std::memcpy(chars, &word, sizeof word);
    } else {
        if (join.first.clashes(target, chars, chars + N + 1, false)) {
            // A piece of this very text: the blanks would overwrite it.
            char* const end = join.template put_into<0, N>(chars, chars + N, target);
            return static_cast<std::uint8_t>(end - chars);
        }
        // The description field.
        std::memset(chars, characters::blank, N);
        at = static_cast<std::size_t>(join.first.template put_into<0, N, true>(chars, chars + N, target) - chars);
    }
    if (blankCount >= N) {
        return N;
    }
    return static_cast<std::uint8_t>(at + blankCount < N ? at + blankCount : N);
}

}  // namespace text_detail

// A join (text_concat): first followed by second, each operand a piece or
// a join or mapping.
template <class A, class B>
struct JoinedText {
    static constexpr std::size_t most = A::most + B::most < textLimit ? A::most + B::most : textLimit - 1;
    static constexpr std::size_t readAhead = 0;
    static constexpr bool isBlankRun = false;
    // A join that ends in a run of blanks (store_ending_in_blanks).
    static constexpr bool endsInBlanks = B::isBlankRun;
    A first;
    B second;
    std::uint8_t length;

    // A join that would reach 255 characters is a run failure. It can't
    // where the two operands can't hold that many.
    FOLIAN_ALWAYS_INLINE JoinedText(A firstOperand, B secondOperand) : first(firstOperand), second(secondOperand) {
        if constexpr (A::most + B::most >= textLimit) {
            if (first.size() + second.size() >= textLimit) {
                text_detail::too_long();
            }
        }
        length = static_cast<std::uint8_t>(first.size() + second.size());
    }

    [[nodiscard]] FOLIAN_ALWAYS_INLINE std::uint8_t size() const noexcept { return length; }
    [[nodiscard]] FOLIAN_ALWAYS_INLINE bool clashes(const void* target, const char* begin, const char* end,
                                                    bool leading) const noexcept {
        return first.clashes(target, begin, end, leading) || second.clashes(target, begin, end, false);
    }
    // The join, ending in blanks, stored at chars, the characters of a text
    // of capacity N; gives its length.
    template <std::size_t N>
    FOLIAN_ALWAYS_INLINE std::uint8_t store_ending_in_blanks(char* chars, const void* target) const noexcept {
        return text_detail::store_ending_in_blanks<N>(*this, chars, target);
    }
    // Both operands in turn. At is how far into the target to can be, at
    // most, and Room the target's capacity.
    template <std::size_t At, std::size_t Room, bool Exact = false>
    FOLIAN_ALWAYS_INLINE char* put_into(char* to, const char* end, const void* target) const noexcept {
        to = first.template put_into<At, Room, Exact>(to, end, target);
        return second.template put_into<At + A::most, Room, Exact>(to, end, target);
    }
};

// A case mapping (text_upper, text_lower): the characters of source, a
// piece or a join or mapping, with the letters From to To flipped to the
// other case, mapped while they are copied.
template <class P, char From, char To>
struct MappedText {
    static constexpr std::size_t most = P::most;
    // The bytes of the source that can be read whatever its length: its
    // first word, mapped, for a small whole text (store_ending_in_blanks).
    static constexpr std::size_t readAhead = P::readAhead;
    static constexpr bool isBlankRun = false;
    static constexpr bool endsInBlanks = false;
    static constexpr char flipFrom = From;
    static constexpr char flipTo = To;
    P source;

    [[nodiscard]] FOLIAN_ALWAYS_INLINE std::uint8_t size() const noexcept { return source.size(); }
    [[nodiscard]] FOLIAN_ALWAYS_INLINE bool clashes(const void* target, const char* begin, const char* end,
                                                    bool leading) const noexcept {
        return source.clashes(target, begin, end, leading);
    }
    template <std::size_t At, std::size_t Room, bool Exact = false>
    FOLIAN_ALWAYS_INLINE char* put_into(char* to, const char* end, const void* target) const noexcept {
        if constexpr (!Piece<P>) {
            // A join or a mapping: mapped where it has been stored.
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
                // A piece that fits.
                return text_detail::put_mapped<From, To, most, P::readAhead, text_detail::writable(At, Room, Exact)>(
                    to, source.chars, n);
            }
        }
    }
};

// A result of text_concat, text_upper and text_lower: its join or
// mapping, not yet stored. It can't be copied or moved, so a store, which
// takes it by value, takes only one made in the same expression.
template <class M>
class [[nodiscard]] TextResult {
public:
    static constexpr bool isResult = true;

    FOLIAN_ALWAYS_INLINE explicit TextResult(M made) noexcept : made_(made) {}
    TextResult(const TextResult&) = delete;
    TextResult(TextResult&&) = delete;
    TextResult& operator=(const TextResult&) = delete;
    TextResult& operator=(TextResult&&) = delete;
    ~TextResult() = default;

    // The join or mapping.
    [[nodiscard]] FOLIAN_ALWAYS_INLINE const M& value() const noexcept { return made_; }
    // The whole result, stored in scratch, a text of its own.
    [[nodiscard]] FOLIAN_ALWAYS_INLINE TextRef stored_in(char (&scratch)[textLimit + 1]) const noexcept {
        char* const end = made_.template put_into<0, textLimit>(scratch, scratch + textLimit, nullptr);
        return {scratch, static_cast<std::uint8_t>(end - scratch)};
    }

private:
    M made_;
};

// The operand that stands for a value in a join or a case mapping: a piece
// itself; the join or mapping of a result; a whole text variable, of which
// a small one can be read as far as its storage goes; a constant character
// array (a literal, or a constant whose bytes are all written, as its
// initialiser fills what it does not give), which ends before its first
// zero byte, for a literal its end, which the compiler sees, so nothing
// is scanned; anything else as a TextRef. Operands are small and held by
// value.
template <class T>
FOLIAN_ALWAYS_INLINE auto operand_of(const T& value) noexcept {
    if constexpr (Piece<T>) {
        return value;
    } else if constexpr (Result<T>) {
        return value.value();
    } else if constexpr (requires { T::capacity; }) {
        constexpr std::uint8_t m = T::capacity;
        return TextPiece<m, (m <= text_detail::fixedMost ? T::storageSize : 0), Lies::wholeText, m>{
            value.data(), value.length(), &value};
    } else if constexpr (std::is_array_v<T>) {
        constexpr std::size_t k = std::extent_v<T>;
        return TextPiece<k - 1, k - 1, Lies::apart>{value, literal_length(value)};
    } else {
        const TextRef text = value;
        return TextPiece<textLimit, 0, Lies::somewhere>{text.chars, text.length};
    }
}

// The operand for a value of type T.
template <class T>
using OperandOf = decltype(operand_of(std::declval<const T&>()));

namespace text_detail {

// A character array that is not constant: a buffer, whose bytes can change
// or may never have been written, so no literal. text_bytes takes it.
template <class T>
concept CharacterBuffer =
    std::is_array_v<std::remove_reference_t<T>> && !std::is_const_v<std::remove_extent_t<std::remove_reference_t<T>>>;

// What an operation takes: a text, a literal or constant array, a
// TextRef, a piece, or a result made in the same expression. Not a
// buffer, nor a named result (T is then an lvalue reference), whose
// sources may have changed since it was made. A named result cast to an
// rvalue (std::move) looks to a forwarding reference like an unnamed one,
// so that is taken.
template <class T>
concept Operand = !CharacterBuffer<T> && !(Result<std::remove_cvref_t<T>> && std::is_lvalue_reference_v<T>);

}  // namespace text_detail
