// A join returned from the function whose temporary it borrows: clang's
// -Wreturn-stack-address must say so.
#include "text/text_ops.hpp"

Text made_here();

auto returned() { return text_concat(made_here(), "."); }
