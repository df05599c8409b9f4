// A TextRef that keeps borrowing the scratch text of a join after the
// expression has ended: clang's -Wdangling must say so.
#include "text/text_ops.hpp"

TextRef kept(TextRef a) {
    TextRef r = text_trim(text_concat(a, " "));
    return text_sub(r, 1, 2);
}
