// A join kept in a variable and then moved into a text: its sources may
// have changed since, so it must not be stored. A result is stored only
// by value, which a moved one can't be.
#include <utility>

#include "text/text_ops.hpp"

void stored(Text& a) {
    auto join = text_concat(a, "!");
    a = "zz";
    Text out;
    out = std::move(join);
}
