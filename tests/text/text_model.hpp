// The text operations on std::string, as their rules state them: the plain
// model that the text tests and the text fuzzer compare the text code with.
#pragma once

#include <string>

namespace text_model {

// count is read as an unsigned 16-bit number: a negative one takes the rest.
inline std::string sub(const std::string& s, int start, int count) {
    const int k = count < 0 ? 65536 + count : count;
    if (start < 1 || start > static_cast<int>(s.size())) {
        return "";
    }
    return s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(k));
}

inline std::string mapped(std::string s, char from, char to) {
    for (char& c : s) {
        c = c >= from && c <= to ? static_cast<char>(c ^ 0x20) : c;
    }
    return s;
}
inline std::string lower(const std::string& s) { return mapped(s, 'A', 'Z'); }
inline std::string upper(const std::string& s) { return mapped(s, 'a', 'z'); }

// Trailing blanks, then leading blanks and tabs.
inline std::string trim(const std::string& s) {
    const std::size_t end = s.find_last_not_of(' ');
    const std::string right = end == std::string::npos ? "" : s.substr(0, end + 1);
    const std::size_t first = right.find_first_not_of(" \t");
    return first == std::string::npos ? "" : right.substr(first);
}

// The position (from 1) of the first whole occurrence; 0 for none, and
// for an empty needle.
inline int find(const std::string& needle, const std::string& haystack) {
    const std::size_t at = haystack.find(needle);
    return needle.empty() || at == std::string::npos ? 0 : static_cast<int>(at + 1);
}

}  // namespace text_model
