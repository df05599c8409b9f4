// The console, which the user sees apart from standard output, and the
// record writes to standard output.
#pragma once

#include "exit.hpp"
#include "platform/platform.hpp"
#include "record_write.hpp"
#include "text/bounded_text.hpp"

// Moves the console to the start of the next line.
void console_newline() noexcept;
// A line break, then the text.
void console_print(TextRef text) noexcept;
// Hands the first byteCount characters of text to standard output in one
// write. A write that fails is a run failure with the system's number.
// Inline: each platform's record_write.hpp says how the write is made.
inline void write_record(TextRef text, Count byteCount) {
    const Count count = byteCount < text.length ? byteCount : text.length;
    const ErrorNumber error = platform::stdout_write_record(text.chars, count);
    if (error != 0) {
        run_failure(error);
    }
}
