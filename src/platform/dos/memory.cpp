// The memory functions that the compiled code calls, with the 386's
// string instructions: four bytes a step where the run allows it. No C
// header is included: their declarations would clash with these.
// Pointers are offsets in the program's one segment (DS = ES), and the
// direction flag is clear whenever compiled code runs.
using size_t = decltype(sizeof 0);

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
    void* d = to;
    size_t words = n >> 2;
    size_t rest = n & 3;
    asm volatile("rep movsl\n\tmovl %3, %%ecx\n\trep movsb" : "+D"(d), "+S"(from), "+c"(words) : "r"(rest) : "memory");
    return to;
}

void* memmove(void* to, const void* from, size_t n) {
    auto* d = static_cast<char*>(to);
    const auto* s = static_cast<const char*>(from);
    if (d <= s || d >= s + n) {
        return memcpy(to, from, n);
    }
    // Overlapping with the source first: copy from the end down.
    d += n - 1;
    s += n - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
    return to;
}

void* memset(void* to, int c, size_t n) {
    void* d = to;
    const unsigned byte = static_cast<unsigned char>(c);
    const unsigned four = byte * 0x01010101U;
    size_t words = n >> 2;
    size_t rest = n & 3;
    asm volatile("rep stosl\n\tmovl %3, %%ecx\n\trep stosb" : "+D"(d), "+c"(words) : "a"(four), "r"(rest) : "memory");
    return to;
}

void* memchr(const void* s, int c, size_t n) {
    if (n == 0) {
        return nullptr;
    }
    const auto* p = static_cast<const char*>(s);
    bool found = false;
    asm volatile("repne scasb\n\tsete %2" : "+D"(p), "+c"(n), "=qm"(found) : "a"(c) : "memory", "cc");
    return found ? const_cast<char*>(p - 1) : nullptr;
}

int memcmp(const void* a, const void* b, size_t n) {
    if (n == 0) {
        return 0;
    }
    const auto* p = static_cast<const unsigned char*>(a);
    const auto* q = static_cast<const unsigned char*>(b);
    asm volatile("repe cmpsb" : "+S"(p), "+D"(q), "+c"(n) : : "memory", "cc");
    return static_cast<int>(p[-1]) - static_cast<int>(q[-1]);
}

}  // extern "C"
