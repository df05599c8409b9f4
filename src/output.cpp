#include "output.hpp"

#include "exit.hpp"
#include "platform/platform.hpp"

void console_newline() noexcept { platform::console_write("\n", 1); }

void console_print(TextRef text) noexcept {
    console_newline();
    platform::console_write(text.chars, text.length);
}

void write_record(TextRef text, Count byteCount) {
    const Count count = byteCount < text.length ? byteCount : text.length;
    const ErrorNumber error = platform::stdout_write(text.chars, count);
    if (error != 0) {
        run_failure(error);
    }
}
