// A program that the DOS link must refuse: its image holds more than the
// 16 KiB that a .COM of folian may take.
#include <cstdint>

#include "machine.hpp"

namespace {

constexpr std::uint16_t size = 16 * 1024 + 1;

// All of it is read, so none of it can be dropped.
constexpr auto table = [] {
    struct {
        std::uint8_t bytes[size];
    } t{};
    for (std::uint16_t i = 0; i < size; ++i) {
        t.bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return t;
}();

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    std::uint8_t sum = 0;
    for (const std::uint8_t* at = table.bytes; at != table.bytes + size; ++at) {
        asm volatile("" : "+r"(at));  // read as it stands, not folded
        sum = static_cast<std::uint8_t>(sum + *at);
    }
    dos::exit(sum);
}
