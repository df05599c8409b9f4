// The platform layer for MS-DOS: DOS's file services on handles, one
// write of DOS to handle 1 per record, and the console in screen memory.
// Names go to DOS as they stand, so a drive and backslashes work; DOS
// itself ignores case. A failure shows DOS's own error code.
#include "platform/platform.hpp"

#include "console.hpp"
#include "machine.hpp"
#include "record_write.hpp"

namespace {

constexpr std::uint16_t standardOutput = 1;

// Files open now, closed on the way out. folian opens one at a time.
constexpr int maxOpen = 4;
struct OpenFile {
    bool open;
    std::uint16_t handle;
};
constinit OpenFile openFiles[maxOpen] = {};

void track(std::uint16_t handle) noexcept {
    for (OpenFile& slot : openFiles) {
        if (!slot.open) {
            slot = {true, handle};
            return;
        }
    }
}

void untrack(std::uint16_t handle) noexcept {
    for (OpenFile& slot : openFiles) {
        if (slot.open && slot.handle == handle) {
            slot.open = false;
        }
    }
}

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
    track(opened.value);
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
    untrack(handle);
    const dos::Result closed = dos::close(handle);
    return closed.failed ? closed.value : 0;
}

ErrorNumber stdout_write(const char* bytes, std::uint16_t count) noexcept {
    const dos::Result put = dos::write(standardOutput, bytes, count);
    return write_outcome(put.value, put.failed, count);
}

void console_write(const char* bytes, std::uint16_t count) noexcept { console::show(bytes, count); }

void process_exit(std::uint8_t status) {
    for (OpenFile& slot : openFiles) {
        if (slot.open) {
            slot.open = false;
            static_cast<void>(dos::close(slot.handle));
        }
    }
    dos::exit(status);
}

}  // namespace platform
