// folian for MS-DOS: the command tail from the program segment prefix.
#include <cstdint>

#include "startup.hpp"

namespace {

// The program segment prefix, at offset 0 of the program's segment, holds
// the command tail at 80h: its length, then the text, ended by a CR.
constexpr __UINTPTR_TYPE__ tailAt = 0x80;
constexpr std::uint8_t tailMost = 126;

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    const auto* tail = reinterpret_cast<const unsigned char*>(tailAt);
    const std::uint8_t length = tail[0] < tailMost ? tail[0] : tailMost;
    run_program(typed_tail(reinterpret_cast<const char*>(tail + 1), length));
}
