// TEXTS.COM, a helper of the DOS tests: the text code's own paths for the
// 386, as FOLIAN.COM compiles them (text_find with one character, copies
// of 16 bytes or more), against plain byte loops, inside DOS.
//
//   TEXTS        runs every case; each that differs from the plain loop
//                is a line on standard output, then a last line says what
//                was run. ERRORLEVEL 0 when none differs, 1 otherwise.
//
// text_find: each needle byte at every place of haystacks of every length
// from 1 to 255 at four alignments, and missing, and in a text at a fixed
// place; the byte also sits just outside the haystack on both sides and
// behind the hit, so a scan that reads outside its text or passes its
// first hit is seen. Copies: every
// length up to the largest of several bounds, with both ends at four
// alignments; the bytes around the target must stay as they were.
#include <cstdint>
#include <initializer_list>

#include "differences.hpp"
#include "machine.hpp"
#include "text/text_ops.hpp"

namespace {

// ---- text_find with one character ---------------------------------------

// The plain rule: the position of the first c among the n bytes, 0 for none.
unsigned find_model(char c, const char* chars, unsigned n) noexcept {
    for (unsigned i = 0; i < n; ++i) {
        if (chars[i] == c) {
            return i + 1;
        }
    }
    return 0;
}

constinit char haystackRoom[4 + textLimit + 2] = {};
constinit unsigned finds = 0;

// needle at offset hit (none when hit is n) of a haystack of n bytes that
// starts off bytes into the room; the needle also just before and behind
// the haystack, and behind the hit.
void check_find(char needle, char other, unsigned off, unsigned n, unsigned hit) noexcept {
    char* const hay = haystackRoom + 1 + off;
    for (unsigned i = 0; i < n; ++i) {
        hay[i] = other;
    }
    hay[-1] = needle;
    hay[n] = needle;
    if (hit < n) {
        hay[hit] = needle;
        if (hit + 2 < n) {
            hay[hit + 2] = needle;
        }
    }
    const char needleText[1] = {needle};
    const Pos got = text_find(TextRef(needleText, 1), TextRef(hay, static_cast<std::uint8_t>(n)));
    const unsigned want = find_model(needle, hay, n);
    ++finds;
    if (static_cast<unsigned>(got) != want) {
        differ("text_find (byte, alignment, length; found, the loop's)",
               {static_cast<unsigned char>(needle), off, n, static_cast<unsigned>(got), want});
    }
}

// A haystack at a fixed place, as FOLIAN.COM's line is: there the scan
// takes the text's address as a constant, not in a register.
constinit char placedHay[1 + 32 + 1] = {};

void check_placed_find(unsigned n, unsigned hit) noexcept {
    for (unsigned i = 0; i < sizeof placedHay; ++i) {
        placedHay[i] = i == 0 || i == n + 1 || i == hit + 1 ? '.' : 'o';
    }
    const Pos got = text_find(TextRef(".", 1), TextRef(placedHay + 1, static_cast<std::uint8_t>(n)));
    const unsigned want = find_model('.', placedHay + 1, n);
    ++finds;
    if (static_cast<unsigned>(got) != want) {
        differ("text_find in a text at a fixed place (length, hit; found, the loop's)",
               {n, hit, static_cast<unsigned>(got), want});
    }
}

void check_finds() noexcept {
    for (unsigned n = 1; n + 2 <= sizeof placedHay; ++n) {
        for (unsigned hit = 0; hit <= n; ++hit) {
            check_placed_find(n, hit);
        }
    }
    // A blank and a dot, as the run looks for, and bytes with the top bit.
    constexpr char needles[] = {' ', '.', '\x80', '\xFF'};
    for (const char needle : needles) {
        const char other = static_cast<char>(needle ^ 0x41);
        for (unsigned off = 0; off < 4; ++off) {
            for (unsigned n = 1; n <= textLimit; ++n) {
                for (unsigned hit = 0; hit <= n; ++hit) {
                    check_find(needle, other, off, n, hit);
                }
            }
        }
    }
}

// ---- Copies ---------------------------------------------------------------

constexpr char guard = '\xA5';
constexpr unsigned margin = 8;
constinit char source[4 + textLimit] = {};
constinit char target[margin + 4 + textLimit + margin] = {};
constinit unsigned copies = 0;

template <std::size_t Most>
[[gnu::noinline]] void copy_under_test(char* to, const char* from, std::size_t n) noexcept {
    text_detail::copy_chars<Most>(to, from, n);
}

// n bytes at every pair of alignments, by copy_chars<Most>; the target's
// bytes must be the source's, and every byte around them the guard.
template <std::size_t Most>
void check_copies() noexcept {
    for (unsigned i = 0; i < sizeof source; ++i) {
        source[i] = static_cast<char>(i * 37 + 11);
    }
    for (unsigned n = 0; n <= Most; ++n) {
        for (unsigned fromOff = 0; fromOff < 4; ++fromOff) {
            for (unsigned toOff = 0; toOff < 4; ++toOff) {
                for (char& c : target) {
                    c = guard;
                }
                char* const to = target + margin + toOff;
                const char* const from = source + fromOff;
                copy_under_test<Most>(to, from, n);
                ++copies;
                unsigned wrong = sizeof target;
                for (unsigned i = 0; i < sizeof target && wrong == sizeof target; ++i) {
                    const char* const at = target + i;
                    const bool inside = at >= to && at < to + n;
                    if (*at != (inside ? from[at - to] : guard)) {
                        wrong = i;
                    }
                }
                if (wrong != sizeof target) {
                    differ("copy_chars (at most, length, source and target alignment; first wrong byte)",
                           {Most, n, fromOff, toOff, wrong});
                }
            }
        }
    }
}

}  // namespace

extern "C" [[noreturn, gnu::used]] void dos_main() {
    check_finds();
    // Bounds at and around the word and the 16-byte steps, the fields of a
    // record and the longest text.
    check_copies<15>();
    check_copies<16>();
    check_copies<17>();
    check_copies<31>();
    check_copies<32>();
    check_copies<33>();
    check_copies<50>();
    check_copies<64>();
    check_copies<65>();
    check_copies<textLimit>();
    put("TEXTS: ");
    put_number(finds);
    put(" finds and ");
    put_number(copies);
    put(" copies, ");
    put_number(differences);
    put(" differing");
    end_line();
    dos::exit(differences == 0 ? 0 : differs);
}
