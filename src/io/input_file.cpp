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
// with the run copied to to on the way (one pass over the bytes), which has
// room for limit - from bytes. Sixteen bytes a step: every stop byte is 1Ah
// or below, and one unsigned minimum with 1Ah and a compare finds every
// byte that low; only those are looked up. A step is stored whole before
// it is looked at; bytes past the run's end are of no account.
[[gnu::always_inline]] inline std::uint16_t run_end(const char* block, std::uint16_t from, std::uint16_t limit,
                                                    char* to) noexcept {
    const __m128i lastLow = _mm_set1_epi8(ctrlZ);
    const char* at = block + from;
    const char* const end = block + limit;
    while (end - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
        auto lows = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, lastLow), bytes)));
        while (lows != 0) {
            const char* const low = at + __builtin_ctz(lows);
            if (stopsRun[static_cast<unsigned char>(*low)]) {
                return static_cast<std::uint16_t>(low - block);
            }
            lows &= lows - 1;
        }
        to += 16;
        at += 16;
    }
    while (at != end && !stopsRun[static_cast<unsigned char>(*at)]) {
        *to++ = *at++;
    }
    return static_cast<std::uint16_t>(at - block);
}

#else

// A machine word, as wide as the registers: four bytes on the 386, eight
// on a 64-bit machine.
using Word = std::uintptr_t;
constexpr Word ones = ~Word{0} / 0xFF;  // 01h in every byte
constexpr Word highs = ones * 0x80;

// True when some byte of word may be below 1Bh: true for every word that
// has one, and also for some words with a byte of 9Bh or above, which are
// then looked at byte by byte for nothing. Every byte that stops a run
// (00h, LF, CR, Ctrl-Z) is that low, so a word that gives false is all
// ordinary bytes.
constexpr bool has_low_byte(Word word) noexcept { return ((word - ones * 0x1B) & highs) != 0; }

// The end of the run of ordinary bytes in block from from, at most limit,
// with the run copied to to on the way (one pass over the bytes), which has
// room for limit - from bytes. A word a step, stored whole before it is
// looked at; only a word with a byte below 1Bh is looked at byte by byte
// (a tab, or another low byte that stops nothing, lets the scan go on).
[[gnu::always_inline]] inline std::uint16_t run_end(const char* block, std::uint16_t from, std::uint16_t limit,
                                                    char* to) noexcept {
    const char* at = block + from;
    const char* const end = block + limit;
    while (static_cast<std::size_t>(end - at) >= sizeof(Word)) {
        Word word = 0;
        std::memcpy(&word, at, sizeof word);
        std::memcpy(to, &word, sizeof word);
        if (has_low_byte(word)) {
            for (std::size_t i = 0; i < sizeof word; ++i) {
                if (stopsRun[static_cast<unsigned char>(at[i])]) {
                    return static_cast<std::uint16_t>(at + i - block);
                }
            }
        }
        to += sizeof word;
        at += sizeof word;
    }
    while (at != end && !stopsRun[static_cast<unsigned char>(*at)]) {
        *to++ = *at++;
    }
    return static_cast<std::uint16_t>(at - block);
}

#endif

void require_opened(const InputFile& file) {
    if (file.state == FileState::never_opened) {
        input_never_opened();
    }
}

// Reads the next block into the exhausted buffer. False at the physical
// end (a read of 0 bytes), which sets the end flag.
[[gnu::noinline]] bool read_block(InputFile& file) {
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
    return true;
}

// True when a byte follows at the read position, reading the next block
// first when the buffer is exhausted. False when the input has ended (a
// read of 0 bytes, or a Ctrl-Z, which is not taken); that sets the end flag.
inline bool look_ahead(InputFile& file) {
    if (file.readPos == file.fill && !read_block(file)) {
        return false;
    }
    if (file.block[file.readPos] == ctrlZ) {
        file.endFlag = true;
        return false;
    }
    return true;
}

// The line end after a CR: the LFs that follow it, looking ahead before each.
[[gnu::noinline]] void take_line_feeds(InputFile& file) {
    while (look_ahead(file) && file.block[file.readPos] == lf) {
        ++file.readPos;
    }
}

// The rest of a line whose first run of taken bytes has been taken: what
// stopped the run (a CR, an LF, a Ctrl-Z or a zero byte, the end of the
// block, or the cut), then run after run, each up to the next such stop.
[[gnu::noinline]] void finish_line(InputFile& file, Line& line, std::uint16_t taken) {
    bool visible = true;  // no zero byte met yet: characters still show
    for (;;) {
        if (taken == textLimit) {
            return;  // cut: the next byte, whatever it is, begins the next line
        }
        if (file.readPos == file.fill) {
            if (!look_ahead(file)) {
                return;
            }
        } else {
            const char stop = file.block[file.readPos];
            if (stop == cr) {
                ++file.readPos;
                take_line_feeds(file);
                return;
            }
            if (stop == ctrlZ) {
                file.endFlag = true;
                return;
            }
            // A zero byte ends what the line shows; an LF is dropped. Both count.
            ++file.readPos;
            if (stop == '\0') {
                visible = false;
            }
            if (++taken == textLimit || !look_ahead(file)) {
                return;
            }
        }
        // A byte follows at the read position: the next run, which goes
        // behind the line's characters and is dropped again after a zero
        // byte. It fits: the line holds at most the bytes taken so far,
        // and the run at most the ones still allowed.
        const std::uint16_t room = textLimit - taken;
        const std::uint16_t limit = file.fill - file.readPos < room ? file.fill : file.readPos + room;
        const std::uint16_t end = run_end(file.block, file.readPos, limit, line.write_place());
        const auto run = static_cast<std::uint8_t>(end - file.readPos);
        line.take_written(visible ? run : 0);
        taken += run;
        file.readPos = end;
    }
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
    if (file.state != FileState::open || file.endFlag) {
        require_opened(file);
        line.clear();
        return false;
    }
    line.clear();
    if (!look_ahead(file)) {
        return false;
    }
    // A byte follows at the read position: the line's first run of
    // ordinary bytes, into the empty line, at most the line's limit.
    const char* const block = file.block;
    const std::uint16_t from = file.readPos;
    const std::uint16_t fill = file.fill;
    const std::uint16_t limit = fill - from < textLimit ? fill : from + textLimit;
    const std::uint16_t end = run_end(block, from, limit, line.write_place());
    const auto run = static_cast<std::uint8_t>(end - from);
    line.take_written(run);
    if (end != limit && block[end] == cr) {
        // Most lines: the CR in the block, and the LFs behind it too.
        std::uint16_t next = end + 1;
        while (next != fill && block[next] == lf) {
            ++next;
        }
        file.readPos = next;
        if (next == fill) {
            take_line_feeds(file);
        } else if (block[next] == ctrlZ) {
            file.endFlag = true;
        }
        return true;
    }
    file.readPos = end;
    finish_line(file, line, run);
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
