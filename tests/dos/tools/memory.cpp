// MEMORY.COM, a helper of the DOS tests: FOLIAN.COM's memory functions
// (memory.cpp, linked into every DOS program here as into FOLIAN.COM),
// in the 386's 16-bit forms, against plain byte loops, inside DOS.
//
//   MEMORY       runs every case of memory_checks.hpp; each that differs
//                from the plain loop is a line on standard output, then a
//                last line says what was run. ERRORLEVEL 0 when none
//                differs, 1 otherwise.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "differences.hpp"
#include "machine.hpp"
#include "memory_checks.hpp"

namespace {

// ---- The plain loops ------------------------------------------------------

void* copy_model(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<volatile char*>(to);
    const auto* s = static_cast<const char*>(from);
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = s[i];
    }
    return to;
}

// From the end down when the target lies above the source.
void* move_model(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<volatile char*>(to);
    const auto* s = static_cast<const volatile char*>(from);
    if (d > s) {
        for (std::size_t i = n; i > 0; --i) {
            d[i - 1] = s[i - 1];
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            d[i] = s[i];
        }
    }
    return to;
}

void* set_model(void* to, int c, std::size_t n) {
    auto* d = static_cast<volatile char*>(to);
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = static_cast<char>(c);
    }
    return to;
}

void* find_model(const void* s, int c, std::size_t n) {
    const auto* p = static_cast<const volatile unsigned char*>(s);
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] == static_cast<unsigned char>(c)) {
            return const_cast<unsigned char*>(const_cast<const unsigned char*>(p) + i);
        }
    }
    return nullptr;
}

int compare_model(const void* a, const void* b, std::size_t n) {
    const auto* p = static_cast<const volatile unsigned char*>(a);
    const auto* q = static_cast<const volatile unsigned char*>(b);
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] != q[i]) {
            return p[i] < q[i] ? -1 : 1;
        }
    }
    return 0;
}

void* find_model_with_zero_flag(const void* s, int c, std::size_t n, bool /*zeroFlag*/) { return find_model(s, c, n); }

// ---- The functions under test ----------------------------------------------

// Through pointers the compiler can't see through, so that each call is
// one of memory.cpp's functions and not the compiler's own code for it.
void* (*volatile memcpyUnder)(void*, const void*, std::size_t) = memcpy;
void* (*volatile memmoveUnder)(void*, const void*, std::size_t) = memmove;
void* (*volatile memsetUnder)(void*, int, std::size_t) = memset;
const void* (*volatile memchrUnder)(const void*, int, std::size_t) = memchr;  // C++'s const form
int (*volatile memcmpUnder)(const void*, const void*, std::size_t) = memcmp;

void* copy_under(void* to, const void* from, std::size_t n) { return memcpyUnder(to, from, n); }
void* move_under(void* to, const void* from, std::size_t n) { return memmoveUnder(to, from, n); }
void* set_under(void* to, int c, std::size_t n) { return memsetUnder(to, c, n); }
void* find_under(const void* s, int c, std::size_t n) { return const_cast<void*>(memchrUnder(s, c, n)); }
int compare_under(const void* a, const void* b, std::size_t n) { return memcmpUnder(a, b, n); }

// memchr called straight from assembly (its arguments in EAX, EDX and
// ECX, as the DOS build passes them), with the zero flag set or cleared
// just before the call.
void* find_under_with_zero_flag(const void* s, int c, std::size_t n, bool zeroFlag) {
    void* found = const_cast<void*>(s);  // in EAX: the first argument, then the result
    if (zeroFlag) {
        asm volatile("pushfl\n\torl $0x40, (%%esp)\n\tpopfl\n\tcalll memchr"
                     : "+a"(found), "+d"(c), "+c"(n)
                     :
                     : "memory", "cc");
    } else {
        asm volatile("pushfl\n\tandl $~0x40, (%%esp)\n\tpopfl\n\tcalll memchr"
                     : "+a"(found), "+d"(c), "+c"(n)
                     :
                     : "memory", "cc");
    }
    return found;
}

constinit memory_checks::Rooms rooms = {};

}  // namespace

extern "C" [[noreturn, gnu::used]] void dos_main() {
    const memory_checks::Functions under = {copy_under, move_under,    set_under,
                                            find_under, compare_under, find_under_with_zero_flag};
    const memory_checks::Functions model = {copy_model, move_model,    set_model,
                                            find_model, compare_model, find_model_with_zero_flag};
    auto report = [](const char* what, std::initializer_list<unsigned> values) { differ(what, values); };
    memory_checks::check_all(under, model, rooms, report);
    put("MEMORY: memcpy, memmove, memset, memchr and memcmp, ");
    put_number(differences);
    put(" differing");
    end_line();
    dos::exit(differences == 0 ? 0 : differs);
}
