// As char_buffer.cpp, for a TextRef.
#include "text/text_ops.hpp"

Pos found(TextRef t) {
    char buf[8] = "ab";
    return text_find(buf, t);
}
