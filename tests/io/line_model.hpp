// The line reader's rules on std::string, byte by byte, as plainly as they
// can be put: the model that the reader tests and the reader fuzzer compare
// the reader with. It knows no blocks: where the file's bytes arrive in
// blocks, or in reads of any size, must change nothing that it gives.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace line_model {

constexpr char cr = '\r';
constexpr char lf = '\n';
constexpr char ctrlZ = '\x1A';
constexpr std::size_t lineLimit = 255;  // bytes taken for a line, its CR not counted

// What one read_line gives: whether a line came, the text it holds, and
// the end flag (at_end) right after it.
struct Call {
    bool delivered = false;
    std::string text;
    bool endFlag = false;
    bool operator==(const Call&) const = default;
};

// Where the input ends: at the first Ctrl-Z, or at the physical end.
inline std::size_t input_end(const std::string& file) { return std::min(file.find(ctrlZ), file.size()); }

// The calls of read_line that a run makes on file, as the conversion run
// asks: a read_line while at_end gives 0. The last call either sets the
// end flag with its line, or finds nothing and sets it then.
inline std::vector<Call> read_calls(const std::string& file) {
    const std::size_t end = input_end(file);
    std::size_t at = 0;  // the read position
    bool endFlag = false;
    // True when a byte follows at the read position; the end flag set when
    // none does (the physical end, or a Ctrl-Z, which is not taken).
    auto look_ahead = [&] {
        endFlag = endFlag || at == end;
        return !endFlag;
    };
    std::vector<Call> calls;
    while (!endFlag) {
        if (!look_ahead()) {
            calls.push_back({false, "", true});
            break;
        }
        std::string line;
        std::size_t count = 0;
        for (;;) {
            const char c = file[at++];
            if (c == cr) {
                // The line end: the CR, and every LF right behind it.
                while (look_ahead() && file[at] == lf) {
                    ++at;
                }
                break;
            }
            if (c != lf) {
                line += c;  // an LF is dropped, but counts below
            }
            if (++count == lineLimit) {
                break;  // the cut, with no look ahead
            }
            if (!look_ahead()) {
                break;
            }
        }
        // A text ends before its first zero byte.
        calls.push_back({true, line.substr(0, line.find('\0')), endFlag});
    }
    return calls;
}

// The texts of the lines delivered.
inline std::vector<std::string> lines_of(const std::vector<Call>& calls) {
    std::vector<std::string> lines;
    for (const Call& call : calls) {
        if (call.delivered) {
            lines.push_back(call.text);
        }
    }
    return lines;
}

}  // namespace line_model
