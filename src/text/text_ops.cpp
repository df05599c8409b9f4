#include "text/text_ops.hpp"

#include "exit.hpp"

void text_detail::too_long() { run_failure(failureConcatTooLong); }
