// The platform layer for MS-DOS: DOS's file services on handles, one
// write of DOS to handle 1 per record, and the console in screen memory.
// Names go to DOS as they stand, so a drive and backslashes work; DOS
// itself ignores case. A failure shows DOS's own error code.
#include "platform/platform.hpp"

#include "console.hpp"
#include "machine.hpp"
#include "platform/open_files.hpp"
#include "record_write.hpp"

namespace {

// Files open now, closed on the way out.
constinit platform::OpenFiles openFiles = {};

}  // namespace

namespace platform {

void start(TextRef /*commandTail*/) noexcept { console::begin(); }

bool file_open(TextRef name, FileHandle& handle) noexcept {
    if (name.length == 0) {
        return false;
    }
    const Text path(name);  // its characters, then a zero byte
    const dos::Result opened = dos::open_read(path.data());
    if (opened.failed) {
        return false;
    }
    track(openFiles, opened.value);
    handle = opened.value;
    return true;
}

ReadResult file_read(FileHandle handle, char* buffer, std::uint16_t size) noexcept {
    const dos::Result got = dos::read(handle, buffer, size);
    if (got.failed) {
        return {0, got.value};
    }
    return {got.value, 0};
}

ErrorNumber file_close(FileHandle handle) noexcept {
    untrack(openFiles, handle);
    const dos::Result closed = dos::close(handle);
    return closed.failed ? closed.value : 0;
}

ErrorNumber stdout_write(const char* bytes, std::uint16_t count) noexcept {
    const dos::Result put = dos::write(dos::standardOutput, bytes, count);
    return write_outcome(put.value, put.failed, count);
}

void console_write(const char* bytes, std::uint16_t count) noexcept { console::show(bytes, count); }

void process_exit(std::uint8_t status) {
    FileHandle open = 0;
    while (take_open(openFiles, open)) {
        static_cast<void>(dos::close(open));
    }
    dos::exit(status);
}

}  // namespace platform
