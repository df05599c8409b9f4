// A named join can't be stored: only the expression that makes it can.
#include "text/text_ops.hpp"

void stored(TextRef line) {
    auto join = text_concat(line, ".");
    Text text;
    text = join;
}
