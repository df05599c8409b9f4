// A character array that is not a constant is no literal: its bytes may
// change, or never have been written. A join does not take it.
#include "text/text_ops.hpp"

void joined(Text& t) {
    char buf[8] = "ab";
    t = text_concat(buf, "x");
}
