// A named join can't be joined or mapped either: its sources may have
// changed since it was made. (Cast with std::move it can, as a forwarding
// reference can't tell it from one made in the expression.)
#include "text/text_ops.hpp"

void joined(Text& a) {
    auto join = text_concat(a, "!");
    a = "zz";
    const Text out = text_concat(join, "?");
    static_cast<void>(out);
}
