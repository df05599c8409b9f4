// The scan of the line reader's common path: the bytes that stop a run of
// ordinary characters, and the run's end found a step of several bytes at
// a time. Used by read_line, which is folded into its caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "text/characters.hpp"
#include "text/detail/bytes.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace line_scan {

// What a byte does to the line that meets it. Every byte that stops a run
// has one of the four kinds after ordinary, and read_line acts on the kind
// (look_ahead on endsInput, line_ends on the others), not on the byte; only
// the LFs that go with a CR are LFs by name (take_line_feeds).
enum class StopKind : std::uint8_t {
    ordinary,   // passes into the line; a stop byte given no kind has this one
    endsLine,   // ends the line (the LFs right behind it go with it)
    dropped,    // not kept, but counted toward the cut
    endsShown,  // kept and counted, but the line shows nothing from it on
    endsInput,  // ends the input, and is not taken
};

struct StopByte {
    char byte;
    StopKind kind = StopKind::ordinary;
};

// The bytes that stop a run of ordinary characters, each with its kind:
// the one table of them.
inline constexpr StopByte stopBytes[] = {
    {characters::cr, StopKind::endsLine},
    {characters::lf, StopKind::dropped},
    {characters::nul, StopKind::endsShown},
    {characters::ctrlZ, StopKind::endsInput},
};

// Called only where a table of stop bytes is wrong, so that the table
// (made at compile time) does not build.
void stop_byte_without_kind();
void stop_byte_listed_twice();

// For each byte whether it stops a run, from a table of stop bytes. A
// stop byte with no kind of its own (ordinary, or none of the kinds), or
// listed twice, fails the build: read_line would not know what to do with it.
template <std::size_t N>
consteval std::array<bool, 256> stops_of(const StopByte (&stops)[N]) {
    std::array<bool, 256> table{};
    for (const StopByte& stop : stops) {
        if (stop.kind == StopKind::ordinary || stop.kind > StopKind::endsInput) {
            stop_byte_without_kind();
        }
        const auto b = static_cast<unsigned char>(stop.byte);
        if (table[b]) {
            stop_byte_listed_twice();
        }
        table[b] = true;
    }
    return table;
}

// The bytes that end a run of ordinary characters, as the scans look them up.
inline constexpr std::array<bool, 256> stopsRun = stops_of(stopBytes);

// Whether byte is a stop byte of that kind. Where the byte is known only
// at run time this is a compare with each byte of the kind, and no more.
template <StopKind Kind>
constexpr bool is(char byte) noexcept {
    return [byte]<std::size_t... I>(std::index_sequence<I...>) {
        return ((stopBytes[I].kind == Kind && stopBytes[I].byte == byte) || ...);
    }
    (std::make_index_sequence<std::size(stopBytes)>{});
}

// The highest byte that stops a run. Both scans rest on it: a step, or a
// word, with no byte this low or lower holds no stop and is passed whole;
// only the bytes that low are looked up in stopsRun. It comes from the
// table, so a stop byte added there moves it.
constexpr unsigned char highestStop = [] {
    unsigned char b = 0xFF;
    while (!stopsRun[b]) {
        --b;
    }
    return b;
}();
// The word scan's test (below) finds every byte under highestStop + 1 only
// while that is 80h or less: the first such byte of a word then comes out
// of the subtraction with its high bit set, whatever the bytes above it
// hold. Checked on every build, the SSE2 one too.
static_assert(highestStop < 0x80, "the word scan finds low bytes below 80h only");

#if defined(__SSE2__)

// The widest step of the scan.
constexpr std::size_t stepBytes = 16;

// The length of the run of ordinary bytes from from, at most most of
// them, with the run copied to to on the way (one pass over the bytes),
// which has room for that many. Sixteen bytes a step, stored whole before
// they are looked at (bytes past the run's end are of no account): every
// stop byte is highestStop or below, and one saturating add of
// 7Fh - highestStop leaves the high bit clear in just the bytes that low
// (highestStop is under 80h, above); only those are looked up. One index
// for the block and the line, so that few values are live in the loop.
[[gnu::always_inline]] inline std::size_t run_length(const char* const from, std::size_t most, char* to) noexcept {
    const __m128i lowsClear = _mm_set1_epi8(static_cast<char>(0x7F - highestStop));
    std::size_t i = 0;
    // The last place where a step's bytes start that are all to be looked at.
    const std::size_t last = most - stepBytes;
    for (; most >= stepBytes && i <= last; i += stepBytes) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), bytes);
        const auto ordinary = static_cast<unsigned>(_mm_movemask_epi8(_mm_adds_epu8(bytes, lowsClear)));
        if (ordinary != 0xFFFF) {
            for (unsigned lows = ordinary ^ 0xFFFFU; lows != 0; lows &= lows - 1) {
                const std::size_t k = i + static_cast<unsigned>(__builtin_ctz(lows));
                if (stopsRun[static_cast<unsigned char>(from[k])]) {
                    return k;
                }
            }
        }
    }
    while (i != most && !stopsRun[static_cast<unsigned char>(from[i])]) {
        to[i] = from[i];
        ++i;
    }
    return i;
}

#else

// A machine word, as wide as the registers: four bytes on the 386, eight
// on a 64-bit machine.
using Word = std::uintptr_t;
constexpr Word ones = text_detail::ones<Word>;
constexpr Word highs = text_detail::highs<Word>;

// Bytes below this are low: every byte that stops a run is.
constexpr Word lowBelow = highestStop + 1;

// True when some byte of word may be low: true for every word that has
// one, and also for some words with a byte of 80h + lowBelow or above,
// which are then looked at byte by byte for nothing. So a word that gives
// false is all ordinary bytes.
constexpr bool has_low_byte(Word word) noexcept { return ((word - ones * lowBelow) & highs) != 0; }

// The widest step of the scan: four words.
constexpr std::size_t stepBytes = 4 * sizeof(Word);

// The length of the run of ordinary bytes from from, at most most of
// them, with the run copied to to on the way (one pass over the bytes),
// which has room for that many. Four words a step, each stored whole as it
// is loaded, and one test for the four: their subtractions or-ed, which
// has a high bit set just when has_low_byte holds for one of them. Then
// the first such word is looked at byte by byte (a tab, or another low
// byte that stops nothing, lets the scan go on behind it). Fewer than four
// words left: a word a step, then a byte. The steps run up to the last
// place where a whole step starts, set once, so that a step's end test is
// one compare with no count kept for it (16-bit code keeps few values in
// registers).
[[gnu::always_inline]] inline std::size_t run_length(const char* const from, std::size_t most, char* to) noexcept {
    std::size_t i = 0;
    const std::size_t last = most - stepBytes;
    while (most >= stepBytes && i <= last) {
        Word lows = 0;
        for (std::size_t j = i; j != i + stepBytes; j += sizeof(Word)) {
            Word word = 0;
            std::memcpy(&word, from + j, sizeof word);
            std::memcpy(to + j, &word, sizeof word);
            lows |= word - ones * lowBelow;
        }
        if ((lows & highs) == 0) {
            i += stepBytes;
            continue;
        }
        for (;;) {
            Word word = 0;
            std::memcpy(&word, from + i, sizeof word);
            if (has_low_byte(word)) {
                break;
            }
            i += sizeof(Word);
        }
        for (const std::size_t end = i + sizeof(Word); i != end; ++i) {
            if (stopsRun[static_cast<unsigned char>(from[i])]) {
                return i;
            }
        }
    }
    while (most - i >= sizeof(Word)) {
        Word word = 0;
        std::memcpy(&word, from + i, sizeof word);
        std::memcpy(to + i, &word, sizeof word);
        if (has_low_byte(word)) {
            for (std::size_t k = i; k != i + sizeof(Word); ++k) {
                if (stopsRun[static_cast<unsigned char>(from[k])]) {
                    return k;
                }
            }
        }
        i += sizeof(Word);
    }
    while (i != most && !stopsRun[static_cast<unsigned char>(from[i])]) {
        to[i] = from[i];
        ++i;
    }
    return i;
}

#endif

}  // namespace line_scan
