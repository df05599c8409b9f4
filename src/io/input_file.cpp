#include "io/input_file.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "exit.hpp"

namespace {

constexpr char cr = '\r';
constexpr char lf = '\n';
constexpr char ctrlZ = '\x1A';

// The bytes that end a run of ordinary characters.
constexpr auto stopsRun = [] {
    std::array<bool, 256> stops{};
    stops[static_cast<unsigned char>(cr)] = true;
    stops[static_cast<unsigned char>(lf)] = true;
    stops[static_cast<unsigned char>(ctrlZ)] = true;
    stops[0] = true;
    return stops;
}();

#if defined(__SSE2__)

// The end of the run of ordinary bytes in block from from, at most limit,
// with the run copied to to on the way (one pass over the bytes): sixteen
// bytes at a time, compared with each of the four stop bytes. Only bytes
// of the run are written.
std::uint16_t run_end(const char* block, std::uint16_t from, std::uint16_t limit, char* to) noexcept {
    const __m128i crs = _mm_set1_epi8(cr);
    const __m128i lfs = _mm_set1_epi8(lf);
    const __m128i ctrlZs = _mm_set1_epi8(ctrlZ);
    const __m128i zeros = _mm_setzero_si128();
    while (limit - from >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + from));
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, crs), _mm_cmpeq_epi8(bytes, lfs)),
                                           _mm_or_si128(_mm_cmpeq_epi8(bytes, ctrlZs), _mm_cmpeq_epi8(bytes, zeros)));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
        if (mask != 0) {
            const auto n = static_cast<unsigned>(__builtin_ctz(mask));
            std::memcpy(to, block + from, n);
            return static_cast<std::uint16_t>(from + n);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
        to += 16;
        from += 16;
    }
    while (from < limit && !stopsRun[static_cast<unsigned char>(block[from])]) {
        *to++ = block[from];
        ++from;
    }
    return from;
}

#else

// A machine word, as wide as the registers: four bytes on the 386, eight
// on a 64-bit machine.
using Word = std::uintptr_t;
constexpr Word ones = ~Word{0} / 0xFF;  // 01h in every byte
constexpr Word highs = ones * 0x80;

// True when some byte of word is below 1Bh. Every byte that stops a run
// (00h, LF, CR, Ctrl-Z) is, so a word without one is all ordinary bytes.
constexpr bool has_low_byte(Word word) noexcept { return ((word - ones * 0x1B) & ~word & highs) != 0; }

// The end of the run of ordinary bytes in block from from, at most limit,
// with the run copied to to on the way (one pass over the bytes): a word
// at a time while no byte in it can stop the run, then byte by byte
// through the word that may hold the stop (a tab or another low byte
// that stops nothing sends the search back to whole words). Only bytes of
// the run are written.
std::uint16_t run_end(const char* block, std::uint16_t from, std::uint16_t limit, char* to) noexcept {
    const char* at = block + from;
    const char* const end = block + limit;
    for (;;) {
        const char* const wordsEnd = at + static_cast<std::size_t>(end - at) / sizeof(Word) * sizeof(Word);
        Word word = 0;
        while (at != wordsEnd && (std::memcpy(&word, at, sizeof word), !has_low_byte(word))) {
            std::memcpy(to, &word, sizeof word);
            to += sizeof word;
            at += sizeof word;
        }
        const char* const stop = at == wordsEnd ? end : at + sizeof word;
        while (at != stop && !stopsRun[static_cast<unsigned char>(*at)]) {
            *to++ = *at++;
        }
        if (at != stop || at == end) {
            return static_cast<std::uint16_t>(at - block);
        }
    }
}

#endif

void require_opened(const InputFile& file) {
    if (file.state == FileState::never_opened) {
        input_never_opened();
    }
}

// True when a byte follows at the read position, reading the next block
// first when the buffer is exhausted. False when the input has ended (a
// read of 0 bytes, or a Ctrl-Z, which is not taken); that sets the end flag.
bool look_ahead(InputFile& file) {
    if (file.readPos == file.fill) {
        const platform::ReadResult got = platform::file_read(file.handle, file.block, blockSize);
        if (got.error != 0) {
            run_failure(got.error);
        }
        if (got.count == 0) {
            file.endFlag = true;
            return false;
        }
        file.fill = got.count;
        file.readPos = 0;
    }
    if (file.block[file.readPos] == ctrlZ) {
        file.endFlag = true;
        return false;
    }
    return true;
}

}  // namespace

void input_never_opened() { run_failure(failureNeverOpened); }

bool open_input(InputFile& file, TextRef name) noexcept {
    file.state = FileState::never_opened;
    file.handle = {};
    file.fill = 0;
    file.readPos = 0;
    file.endFlag = false;
    platform::FileHandle handle{};
    if (!platform::file_open(name, handle)) {
        return false;
    }
    file.handle = handle;
    file.state = FileState::open;
    return true;
}

bool read_line(InputFile& file, Line& line) {
    require_opened(file);
    line.clear();
    if (file.state != FileState::open || file.endFlag || !look_ahead(file)) {
        return false;
    }
    std::uint16_t taken = 0;  // bytes taken for the line, dropped LFs included
    bool visible = true;      // no zero byte met yet: characters still show
    for (;;) {
        // A byte follows at the read position. Take the run of ordinary
        // bytes from there at once, up to the line's limit.
        const std::uint16_t room = textLimit - taken;
        const std::uint16_t limit = file.fill - file.readPos < room ? file.fill : file.readPos + room;
        // The run goes straight behind the line's characters; after a zero
        // byte it is dropped again. It fits: the line holds at most the
        // bytes taken so far, and the run at most the ones still allowed.
        const std::uint16_t end = run_end(file.block, file.readPos, limit, line.write_place());
        const auto run = static_cast<std::uint8_t>(end - file.readPos);
        line.take_written(visible ? run : 0);
        taken += run;
        file.readPos = end;
        if (taken == textLimit) {
            break;  // cut: the next byte, whatever it is, begins the next line
        }
        if (file.readPos == file.fill) {
            if (!look_ahead(file)) {
                break;
            }
            continue;
        }

        const char stop = file.block[file.readPos];
        if (stop == ctrlZ) {
            file.endFlag = true;
            break;
        }
        ++file.readPos;
        if (stop == cr) {
            while (look_ahead(file) && file.block[file.readPos] == lf) {
                ++file.readPos;
            }
            break;
        }
        // A zero byte ends what the line shows; an LF is dropped. Both count.
        if (stop == '\0') {
            visible = false;
        }
        if (++taken == textLimit || !look_ahead(file)) {
            break;
        }
    }
    return true;
}

void close_input(InputFile& file) {
    if (file.state != FileState::open) {
        return;
    }
    file.state = FileState::closed;
    const ErrorNumber error = platform::file_close(file.handle);
    if (error != 0) {
        run_failure(error);
    }
}
