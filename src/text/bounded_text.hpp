// Bounded texts: strings of 0 to N single-byte characters kept inside the
// object. No heap, no locale: characters are bytes, and the byte 0 never
// belongs to a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// A 1-based character position; 0 means "nothing found".
using Pos = std::int16_t;
// A count that the operations read as unsigned: a negative difference of
// positions passed here stands for 65536 + it, that is "the whole rest".
using Count = std::uint16_t;

// No text, intermediate results included, holds more than this.
inline constexpr std::uint8_t textLimit = 255;

// The characters of some text, borrowed for the length of a call.
struct TextRef {
    const char* chars;
    std::uint8_t length;

    constexpr TextRef(const char* bytes, std::uint8_t count) noexcept : chars(bytes), length(count) {}

    // A string literal, or a constant character array, which ends before
    // its first zero byte; a literal longer than a text can hold does not
    // compile. A character array that is not constant is no literal:
    // text_bytes takes it.
    template <std::size_t K>
    consteval TextRef(const char (&literal)[K]) noexcept : chars(literal), length(0) {
        static_assert(K - 1 <= textLimit, "a text holds at most 255 characters");
        while (length < K - 1 && literal[length] != '\0') {
            ++length;
        }
    }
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

// Copies n bytes, at most Most, between places that do not overlap, as a
// few fixed-size moves: pieces of 16, then one that ends exactly at n, and
// for short runs two overlapping moves. Texts are short, and a general copy
// routine costs more in setting up than in moving them.
template <std::size_t Most>
[[gnu::always_inline]] inline void copy_chars_folded(char* to, const char* from, std::size_t n) noexcept {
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
    copy_chars_folded<Most>(to, from, n);
}

// Moves n bytes, at most Most (up to 8), from from to to, which may
// overlap: every byte is loaded before any is stored.
template <std::size_t Most>
[[gnu::always_inline]] inline void move_chars(char* to, const char* from, std::size_t n) noexcept {
    static_assert(Most <= 8, "moved in registers: at most 8 bytes");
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

template <std::uint8_t N>
class BoundedText;

// A piece of a text variable of capacity M, as text_sub and the trims give
// it from one: its characters and the text they lie in. Every byte of that
// text's storage holds a written value (BoundedText::written), so the piece
// can be moved in a whole word as far as that storage goes; and a store
// tells it from another text by the two texts' addresses, which folds.
template <std::uint8_t M>
struct SubText {
    const char* chars;
    std::uint8_t length;
    const BoundedText<M>* text;

    constexpr operator TextRef() const noexcept { return {chars, length}; }
    // The bytes that can be read from chars on: as far as the storage goes.
    [[nodiscard]] std::size_t readable() const noexcept;
};

// An unstored result of a text operation (a join, a case mapping; see
// text_pieces.hpp): assigning it to a text copies it straight in.
template <class E>
concept TextExpression = E::isTextExpression;

// A text of capacity N. Assigning a longer value keeps its first N
// characters; a shorter one is stored as it is. The characters are always
// followed by a zero byte, so they can be handed on whole. Copies move only
// the characters in use, never the whole capacity.
template <std::uint8_t N>
class BoundedText {
    static_assert(N >= 1, "a text has a capacity of 1 to 255");

public:
    // How many bytes of the storage, from the first on, hold a written value
    // whatever the length: all N + 1, which the constructors fill, so that
    // the text, or a piece of it, can be moved in fixed-size words that read
    // past its zero byte (text_pieces.hpp, SubText).
    static constexpr std::size_t written = N + 1;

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
    template <std::uint8_t M>
    BoundedText(const SubText<M>& value) noexcept {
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
    // A piece of a text into a text of up to 8: one word, loaded whole
    // before it is stored (so a piece of this very text moves too), where
    // the piece's storage holds that word; the bytes past the piece are of
    // no account.
    template <std::uint8_t M>
    BoundedText& operator=(const SubText<M>& value) noexcept {
        using Word = std::conditional_t<(N <= 4), std::uint32_t, std::uint64_t>;
        if constexpr (N <= sizeof(Word) && sizeof(Word) <= N + 1) {
            if (value.readable() >= sizeof(Word)) {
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
    template <TextExpression E>
    [[gnu::always_inline]] BoundedText(E result) noexcept {
        fill();
        store(result);
    }
    template <TextExpression E>
    [[gnu::always_inline]] BoundedText& operator=(E result) noexcept {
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
    // piece of this text may read (see written).
    [[gnu::always_inline]] void fill() noexcept {
        if constexpr (written != 0) {
            std::memset(chars_, 0, written);
        }
    }

    template <std::uint8_t Most>
    void assign(TextRef value) noexcept {
        const std::uint8_t count = value.length < N ? value.length : N;
        if constexpr (N <= 8) {
            move_chars<Most>(chars_, value.chars, count);  // also a piece of this very text
        } else if (starts_in(value.chars, chars_, N + 1)) {
            std::memmove(chars_, value.chars, count);  // a piece of this very text
        } else {
            copy_chars<Most>(chars_, value.chars, count);
        }
        length_ = count;
        chars_[count] = '\0';
    }
    void assign(TextRef value) noexcept { assign<N>(value); }

    // Each piece of result straight into the characters, cut at the
    // capacity; by way of a scratch text when a piece lies in
    // this text where the store would overwrite it before it is read.
    // The pieces are also told this text's own address: a whole text
    // compares it with its own, which the compiler folds where they are
    // different variables (it doesn't fold a compare of their characters).
    template <class E>
    [[gnu::always_inline]] void store(const E& result) noexcept {
        if (result.piece().clashes(this, chars_, chars_ + N + 1, true)) {
            char scratch[textLimit + 1];
            assign(result.stored_in(scratch));
            return;
        }
        using P = std::remove_cvref_t<decltype(result.piece())>;
        if constexpr (N <= 64 && requires { requires P::endsInBlanks; }) {
            length_ = result.piece().template store_ending_in_blanks<N>(chars_, this);
            chars_[length_] = '\0';
            return;
        }
        char* const end = result.piece().template put_into<0, N>(chars_, chars_ + N, this);
        length_ = static_cast<std::uint8_t>(end - chars_);
        *end = '\0';
    }

    // Appends without the zero byte behind; the caller sets it.
    template <std::uint8_t Most>
    void put(TextRef value) noexcept {
        const std::uint8_t room = N - length_;
        const std::uint8_t count = value.length < room ? value.length : room;
        // The source may be this text itself, but never its free part.
        copy_chars<Most>(chars_ + length_, value.chars, count);
        length_ = static_cast<std::uint8_t>(length_ + count);
    }
    std::uint8_t length_ = 0;
    char chars_[N + 1];
};

template <std::uint8_t M>
std::size_t SubText<M>::readable() const noexcept {
    return static_cast<std::size_t>(text->data() + BoundedText<M>::written - chars);
}

// The result of every text operation: an unnamed text of capacity 255.
using Text = BoundedText<textLimit>;
