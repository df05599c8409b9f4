#include "startup.hpp"

#include "conversion.hpp"
#include "exit.hpp"
#include "platform/platform.hpp"
#include "text/characters.hpp"

namespace {

// The length of the typed text in bytes: up to the first CR or LF.
std::size_t typed_length(const char* bytes, std::size_t count) noexcept {
    std::size_t n = 0;
    while (n < count && bytes[n] != characters::cr && bytes[n] != characters::lf) {
        ++n;
    }
    return n;
}

}  // namespace

TextRef typed_tail(const char* bytes, std::size_t count) noexcept {
    return text_bytes(bytes, typed_length(bytes, count));
}

Text command_tail(int argc, const char* const argv[]) noexcept {
    Text tail;
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        tail.append(" ");
        const char* arg = argv[i];
        std::size_t whole = 0;
        while (arg[whole] != '\0' && whole < textLimit) {
            ++whole;
        }
        const TextRef typed = typed_tail(arg, whole);
        tail.append(typed);
        if (typed.length < whole) {
            break;  // a line break ends the command line
        }
    }
    return tail;
}

void run_program(TextRef commandTail) {
    platform::start(commandTail);
    exit_process(run_conversion(commandTail));
}
