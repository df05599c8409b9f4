// folian for MS-DOS: the command tail from the program segment prefix.
#include <cstdint>

#include "startup.hpp"

// At 80h of the program's segment (the linker script places it): the
// tail's length, then its text, ended by a CR.
extern "C" const unsigned char psp_command_tail[128];

namespace {

constexpr std::uint8_t tailMost = 126;

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    const std::uint8_t length = psp_command_tail[0] < tailMost ? psp_command_tail[0] : tailMost;
    run_program(typed_tail(reinterpret_cast<const char*>(psp_command_tail + 1), length));
}
