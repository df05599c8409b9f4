// Short writes to standard output, as the platforms' tests script them: a
// system that takes at most so many bytes a call, and an output that has
// room for so many bytes in all, after which a write takes nothing (DOS)
// or fails with a full disk (POSIX, Windows); and a system that takes
// nothing from every other call, with no error. Each test runs three records
// through it; whatever the platform, what must reach the output is every
// byte once, in order, as far as there is room, and the run ends with its
// run-failure status where there was not room for all.
#pragma once

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "conversion.hpp"

namespace short_writes {

constexpr std::size_t recordSize = ListingRecord::size;
constexpr std::size_t records = 3;  // the records each test writes
constexpr std::size_t unlimited = static_cast<std::size_t>(-1);

struct Case {
    const char* what;
    std::size_t most;  // the most bytes one write takes
    std::size_t room;  // the bytes the output takes in all
    // The first write and every other one after it take nothing and give
    // no error: POSIX and Windows make the write again, DOS can't tell it
    // from a full disk.
    bool stalls = false;
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Room for so many whole records and so many bytes of the next.
constexpr std::size_t room_for(std::size_t whole, std::size_t bytes) { return whole * recordSize + bytes; }

// The short writes of the last record matter most: behind any other, the
// next record's write would meet the full disk all the same.
const std::vector<Case> cases = {
    {"all taken at once", unlimited, unlimited},
    {"10 bytes a call", 10, unlimited},
    {"a byte a call", 1, unlimited},
    {"all but one byte a call", recordSize - 1, unlimited},
    {"no room at all", unlimited, 0},
    {"no room for the last record", unlimited, room_for(records - 1, 0)},
    {"room for 1 byte of the last record", unlimited, room_for(records - 1, 1)},
    {"room for all but 1 byte of the last record", unlimited, room_for(records - 1, recordSize - 1)},
    {"10 bytes a call, room for 30 bytes of the second record", 10, room_for(1, 30)},
    {"nothing taken by every other call", unlimited, unlimited, true},
};

// Whether the case's system takes every write whole while there is room,
// as DOS does: a short write there is a full disk.
inline bool whole_writes(const Case& c) { return c.most >= recordSize && !c.stalls; }

// Whether the write made as the call'th (from 0) takes nothing, without
// an error.
inline bool stalls(const Case& c, std::size_t call) { return c.stalls && call % 2 == 0; }

// What a write of count bytes takes, after taken bytes so far.
inline std::size_t takes(const Case& c, std::size_t count, std::size_t taken) {
    const std::size_t left = c.room > taken ? c.room - taken : 0;
    return std::min({count, c.most, left});
}

// The bytes of what was written in all that reach the output, and whether
// they are all of it.
inline std::string reaching(const std::string& written, const Case& c) {
    return written.substr(0, std::min(c.room, written.size()));
}
inline bool fits(const std::string& written, const Case& c) { return c.room >= written.size(); }

// Three records of distinct bytes, for a write that needs no run: each
// its letters, then CR LF.
inline std::string sample_records() {
    std::string all;
    for (std::size_t r = 0; r < records; ++r) {
        for (std::size_t i = 0; i + 2 < recordSize; ++i) {
            all += static_cast<char>('A' + (r * 7 + i) % 26);
        }
        all += "\r\n";
    }
    return all;
}

}  // namespace short_writes
