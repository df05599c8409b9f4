#include "output.hpp"

#include "platform/platform.hpp"

void console_newline() noexcept { platform::console_write("\n", 1); }

void console_print(TextRef text) noexcept {
    console_newline();
    platform::console_write(text.chars, text.length);
}
