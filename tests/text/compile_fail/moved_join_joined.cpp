// A join kept in a variable and then moved into another join: as
// moved_join.cpp, it must not be taken.
#include <utility>

#include "text/text_ops.hpp"

void joined(Text& a) {
    auto join = text_concat(a, "!");
    a = "zz";
    const Text out = text_concat(std::move(join), "?");
    static_cast<void>(out);
}
