// FOLIAN.COM's memory functions (src/platform/dos/memory.cpp) against a
// plain model: every length up to past a record and a few long ones, at
// every alignment of both ends, every overlap of a move up to past a
// word's step in both directions, memchr's byte at every place (a zero
// byte among others too) and memcmp's first difference at every place,
// with bytes above 7Fh. The guard bytes around every target must stay.
// Shared by the host's test (the 386 code built for the host, against its
// C library) and MEMORY.COM (the code as FOLIAN.COM has it, inside DOS,
// against plain loops). Each case that differs is handed to report(what,
// numbers) with the numbers that say which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace memory_checks {

using Copy = void* (*)(void*, const void*, std::size_t);
using Set = void* (*)(void*, int, std::size_t);
using Find = void* (*)(const void*, int, std::size_t);
using Compare = int (*)(const void*, const void*, std::size_t);
// memchr called with the zero flag set or clear: the flags it finds must
// not change what it gives.
using FindWithZeroFlag = void* (*)(const void*, int, std::size_t, bool);

struct Functions {
    Copy copy;
    Copy move;
    Set set;
    Find find;
    Compare compare;
    FindWithZeroFlag findWithZeroFlag;
};

constexpr unsigned guardBytes = 16;
constexpr unsigned alignments = 4;
constexpr unsigned shortMost = 72;  // every length up to past a record of 65
constexpr unsigned longLengths[] = {255, 256, 1023, 1024, 1027};
constexpr unsigned longest = 1027;
constexpr int farthestOverlap = 9;  // a move's distances, both ways: past two words
constexpr char guard = '\xA5';

// The room every case works in: guard bytes, the alignments, the longest
// length and the farthest overlap, guard bytes again.
constexpr unsigned roomBytes = guardBytes + alignments + farthestOverlap + longest + farthestOverlap + guardBytes;

struct Rooms {
    char source[roomBytes];
    char target[roomBytes];
    char model[roomBytes];
};

// The lengths a case runs at: all short ones, then the long ones.
template <class Each>
void each_length(Each each) {
    for (unsigned n = 0; n <= shortMost; ++n) {
        each(n);
    }
    for (const unsigned n : longLengths) {
        each(n);
    }
}

// The places in n bytes that a case puts its byte at, and n for none:
// every one in a short run; in a long one those at both ends, around the
// word steps there, and the middle.
template <class Each>
void each_place(unsigned n, Each each) {
    for (unsigned at = 0; at <= n; ++at) {
        if (n <= shortMost || at < 2 * alignments || at + 2 * alignments > n || at == n / 2) {
            each(at);
        }
    }
}

// The rooms are set up byte by byte through volatile stores, which the
// compiler can't turn into calls of the functions under test.
inline void fill_pattern(char* bytes, unsigned count, unsigned seed) {
    volatile char* const to = bytes;
    for (unsigned i = 0; i < count; ++i) {
        to[i] = static_cast<char>((i + seed) * 37 + 11);
    }
}

inline void fill(char* bytes, unsigned count, char c) {
    volatile char* const to = bytes;
    for (unsigned i = 0; i < count; ++i) {
        to[i] = c;
    }
}

inline void copy_plain(char* to, const char* from, unsigned count) {
    volatile char* const target = to;
    for (unsigned i = 0; i < count; ++i) {
        target[i] = from[i];
    }
}

// The first place where the two rooms differ; roomBytes when none does.
inline unsigned first_difference(const char* a, const char* b) {
    for (unsigned i = 0; i < roomBytes; ++i) {
        if (a[i] != b[i]) {
            return i;
        }
    }
    return roomBytes;
}

inline unsigned place(const void* found, const char* base) {
    return found == nullptr ? roomBytes : static_cast<unsigned>(static_cast<const char*>(found) - base);
}

inline int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// memcpy at every pair of alignments; memset of several values, also
// with bits above the byte, at every alignment.
template <class Report>
void check_copies_and_sets(const Functions& under, const Functions& model, Rooms& r, Report& report) {
    each_length([&](unsigned n) {
        for (unsigned from = 0; from < alignments; ++from) {
            for (unsigned to = 0; to < alignments; ++to) {
                fill_pattern(r.source, roomBytes, n);
                fill(r.target, roomBytes, guard);
                fill(r.model, roomBytes, guard);
                char* const at = r.target + guardBytes + to;
                void* const given = under.copy(at, r.source + guardBytes + from, n);
                model.copy(r.model + guardBytes + to, r.source + guardBytes + from, n);
                const unsigned wrong = first_difference(r.target, r.model);
                if (wrong != roomBytes || given != at) {
                    report("memcpy (length, source and target alignment; first wrong byte, gave its target)",
                           {n, from, to, wrong, given == at ? 1U : 0U});
                }
            }
        }
        for (const int value : {0, 0x41, 0x80, 0xFF, 0x1A5, -1, -0x80}) {
            for (unsigned to = 0; to < alignments; ++to) {
                fill(r.target, roomBytes, guard);
                fill(r.model, roomBytes, guard);
                char* const at = r.target + guardBytes + to;
                void* const given = under.set(at, value, n);
                model.set(r.model + guardBytes + to, value, n);
                const unsigned wrong = first_difference(r.target, r.model);
                if (wrong != roomBytes || given != at) {
                    report("memset (length, value, alignment; first wrong byte, gave its target)",
                           {n, static_cast<unsigned>(value), to, wrong, given == at ? 1U : 0U});
                }
            }
        }
    });
}

// memmove within one room, the target every distance from the source up
// to the farthest overlap, both ways, and at no overlap; every alignment
// of the source.
template <class Report>
void check_moves(const Functions& under, const Functions& model, Rooms& r, Report& report) {
    each_length([&](unsigned n) {
        for (int distance = -farthestOverlap; distance <= farthestOverlap; ++distance) {
            for (unsigned from = 0; from < alignments; ++from) {
                const unsigned start = guardBytes + farthestOverlap + from;
                fill_pattern(r.target, roomBytes, n);
                fill_pattern(r.model, roomBytes, n);
                char* const at = r.target + start + distance;
                void* const given = under.move(at, r.target + start, n);
                model.move(r.model + start + distance, r.model + start, n);
                const unsigned wrong = first_difference(r.target, r.model);
                if (wrong != roomBytes || given != at) {
                    report("memmove (length, distance + 9, source alignment; first wrong byte, gave its target)",
                           {n, static_cast<unsigned>(distance + farthestOverlap), from, wrong, given == at ? 1U : 0U});
                }
            }
        }
    });
}

// memchr: the byte at every place, again behind it and just outside the
// count on both sides; and missing. A zero byte among others, others
// among zero bytes, bytes above 7Fh, and values with bits above the byte.
template <class Report>
void check_finds(const Functions& under, const Functions& model, Rooms& r, Report& report) {
    struct Needle {
        int value;
        char other;
    };
    const Needle needles[] = {{0, 'a'}, {'a', '\0'}, {'.', ' '}, {0x80, 0x7F}, {0xFF, '\0'}, {-1, 'x'}, {0x120, '!'}};
    each_length([&](unsigned n) {
        for (const Needle needle : needles) {
            const char byte = static_cast<char>(needle.value);
            for (unsigned off = 0; off < alignments; ++off) {
                char* const s = r.source + guardBytes + off;
                each_place(n, [&](unsigned hit) {
                    fill(s - 1, n + 2, needle.other);
                    s[-1] = byte;
                    s[n] = byte;
                    if (hit < n) {
                        s[hit] = byte;
                        if (hit + 2 < n) {
                            s[hit + 2] = byte;
                        }
                    }
                    const unsigned got = place(under.find(s, needle.value, n), s);
                    const unsigned want = place(model.find(s, needle.value, n), s);
                    if (got != want) {
                        report("memchr (length, value, alignment, place; found, the model's)",
                               {n, static_cast<unsigned>(needle.value), off, hit, got, want});
                    }
                });
            }
        }
    });
    // A count of 0 finds nothing, the byte right there or not, whatever
    // the zero flag holds on the way in.
    for (const bool zeroFlag : {false, true}) {
        for (unsigned off = 0; off < alignments; ++off) {
            char* const s = r.source + guardBytes + off;
            fill(r.source, roomBytes, '\0');
            const unsigned got = place(under.findWithZeroFlag(s, 0, 0, zeroFlag), s);
            const unsigned whole = place(under.findWithZeroFlag(s, 0, 1, zeroFlag), s);
            if (got != roomBytes || whole != 0) {
                report("memchr with the zero flag given (flag, alignment; found in 0 bytes, in 1)",
                       {zeroFlag ? 1U : 0U, off, got, whole});
            }
        }
    }
}

// memcmp: equal runs, and the first difference at every place, both ways
// and across 80h, with the bytes behind the count differing too; a count
// of 0 with the bytes before and at the start differing.
template <class Report>
void check_compares(const Functions& under, const Functions& model, Rooms& r, Report& report) {
    struct Pair {
        char low;
        char high;
    };
    const Pair pairs[] = {{'a', 'b'}, {'\x01', '\xFF'}, {'\x7F', '\x80'}, {'\0', '\x01'}};
    each_length([&](unsigned n) {
        for (unsigned offA = 0; offA < alignments; ++offA) {
            for (unsigned offB = 0; offB < alignments; offB += 3) {
                char* const a = r.source + guardBytes + offA;
                char* const b = r.target + guardBytes + offB;
                for (const Pair pair : pairs) {
                    each_place(n, [&](unsigned at) {
                        fill_pattern(a, n, 0);
                        copy_plain(b, a, n);
                        a[-1] = pair.low;
                        b[-1] = pair.high;
                        a[n] = pair.high;
                        b[n] = pair.low;
                        for (const bool lowFirst : {false, true}) {
                            if (at < n) {
                                a[at] = lowFirst ? pair.low : pair.high;
                                b[at] = lowFirst ? pair.high : pair.low;
                            }
                            const int got = sign(under.compare(a, b, n));
                            const int want = sign(model.compare(a, b, n));
                            if (got != want) {
                                report("memcmp (length, alignments, place, bytes; sign + 1, the model's)",
                                       {n, offA * 4 + offB, at, static_cast<unsigned char>(pair.high),
                                        static_cast<unsigned>(got + 1), static_cast<unsigned>(want + 1)});
                            }
                        }
                    });
                }
            }
        }
    });
}

template <class Report>
void check_all(const Functions& under, const Functions& model, Rooms& rooms, Report& report) {
    check_copies_and_sets(under, model, rooms, report);
    check_moves(under, model, rooms, report);
    check_finds(under, model, rooms, report);
    check_compares(under, model, rooms, report);
}

}  // namespace memory_checks
