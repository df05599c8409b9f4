// A join kept in a variable beyond its expression, made of a text that
// dies with that expression: clang's -Wdangling must say so.
#include "text/text_ops.hpp"

Text made_here();

void kept(TextRef line) {
    auto join = text_concat(made_here(), line);
    Text stored = static_cast<decltype(join)&&>(join);
    static_cast<void>(stored);
}
