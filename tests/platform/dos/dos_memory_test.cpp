// FOLIAN.COM's memory functions, its 386 code built for this 32-bit x86
// machine under other names (dos_memcpy and so on), against the host's C
// library: every length, alignment and overlap that matters, and memchr
// entered with the zero flag set and clear. MEMORY.COM runs the same
// checks inside DOS on the code as FOLIAN.COM has it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>

#include "../../dos/tools/memory_checks.hpp"

extern "C" {
void* dos_memcpy(void* to, const void* from, std::size_t n);
void* dos_memmove(void* to, const void* from, std::size_t n);
void* dos_memset(void* to, int c, std::size_t n);
void* dos_memchr(const void* s, int c, std::size_t n);
int dos_memcmp(const void* a, const void* b, std::size_t n);
}

namespace {

// dos_memchr called straight from assembly, with the flags register's
// zero flag set or cleared just before the call, so that no compiled code
// between sets it.
void* dos_memchr_with_zero_flag(const void* s, int c, std::size_t n, bool zeroFlag) {
    constexpr unsigned zeroFlagBit = 0x40;
    const unsigned flag = zeroFlag ? zeroFlagBit : 0;
    void* found = nullptr;
    asm volatile(
        "pushl %[n]\n\tpushl %[c]\n\tpushl %[s]\n\t"
        "pushfl\n\tandl %[clear], (%%esp)\n\torl %[flag], (%%esp)\n\tpopfl\n\t"
        "call dos_memchr\n\t"
        "addl $12, %%esp"
        : "=a"(found)
        : [s] "r"(s), [c] "r"(c), [n] "r"(n), [clear] "i"(~zeroFlagBit), [flag] "r"(flag)
        : "ecx", "edx", "memory", "cc");
    return found;
}

void* host_memchr(const void* s, int c, std::size_t n) { return const_cast<void*>(std::memchr(s, c, n)); }
void* host_memchr_with_zero_flag(const void* s, int c, std::size_t n, bool /*zeroFlag*/) {
    return host_memchr(s, c, n);
}

TEST(DosMemory, FunctionsAreTheCLibrarysOnEveryLengthAlignmentAndOverlap) {
    const memory_checks::Functions under = {dos_memcpy, dos_memmove, dos_memset,
                                            dos_memchr, dos_memcmp,  dos_memchr_with_zero_flag};
    const memory_checks::Functions model = {std::memcpy, std::memmove, std::memset,
                                            host_memchr, std::memcmp,  host_memchr_with_zero_flag};
    static memory_checks::Rooms rooms;
    int differing = 0;
    auto report = [&](const char* what, std::initializer_list<unsigned> values) {
        if (++differing > 20) {
            return;
        }
        std::ostringstream shown;
        shown << what << ":";
        for (const unsigned value : values) {
            shown << ' ' << value;
        }
        ADD_FAILURE() << shown.str();
    };
    memory_checks::check_all(under, model, rooms, report);
    EXPECT_EQ(differing, 0);
}

}  // namespace
