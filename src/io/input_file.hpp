// The input line reader: opens the description list, delivers it line by
// line by fixed line rules, and closes it.
//
// Line rules: a CR ends a line and the LFs right after it belong to the
// line end; any other LF is dropped but counts toward the line's 255-byte
// limit; a line is cut once 255 bytes are taken for it; Ctrl-Z or the
// physical end ends the input; a zero byte ends the text of its line.
#pragma once

#include <cstdint>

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
// Delivers the next line into line (which is replaced whole, and emptied
// when no line comes). False when the input has ended.
bool read_line(InputFile& file, Line& line);
// The run failure of using a file that was never opened.
[[noreturn]] void input_never_opened();

// The end flag. It never looks ahead: the read_line that meets the end sets it.
inline bool at_end(const InputFile& file) {
    if (file.state == FileState::never_opened) {
        input_never_opened();
    }
    return file.endFlag;
}
// Closes an open file; a failed close is a run failure.
void close_input(InputFile& file);
