// The input line reader: opens the description list, delivers it line by
// line by fixed line rules, and closes it.
//
// Line rules: a CR ends a line and the LFs right after it belong to the
// line end; any other LF is dropped but counts toward the line's 255-byte
// limit; a line is cut once 255 bytes are taken for it; Ctrl-Z or the
// physical end ends the input; a zero byte ends the text of its line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/line_scan.hpp"
#include "platform/platform.hpp"
#include "text/bounded_text.hpp"
#include "text/characters.hpp"

using Line = BoundedText<textLimit>;

inline constexpr std::uint16_t blockSize = 1024;

enum class FileState : std::uint8_t { never_opened, open, closed };

struct InputFile {
    FileState state = FileState::never_opened;
    platform::FileHandle handle{};
    // Machine words, as the positions in block are used as indexes.
    std::size_t fill = 0;     // bytes the last read placed in block
    std::size_t readPos = 0;  // next byte of block not yet taken
    bool endFlag = false;     // the end of the input has been met
    char block[blockSize]{};
};

// Resets the file and opens name for reading. False, with nothing
// reported, when it can't be opened.
bool open_input(InputFile& file, TextRef name) noexcept;
// The run failure of using a file that was never opened.
[[noreturn]] void input_never_opened();

// read_line and at_end on a file never opened end the run (304).
inline void require_opened(const InputFile& file) {
    if (file.state == FileState::never_opened) {
        input_never_opened();
    }
}

// The end flag. It never looks ahead: the read_line that meets the end sets it.
inline bool at_end(const InputFile& file) {
    require_opened(file);
    return file.endFlag;
}

// The steps of read_line. Each line rule is stated once, here, and acts
// on the kinds of line_scan::stopBytes: a byte that ends the input (Ctrl-Z)
// does so only in look_ahead; a CR's LFs are taken only by
// take_line_feeds; the cut is where run_room stops a run, and line_ends
// ends the line there. The line's first step, inline in read_line, and the
// steps after it, in finish_line, are the same code: line_ends.
namespace reader_detail {

// Reads the next block into the exhausted buffer. False at the physical
// end (a read of 0 bytes), which sets the end flag.
[[gnu::noinline]] bool read_block(InputFile& file);

// Looking ahead: true when a byte follows at the read position, reading
// the next block first when the buffer is exhausted. False when the input
// has ended (a read of 0 bytes, or an endsInput byte, Ctrl-Z, which is not
// taken); that sets the end flag.
[[gnu::always_inline]] inline bool look_ahead(InputFile& file) {
    if (file.readPos == file.fill && !read_block(file)) {
        return false;
    }
    if (line_scan::is<line_scan::StopKind::endsInput>(file.block[file.readPos])) {
        file.endFlag = true;
        return false;
    }
    return true;
}

// The line end after its CR, which has been taken: every LF right behind
// it, looking ahead before each.
[[gnu::always_inline]] inline void take_line_feeds(InputFile& file) {
    while (look_ahead(file) && file.block[file.readPos] == characters::lf) {
        ++file.readPos;
    }
}

// How many bytes the run from the read position may take at most: up to
// the fill, or until the line has taken textLimit bytes (taken of them so
// far), the cut. The byte there, whatever it is, is not taken for the line.
[[gnu::always_inline]] inline std::size_t run_room(const InputFile& file, std::size_t taken) {
    const std::size_t inBlock = file.fill - file.readPos;
    const std::size_t room = textLimit - taken;
    return inBlock < room ? inBlock : room;
}

// One step of a line: the run of ordinary bytes from the read position up
// to the next stop byte (line_scan::stopBytes), the end of the block or
// the cut, scanned several bytes at a time and copied behind the line's
// characters on the way (and dropped again once the line shows nothing
// more); then what stopped it, by its kind. True when that ended the line.
// taken counts the bytes taken for the line (its CR not counted), in a
// machine word like the positions it is set against; visible is false
// once an endsShown byte is met. A byte follows at the read position, or
// the line is cut there. The line's first step (First) writes the line
// whole, from its first place, and so replaces what it held: the line
// begins empty.
template <bool First = false>
[[gnu::always_inline]] inline bool line_ends(InputFile& file, Line& line, std::size_t& taken, bool& visible) {
    // The run fits: the line holds at most the bytes taken so far, and
    // the run at most the ones still allowed.
    char* const to = First ? line.first_place() : line.write_place();
    const auto run =
        static_cast<std::uint8_t>(line_scan::run_length(file.block + file.readPos, run_room(file, taken), to));
    if constexpr (First) {
        line.take_written_whole(run);
    } else {
        line.take_written(visible ? run : 0);
    }
    taken += run;
    file.readPos += run;
    if (taken == textLimit || !look_ahead(file)) {
        return true;  // the cut, without looking ahead; or the end of the input
    }
    using line_scan::StopKind;
    const char stop = file.block[file.readPos];
    if (line_scan::is<StopKind::endsLine>(stop)) {
        ++file.readPos;
        take_line_feeds(file);
        return true;
    }
    if (line_scan::is<StopKind::dropped>(stop) || line_scan::is<StopKind::endsShown>(stop)) {
        // Taken and counted; the line shows nothing from an endsShown on.
        ++file.readPos;
        ++taken;
        visible = visible && !line_scan::is<StopKind::endsShown>(stop);
    }
    // An endsInput byte has ended the input in look_ahead. Otherwise an
    // ordinary byte, the first of a block just read: the next step's run
    // takes it.
    return false;
}

// The steps after the first, until one ends the line.
[[gnu::noinline]] void finish_line(InputFile& file, Line& line, std::size_t taken, bool visible);

// No line from a file that is not open or whose end has been met.
[[gnu::noinline]] bool read_no_line(InputFile& file, Line& line);

}  // namespace reader_detail

// Delivers the next line into line (which is replaced whole, and emptied
// when no line comes). False when the input has ended. Folded into the
// loop that calls it for every line, with the line's first step: most
// lines are one run that stops at its CR, then its LF. The steps after it
// are the same code, out of line.
[[gnu::always_inline]] inline bool read_line(InputFile& file, Line& line) {
    if (file.state != FileState::open || file.endFlag) {
        return reader_detail::read_no_line(file, line);
    }
    if (!reader_detail::look_ahead(file)) {
        line.clear();
        return false;
    }
    // The line begins empty: its first step writes it whole, so that no
    // length of the line is read back after the run's stores.
    std::size_t taken = 0;
    bool visible = true;
    if (!reader_detail::line_ends<true>(file, line, taken, visible)) {
        reader_detail::finish_line(file, line, taken, visible);
    }
    return true;
}

// Closes an open file; a failed close is a run failure.
void close_input(InputFile& file);
