// Stores of every shape into texts of small and large capacities, compiled
// with optimisation and warnings as errors: no branch that a capacity
// rules out may be left in for the compiler to warn about.
#include "text/text_ops.hpp"

template <std::uint8_t N>
void shapes(BoundedText<N>& t, const BoundedText<N>& same, TextRef r, const Text& whole, const BoundedText<8>& name,
            const BoundedText<3>& ext) {
    t = text_concat(text_upper(same), text_lower(same));
    t = text_concat(text_lower(t), text_upper(r));
    t = text_concat(text_lower(t), text_upper(whole));
    t = text_concat(text_upper(name), text_lower(t));
    t = text_lower(t);
    t = text_upper(r);
    t = text_upper(ext);
    t = text_lower(text_concat("AB", t));
    t = text_upper(text_lower(text_concat(t, ext)));
    t = text_concat(text_lower(t), text_spaces(N));
    t = text_concat(text_spaces(2), t);
    t = text_concat(t, text_sub(t, 1, 2));
    t = text_concat(text_sub(t, 2, 3), t);
    t = text_concat(text_lower(text_sub(t, 1, 4)), text_sub(t, 2, 3));
    t = text_lower(text_concat(t, text_sub(t, 2, 2)));
    t = text_upper(text_sub(t, 3, 9));
    t = text_concat("XY", text_sub(t, 1, 3));
    t = text_concat(text_concat(text_concat(name, "."), ext), text_char(10));
    t = text_concat(t, "a literal longer than most of the texts here");
    t = text_lower(text_lower(same));
    t = text_upper(text_upper(text_concat(t, ext)));
    t = r;
    t = whole;
    t = name;
    const BoundedText<N> made = text_concat(text_lower(name), text_upper(r));
    t = text_concat(made, t);
    const BoundedText<N> copied(t);
    t = text_concat(text_lower(copied), ext);
}

#define FOLIAN_SHAPES(N)                                                                                         \
    template void shapes<N>(BoundedText<N>&, const BoundedText<N>&, TextRef, const Text&, const BoundedText<8>&, \
                            const BoundedText<3>&);
FOLIAN_SHAPES(1)
FOLIAN_SHAPES(2)
FOLIAN_SHAPES(3)
FOLIAN_SHAPES(4)
FOLIAN_SHAPES(5)
FOLIAN_SHAPES(7)
FOLIAN_SHAPES(8)
FOLIAN_SHAPES(9)
FOLIAN_SHAPES(16)
FOLIAN_SHAPES(17)
FOLIAN_SHAPES(50)
FOLIAN_SHAPES(64)
FOLIAN_SHAPES(65)
FOLIAN_SHAPES(255)
