#include "startup.hpp"

Text command_tail(int argc, const char* const argv[]) noexcept {
    Text tail;
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        tail.append(" ");
        const char* arg = argv[i];
        const std::size_t typed = std::strcspn(arg, "\r\n");
        tail.append(text_bytes(arg, typed));
        if (arg[typed] != '\0') {
            break;
        }
    }
    return tail;
}
