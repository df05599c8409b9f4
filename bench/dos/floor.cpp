// FLOOR.COM, the floor for FOLIAN.COM: the same DOS calls and no
// conversion. Opens the file named on the command line, reads it in reads
// of the reader's block size and makes one write of a listing record's
// size to handle 1 for each CR in it. The CRs are found with REPNE SCASB,
// the 386's own byte search, so the floor spends as little as it can
// between its DOS calls.
#include <cstdint>

#include "conversion.hpp"
#include "machine.hpp"

// The command tail at 80h of the program segment prefix (the linker
// script places it): its length, then the text.
extern "C" const unsigned char psp_command_tail[128];

namespace {

constexpr std::uint8_t recordSize = ListingRecord::size;

constinit char record[recordSize] = {};
constinit char block[blockSize] = {};
constinit char name[128] = {};

// The bytes left in the run from at, after the first CR in it: the CR is
// at the end minus the count returned, minus one. Gives -1 when there is
// no CR.
int left_after_cr(const char*& at, std::uint16_t count) noexcept {
    std::uint16_t rest = count;
    bool found = false;
    asm volatile("repne scasb\n\tsete %2" : "+D"(at), "+c"(rest), "=qm"(found) : "a"('\r') : "memory", "cc");
    return found ? rest : -1;
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    // The name is the tail's first word.
    const auto* tail = reinterpret_cast<const char*>(psp_command_tail);
    const auto length = static_cast<std::uint8_t>(tail[0]);
    std::uint8_t from = 1;
    while (from <= length && tail[from] == ' ') {
        ++from;
    }
    std::uint8_t n = 0;
    while (from + n <= length && tail[from + n] != ' ' && tail[from + n] != '\r' && n + 1 < sizeof name) {
        name[n] = tail[from + n];
        ++n;
    }
    name[n] = '\0';

    for (char& c : record) {
        c = ' ';
    }
    record[recordSize - 2] = '\r';
    record[recordSize - 1] = '\n';

    const dos::Result opened = dos::open_read(name);
    if (opened.failed) {
        dos::exit(1);
    }
    for (;;) {
        const dos::Result got = dos::read(opened.value, block, blockSize);
        if (got.failed) {
            dos::exit(1);
        }
        if (got.value == 0) {
            break;
        }
        const char* at = block;
        int rest = got.value;
        while ((rest = left_after_cr(at, static_cast<std::uint16_t>(rest))) >= 0) {
            const dos::Result put = dos::write(dos::standardOutput, record, recordSize);
            if (put.failed || put.value != recordSize) {
                dos::exit(1);
            }
            if (rest == 0) {
                break;
            }
        }
    }
    static_cast<void>(dos::close(opened.value));
    dos::exit(0);
}
