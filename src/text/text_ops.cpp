#include "text/text_ops.hpp"

#include <array>

#include "exit.hpp"

namespace {

constexpr char blank = ' ';
constexpr char tab = '\t';

// A text made of n characters of source from offset first on.
Text piece(TextRef source, std::uint8_t first, std::uint8_t n) noexcept {
    return Text(TextRef(source.chars + first, n));
}

// Maps the bytes from..to (an ASCII letter range) by adding delta.
Text map_letters(TextRef text, char from, char to, int delta) noexcept {
    char mapped[textLimit];
    for (std::uint8_t i = 0; i < text.length; ++i) {
        char c = text.chars[i];
        mapped[i] = (c >= from && c <= to) ? static_cast<char>(c + delta) : c;
    }
    return Text(TextRef(mapped, text.length));
}

}  // namespace

Text text_upper(TextRef text) noexcept { return map_letters(text, 'a', 'z', 'A' - 'a'); }

Text text_lower(TextRef text) noexcept { return map_letters(text, 'A', 'Z', 'a' - 'A'); }

Pos text_find(TextRef needle, TextRef haystack) noexcept {
    if (needle.length == 0 || needle.length > haystack.length) {
        return 0;
    }
    const int last = haystack.length - needle.length;
    for (int p = 0; p <= last; ++p) {
        if (std::memcmp(haystack.chars + p, needle.chars, needle.length) == 0) {
            return static_cast<Pos>(p + 1);
        }
    }
    return 0;
}

Text text_sub(TextRef source, Pos start, Count count) noexcept {
    if (start < 1 || start > source.length) {
        return Text();
    }
    const auto first = static_cast<std::uint8_t>(start - 1);
    const std::uint8_t rest = source.length - first;
    return piece(source, first, count < rest ? static_cast<std::uint8_t>(count) : rest);
}

Text text_trim_right(TextRef text) noexcept {
    std::uint8_t end = text.length;
    while (end > 0 && text.chars[end - 1] == blank) {
        --end;
    }
    return piece(text, 0, end);
}

Text text_trim_left(TextRef text) noexcept {
    std::uint8_t first = 0;
    while (first < text.length && (text.chars[first] == blank || text.chars[first] == tab)) {
        ++first;
    }
    return piece(text, first, text.length - first);
}

Text text_trim(TextRef text) noexcept { return text_trim_left(text_trim_right(text)); }

Text text_spaces(Count n) noexcept {
    static constexpr auto blanks = [] {
        std::array<char, textLimit> run{};
        run.fill(blank);
        return run;
    }();
    return piece(TextRef(blanks.data(), textLimit), 0, n < textLimit ? static_cast<std::uint8_t>(n) : textLimit);
}

Text text_char(Count code) noexcept {
    const char c = static_cast<char>(code & 0xFF);
    return Text(TextRef(&c, c == '\0' ? 0 : 1));
}

Text text_concat(TextRef first, TextRef second) {
    if (first.length + second.length >= textLimit) {
        run_failure(failureConcatTooLong);
    }
    Text joined(first);
    joined.append(second);
    return joined;
}
