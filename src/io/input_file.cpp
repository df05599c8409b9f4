#include "io/input_file.hpp"

#include <cstddef>
#include <cstdint>

#include "exit.hpp"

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

void finish_line(InputFile& file, Line& line, std::size_t taken, bool visible) {
    while (!line_ends(file, line, taken, visible)) {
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
