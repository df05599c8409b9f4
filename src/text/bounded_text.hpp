// Bounded texts: strings of 0 to N single-byte characters kept inside the
// object. No heap, no locale: characters are bytes, and the byte 0 never
// belongs to a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "text/detail/bytes.hpp"

// A 1-based character position; 0 means "nothing found".
using Pos = std::int16_t;
// A count that the operations read as unsigned: a negative difference of
// positions passed here stands for 65536 + it, that is "the whole rest".
using Count = std::uint16_t;

// No text, intermediate results included, holds more than this.
inline constexpr std::uint8_t textLimit = 255;

// A count known when the program is compiled, as a field's width is: it
// stands for K wherever a number does. text_sub and text_spaces given one
// know from its type the most characters they give, so a join of their
// results that can't reach 255 characters compiles no check of its length.
template <std::uint8_t K>
struct Width {
    constexpr operator std::uint8_t() const noexcept { return K; }
};

// The most characters a count can ask for, as far as the compiler knows:
// a Width's number, all that a text holds for any other.
template <class C>
inline constexpr std::uint8_t mostOf = textLimit;
template <std::uint8_t K>
inline constexpr std::uint8_t mostOf<Width<K>> = K;

// The length of a string literal, or of a constant character array: up to
// its first zero byte. One longer than a text can hold does not compile.
template <std::size_t K>
constexpr std::uint8_t literal_length(const char (&literal)[K]) noexcept {
    static_assert(K - 1 <= textLimit, "a text holds at most 255 characters");
    std::uint8_t length = 0;
    while (length < K - 1 && literal[length] != '\0') {
        ++length;
    }
    return length;
}

// The characters of some text, borrowed for the length of a call.
struct TextRef {
    const char* chars;
    std::uint8_t length;

    constexpr TextRef(const char* bytes, std::uint8_t count) noexcept : chars(bytes), length(count) {}

    // A string literal, or a constant character array, up to its first
    // zero byte (literal_length). A character array that is not constant
    // is no literal: text_bytes takes it.
    template <std::size_t K>
    consteval TextRef(const char (&literal)[K]) noexcept : chars(literal), length(literal_length(literal)) {}
    template <std::size_t K>
    TextRef(char (&buffer)[K]) = delete;
};

// Takes a run of bytes as a text: it ends just before the first zero byte
// and holds at most 255 characters.
inline TextRef text_bytes(const char* bytes, std::size_t count) noexcept {
    if (count > textLimit) {
        count = textLimit;
    }
    const void* zero = std::memchr(bytes, 0, count);
    if (zero != nullptr) {
        count = static_cast<std::size_t>(static_cast<const char*>(zero) - bytes);
    }
    return {bytes, static_cast<std::uint8_t>(count)};
}

// A piece (TextPiece, text_pieces.hpp): characters of some text that an
// operation gave, borrowed, with what a store must know of them. Assigning
// one copies it straight in.
template <class P>
concept Piece = P::isPiece;

// A result of text_concat, text_upper or text_lower (TextResult,
// text_pieces.hpp): a join or case mapping of pieces, made only when it is
// stored. Assigning it to a text copies each piece straight in.
template <class R>
concept Result = R::isResult;

// A text of capacity N. Assigning a longer value keeps its first N
// characters; a shorter one is stored as it is. The characters are always
// followed by a zero byte, so they can be handed on whole. Copies move only
// the characters in use, never the whole capacity.
template <std::uint8_t N>
class BoundedText {
    static_assert(N >= 1, "a text has a capacity of 1 to 255");

public:
    // The bytes of the storage: the characters and the zero byte. The
    // constructors write every one of them, so that the text, or a piece of
    // it, can be moved in fixed-size words that read past its zero byte
    // (text_pieces.hpp).
    static constexpr std::size_t storageSize = N + 1;
    static constexpr std::uint8_t capacity = N;

    // Constant-initialised, so program-wide texts need no code at start-up.
    constexpr BoundedText() noexcept : chars_{} {}
    BoundedText(TextRef value) noexcept {
        fill();
        assign(value);
    }
    BoundedText(const BoundedText& other) noexcept {
        fill();
        assign<N>(other);
    }
    template <std::uint8_t M>
    BoundedText(const BoundedText<M>& other) noexcept {
        fill();
        assign<(M < N ? M : N)>(other);
    }
    template <Piece P>
    BoundedText(const P& value) noexcept {
        fill();
        assign(value);
    }

    BoundedText& operator=(const BoundedText& other) noexcept {
        if (this != &other) {
            assign<N>(other);
        }
        return *this;
    }
    template <std::uint8_t M>
    BoundedText& operator=(const BoundedText<M>& other) noexcept {
        assign<(M < N ? M : N)>(other);
        return *this;
    }
    BoundedText& operator=(TextRef value) noexcept {
        assign(value);
        return *this;
    }
    // A piece into a text stored as one word: the word, loaded whole before
    // it is stored (so a piece of this very text moves too), where the
    // bytes from the piece's first on hold that word; the bytes past the
    // piece are of no account. A piece of the line into the name or the
    // extension.
    template <Piece P>
    BoundedText& operator=(const P& value) noexcept {
        using Word = text_detail::WordFor<N>;
        if constexpr (text_detail::storesInOneWord<N>) {
            if (value.read_ahead() >= sizeof(Word)) {
                Word word = 0;
                std::memcpy(&word, value.chars, sizeof word);
                std::memcpy(chars_, &word, sizeof word);
                length_ = value.length < N ? value.length : N;
                chars_[length_] = '\0';
                return *this;
            }
        }
        assign(value);
        return *this;
    }
    // Only a result made in this very expression can be stored: it is
    // taken by value, and a result can't be copied or moved, so a named
    // one, or one cast to an rvalue (std::move), does not compile.
    template <Result R>
    FOLIAN_ALWAYS_INLINE BoundedText(R result) noexcept {
        fill();
        store(result);
    }
    template <Result R>
    FOLIAN_ALWAYS_INLINE BoundedText& operator=(R result) noexcept {
        store(result);
        return *this;
    }
    ~BoundedText() = default;

    // The length is never above N. Said to the compiler, it leaves out the
    // code that only a longer piece of the text would run (and its warnings
    // about it).
    operator TextRef() const noexcept {
        if (length_ > N) {
            __builtin_unreachable();
        }
        return {chars_, length_};
    }

    [[nodiscard]] std::uint8_t length() const noexcept { return length_; }
    [[nodiscard]] bool empty() const noexcept { return length_ == 0; }
    // The characters, followed by a zero byte.
    [[nodiscard]] const char* data() const noexcept { return chars_; }
    [[nodiscard]] char operator[](std::uint8_t index) const noexcept { return chars_[index]; }

    void clear() noexcept {
        length_ = 0;
        chars_[0] = '\0';
    }

    // Adds characters behind the text, cut to the capacity. The caller
    // hands over no zero bytes (a TextRef never holds one).
    void append(TextRef value) noexcept {
        put<N>(value);
        chars_[length_] = '\0';
    }

    // For a reader that appends by writing the characters behind the text
    // itself: up to N - length() of them may be written from here on, and
    // then taken with take_written. Writing there changes nothing until then.
    [[nodiscard]] char* write_place() noexcept { return chars_ + length_; }
    // Takes the count characters written at write_place (none of them 0)
    // into the text; 0 takes none and drops whatever was written.
    void take_written(std::uint8_t count) noexcept {
        length_ = static_cast<std::uint8_t>(length_ + count);
        chars_[length_] = '\0';
    }
    // The same for a reader that writes the whole text: up to N characters
    // may be written from the first place on, and then taken with
    // take_written_whole, which replaces what the text held by them.
    [[nodiscard]] char* first_place() noexcept { return chars_; }
    void take_written_whole(std::uint8_t count) noexcept {
        length_ = count;
        chars_[count] = '\0';
    }

private:
    // Writes the bytes that the default constructor zeroes and that a
    // piece of this text may read (see storageSize).
    FOLIAN_ALWAYS_INLINE void fill() noexcept { std::memset(chars_, 0, storageSize); }

    template <std::uint8_t Most>
    void assign(TextRef value) noexcept {
        const std::uint8_t count = value.length < N ? value.length : N;
        if constexpr (N <= text_detail::wordMost) {
            // Also a piece of this very text.
            text_detail::move_chars<Most>(chars_, value.chars, count);
        } else if (text_detail::starts_in(value.chars, chars_, storageSize)) {
            std::memmove(chars_, value.chars, count);  // a piece of this very text
        } else {
            text_detail::copy_chars<Most>(chars_, value.chars, count);
        }
        length_ = count;
        chars_[count] = '\0';
    }
    void assign(TextRef value) noexcept { assign<N>(value); }

    // Each piece of result straight into the characters, cut at the
    // capacity; by way of a scratch text when a piece lies in this text
    // where the store would overwrite it before it is read. The pieces are
    // also told this text's own address: a piece of a text variable
    // compares it with its own text's, which the compiler folds where they
    // are different variables (it doesn't fold a compare of where their
    // characters start).
    template <class R>
    FOLIAN_ALWAYS_INLINE void store(const R& result) noexcept {
        const auto& made = result.value();
        // Told it is not leading, a first piece standing where it goes would
        // only be stored by way of the scratch text, to the same bytes.
        if (made.clashes(this, chars_, chars_ + storageSize, true)) {
            char scratch[textLimit + 1];
            assign(result.stored_in(scratch));
            return;
        }
        using M = std::remove_cvref_t<decltype(made)>;
        if constexpr (N <= text_detail::fixedMost && M::endsInBlanks) {
            // A field filled with blanks: the record's three.
            length_ = made.template store_ending_in_blanks<N>(chars_, this);
            chars_[length_] = '\0';
            return;
        }
        char* const end = made.template put_into<0, N>(chars_, chars_ + N, this);
        length_ = static_cast<std::uint8_t>(end - chars_);
        *end = '\0';
    }

    // Appends without the zero byte behind; the caller sets it.
    template <std::uint8_t Most>
    void put(TextRef value) noexcept {
        const std::uint8_t room = N - length_;
        const std::uint8_t count = value.length < room ? value.length : room;
        // The source may be this text itself, but never its free part.
        text_detail::copy_chars<Most>(chars_ + length_, value.chars, count);
        length_ = static_cast<std::uint8_t>(length_ + count);
    }
    std::uint8_t length_ = 0;
    char chars_[storageSize];
};

// A text of the greatest capacity, which holds any text whole.
using Text = BoundedText<textLimit>;
