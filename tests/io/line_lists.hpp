// Description lists for the reader's tests, made to meet its scans: each
// byte that matters to them put at offsets of a line, between a line
// before and a line after. The unit tests (reader_model_test.cpp) and the
// DOS program's tests under DOSBox (tests/dos) read the same lists.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "io/line_scan.hpp"

namespace line_lists {

// The bytes that stop a run, each of the reader's table (so a byte added
// there is tested here), and bytes that stop nothing but that a scan's
// first test of a step or word may let through to its second: the bytes
// one each side of a stop byte (a tab beside LF, 01h beside zero, 19h and
// 1Bh beside Ctrl-Z); the byte above the highest stop with its high bit
// set (9Bh for Ctrl-Z) and FFh, which the word test may take for low bytes.
inline const std::vector<char> bytesThatMatter = [] {
    std::vector<char> bytes;
    const auto add = [&bytes](unsigned value) {
        const auto b = static_cast<char>(value & 0xFFU);
        if (std::find(bytes.begin(), bytes.end(), b) == bytes.end()) {
            bytes.push_back(b);
        }
    };
    for (const line_scan::StopByte& stop : line_scan::stopBytes) {
        add(static_cast<unsigned char>(stop.byte));
    }
    for (const line_scan::StopByte& stop : line_scan::stopBytes) {
        for (const unsigned beside :
             {static_cast<unsigned char>(stop.byte) - 1U, static_cast<unsigned char>(stop.byte) + 1U}) {
            if (!line_scan::stopsRun[beside & 0xFFU]) {
                add(beside);
            }
        }
    }
    add((line_scan::highestStop + 1U) | 0x80U);
    add(0xFFU);
    return bytes;
}();

// Lines around one and two 16-byte steps (and one 32-byte step), around
// the 255-byte cut, and longer than a block.
inline const std::vector<std::size_t> lineLengths = {15, 16, 17, 31, 32, 33, 254, 255, 256, 1100};

// The line before every list's line, and the one after it.
inline const std::string before = "A.B x\tdesc\r\n";
inline const std::string after = "\r\nC.D next\r\n";

// The byte between before and after.
inline std::string around(std::string before, char byte, const std::string& after) {
    return before.append(1, byte).append(after);
}

// Where a byte's kind shows in the lines it gives: in a line; as the 2nd
// of the 255 bytes taken for a line, 253 x's behind it; and first.
inline constexpr std::size_t kindLineXs = 253;
inline std::vector<std::string> kind_lists(char byte) {
    return {around("ab", byte, "cd\r\nef\r\n"), around("a", byte, std::string(kindLineXs, 'x') + "yz\r\n"),
            around("", byte, "ab\r\n")};
}

struct Placed {
    std::size_t offset;
    char byte;
};

// A line of length ordinary characters, no two neighbours alike, with the
// bytes placed at their offsets; between the line before and the one
// after.
inline std::string list_with(std::size_t length, std::initializer_list<Placed> placed) {
    std::string line;
    for (std::size_t i = 0; i < length; ++i) {
        line += static_cast<char>('a' + i % 26);
    }
    for (const Placed& p : placed) {
        line[p.offset] = p.byte;
    }
    return before + line + after;
}

// The offsets of a line at which a byte is placed: every one in a line of
// up to 256 bytes; in a longer one the first three 32-byte steps, the last
// three, and a step's worth each side of every 255 bytes from the start.
inline std::vector<std::size_t> offsets_in(std::size_t length) {
    constexpr std::size_t cut = 255;
    constexpr std::size_t step = 32;
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < length; ++i) {
        const std::size_t fromCut = i % cut;
        if (length <= 256 || i < 3 * step || i + 3 * step >= length || fromCut < step || fromCut + step >= cut) {
            offsets.push_back(i);
        }
    }
    return offsets;
}

// What the offsets of a pair in one step are: the step from its first
// byte on, in a line of that length.
struct PairStep {
    std::size_t length;
    std::size_t step;
};
// For a scan whose widest step is width bytes (16 with SSE2 and on the
// 386's four words, 32 for four 64-bit words): its first step of a line,
// and the one that meets the cut.
inline std::vector<PairStep> pair_steps(std::size_t width) { return {{40, 0}, {256, 256 - width}}; }

}  // namespace line_lists
