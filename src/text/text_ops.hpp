// The operations on texts. They read their arguments, never change them,
// and return a new text or a number.
#pragma once

#include "text/bounded_text.hpp"

// Byte-for-byte equality of two texts.
inline bool text_equal(TextRef a, TextRef b) noexcept {
    return a.length == b.length && std::memcmp(a.chars, b.chars, a.length) == 0;
}

Text text_upper(TextRef text) noexcept;
Text text_lower(TextRef text) noexcept;
// The position of the first occurrence of needle in haystack; 0 when there
// is none, and always 0 for an empty needle or haystack.
Pos text_find(TextRef needle, TextRef haystack) noexcept;
// At most count characters of source from position start on; empty for a
// start below 1 or past the end.
Text text_sub(TextRef source, Pos start, Count count) noexcept;
// Drops trailing blanks only.
Text text_trim_right(TextRef text) noexcept;
// Drops leading blanks and tabs.
Text text_trim_left(TextRef text) noexcept;
// text_trim_right, then text_trim_left.
Text text_trim(TextRef text) noexcept;
// n blanks; n above 255 gives 255, all that a text can hold.
Text text_spaces(Count n) noexcept;
// The one character given by the low 8 bits of code; empty when they are 0.
Text text_char(Count code) noexcept;
// first followed by second. A result of 255 characters or more is a run
// failure (303), not a result.
Text text_concat(TextRef first, TextRef second);
