// Bounded texts: strings of 0 to N single-byte characters kept inside the
// object. No heap, no locale: characters are bytes, and the byte 0 never
// belongs to a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

    // A string literal; a literal longer than a text can hold does not compile.
    template <std::size_t K>
    consteval TextRef(const char (&literal)[K]) noexcept : chars(literal), length(K - 1) {
        static_assert(K - 1 <= textLimit, "a text holds at most 255 characters");
    }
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

// A text of capacity N. Assigning a longer value keeps its first N
// characters; a shorter one is stored as it is. The characters are always
// followed by a zero byte, so they can be handed on whole. Copies move only
// the characters in use, never the whole capacity.
template <std::uint8_t N>
class BoundedText {
    static_assert(N >= 1, "a text has a capacity of 1 to 255");

public:
    static constexpr std::uint8_t capacity = N;

    BoundedText() noexcept { chars_[0] = '\0'; }
    BoundedText(TextRef value) noexcept { assign(value); }
    BoundedText(const BoundedText& other) noexcept { assign(other); }
    template <std::uint8_t M>
    BoundedText(const BoundedText<M>& other) noexcept {
        assign(other);
    }

    BoundedText& operator=(const BoundedText& other) noexcept {
        assign(other);
        return *this;
    }
    template <std::uint8_t M>
    BoundedText& operator=(const BoundedText<M>& other) noexcept {
        assign(other);
        return *this;
    }
    BoundedText& operator=(TextRef value) noexcept {
        assign(value);
        return *this;
    }
    ~BoundedText() = default;

    operator TextRef() const noexcept { return {chars_, length_}; }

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
        const std::uint8_t room = N - length_;
        const std::uint8_t count = value.length < room ? value.length : room;
        // The source may be this text itself, but never its free part.
        std::memcpy(chars_ + length_, value.chars, count);
        length_ = static_cast<std::uint8_t>(length_ + count);
        chars_[length_] = '\0';
    }

    // Stores value with every byte b replaced by map[b]; the map turns no
    // byte into 0.
    void assign_mapped(TextRef value, const char (&map)[256]) noexcept {
        const std::uint8_t count = value.length < N ? value.length : N;
        for (std::uint8_t i = 0; i < count; ++i) {
            chars_[i] = map[static_cast<unsigned char>(value.chars[i])];
        }
        length_ = count;
        chars_[count] = '\0';
    }

private:
    // The value may be a piece of this very text.
    void assign(TextRef value) noexcept {
        const std::uint8_t count = value.length < N ? value.length : N;
        std::memmove(chars_, value.chars, count);
        length_ = count;
        chars_[count] = '\0';
    }

    std::uint8_t length_ = 0;
    char chars_[N + 1];
};

// The result of every text operation: an unnamed text of capacity 255.
using Text = BoundedText<textLimit>;
