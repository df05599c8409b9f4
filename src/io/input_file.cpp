#include "io/input_file.hpp"

#include <cstddef>
#include <cstdint>

#include "exit.hpp"
#include "io/line_scan.hpp"

namespace {

using namespace line_scan;

void require_opened(const InputFile& file) {
    if (file.state == FileState::never_opened) {
        input_never_opened();
    }
}

}  // namespace

namespace reader_detail {

// Reads the next block into the exhausted buffer. False at the physical
// end (a read of 0 bytes), which sets the end flag.
bool read_block(InputFile& file) {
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

void take_line_feeds(InputFile& file) {
    while (look_ahead(file) && file.block[file.readPos] == lf) {
        ++file.readPos;
    }
}

// What stopped the first run (a CR, an LF, a Ctrl-Z or a zero byte, the
// end of the block, or the cut), then run after run, each up to the next
// such stop.
void finish_line(InputFile& file, Line& line, std::uint16_t taken) {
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

bool read_no_line(InputFile& file, Line& line) {
    require_opened(file);
    line.clear();
    return false;
}

}  // namespace reader_detail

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
