// The input line reader: opens the description list, delivers it line by
// line by fixed line rules, and closes it.
//
// Line rules: a CR ends a line and the LFs right after it belong to the
// line end; any other LF is dropped but counts toward the line's 255-byte
// limit; a line is cut once 255 bytes are taken for it; Ctrl-Z or the
// physical end ends the input; a zero byte ends the text of its line.
#pragma once

#include <cstdint>

#include "io/line_scan.hpp"
#include "platform/platform.hpp"
#include "text/bounded_text.hpp"

using Line = BoundedText<textLimit>;

inline constexpr std::uint16_t blockSize = 1024;

enum class FileState : std::uint8_t { never_opened, open, closed };

struct InputFile {
    FileState state = FileState::never_opened;
    platform::FileHandle handle{};
    std::uint16_t fill = 0;     // bytes the last read placed in block
    std::uint16_t readPos = 0;  // next byte of block not yet taken
    bool endFlag = false;       // the end of the input has been met
    char block[blockSize]{};
};

// Resets the file and opens name for reading. False, with nothing
// reported, when it can't be opened.
bool open_input(InputFile& file, TextRef name) noexcept;
// The run failure of using a file that was never opened.
[[noreturn]] void input_never_opened();

// The end flag. It never looks ahead: the read_line that meets the end sets it.
inline bool at_end(const InputFile& file) {
    if (file.state == FileState::never_opened) {
        input_never_opened();
    }
    return file.endFlag;
}

// The parts of read_line off its common path, and the look ahead that it
// shares with them.
namespace reader_detail {

// Reads the next block into the exhausted buffer. False at the physical
// end (a read of 0 bytes), which sets the end flag.
[[gnu::noinline]] bool read_block(InputFile& file);
// True when a byte follows at the read position, reading the next block
// first when the buffer is exhausted. False when the input has ended (a
// read of 0 bytes, or a Ctrl-Z, which is not taken); that sets the end flag.
inline bool look_ahead(InputFile& file) {
    if (file.readPos == file.fill && !read_block(file)) {
        return false;
    }
    if (file.block[file.readPos] == line_scan::ctrlZ) {
        file.endFlag = true;
        return false;
    }
    return true;
}

// The line end after a CR: the LFs that follow it, looking ahead before each.
[[gnu::noinline]] void take_line_feeds(InputFile& file);
// The rest of a line whose first run of taken bytes has been taken.
[[gnu::noinline]] void finish_line(InputFile& file, Line& line, std::uint16_t taken);
// No line from a file that is not open or whose end has been met.
[[gnu::noinline]] bool read_no_line(InputFile& file, Line& line);

}  // namespace reader_detail

// Delivers the next line into line (which is replaced whole, and emptied
// when no line comes). False when the input has ended. Folded into the
// loop that calls it for every line.
[[gnu::always_inline]] inline bool read_line(InputFile& file, Line& line) {
    if (file.state != FileState::open || file.endFlag) {
        return reader_detail::read_no_line(file, line);
    }
    line.clear();
    if (!reader_detail::look_ahead(file)) {
        return false;
    }
    // A byte follows at the read position: the line's first run of
    // ordinary bytes, into the empty line, at most the line's limit.
    const char* const block = file.block;
    const std::uint16_t from = file.readPos;
    const std::uint16_t fill = file.fill;
    const std::uint16_t limit = fill - from < textLimit ? fill : from + textLimit;
    const std::uint16_t end = line_scan::run_end(block, from, limit, line.write_place());
    const auto run = static_cast<std::uint8_t>(end - from);
    line.take_written(run);
    if (end != limit && block[end] == line_scan::cr) {
        // Most lines: the CR in the block, and the LFs behind it too.
        std::uint16_t next = end + 1;
        while (next != fill && block[next] == line_scan::lf) {
            ++next;
        }
        file.readPos = next;
        if (next == fill) {
            reader_detail::take_line_feeds(file);
        } else if (block[next] == line_scan::ctrlZ) {
            file.endFlag = true;
        }
        return true;
    }
    file.readPos = end;
    reader_detail::finish_line(file, line, run);
    return true;
}

// Closes an open file; a failed close is a run failure.
void close_input(InputFile& file);
