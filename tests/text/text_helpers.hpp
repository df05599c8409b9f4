// Moving between std::string and texts in tests.
#pragma once

#include <string>

#include "text/bounded_text.hpp"

inline std::string as_string(TextRef text) { return {text.chars, text.length}; }
inline TextRef as_text(const std::string& s) { return text_bytes(s.data(), s.size()); }
