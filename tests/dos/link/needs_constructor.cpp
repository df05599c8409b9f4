// A program that the DOS link must refuse: a program-wide variable whose
// value is only known when code runs, so it needs a constructor, which no
// code of a .COM runs.
#include <cstdint>

#include "machine.hpp"

namespace {

[[gnu::noinline]] std::uint8_t status_at_start() noexcept {
    std::uint8_t value = 0;
    asm volatile("movb $3, %0" : "=q"(value));
    return value;
}

std::uint8_t status = status_at_start();

}  // namespace

extern "C" [[noreturn]] void dos_main() { dos::exit(status); }
