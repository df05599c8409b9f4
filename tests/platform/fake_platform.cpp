#include "fake_platform.hpp"

#include <algorithm>

#include "conversion.hpp"
#include "exit.hpp"

namespace fake {

World world;

void reset(const std::string& content) {
    world = World{};
    world.content = content;
}

std::uint8_t run_program(const std::string& commandTail) {
    try {
        exit_process(run_conversion(text_bytes(commandTail.data(), commandTail.size())));
    } catch (const Exit& exit) {
        return exit.status;
    }
}

}  // namespace fake

namespace platform {

using fake::world;

void start(TextRef /*commandTail*/) noexcept {}

bool file_open(TextRef name, FileHandle& handle) noexcept {
    ++world.opens;
    if (std::string(name.chars, name.length) != world.fileName) {
        return false;
    }
    world.open = true;
    handle = FileHandle{};
    return true;
}

ReadResult file_read(FileHandle /*handle*/, char* buffer, std::uint16_t size) noexcept {
    ++world.reads;
    world.lastReadAt = world.offset;
    if (world.metEnd) {
        ++world.readsAfterEnd;
    }
    if (world.reads == world.failingRead) {
        return {0, world.readError};
    }
    std::size_t count = std::min<std::size_t>(size, world.content.size() - world.offset);
    if (!world.readSizes.empty()) {
        const auto most = world.readSizes[static_cast<std::size_t>(world.reads - 1) % world.readSizes.size()];
        count = std::min<std::size_t>(count, most);
    }
    std::copy_n(world.content.data() + world.offset, count, buffer);
    world.offset += count;
    world.metEnd = world.metEnd || count == 0;
    return {static_cast<std::uint16_t>(count), 0};
}

ErrorNumber file_close(FileHandle /*handle*/) noexcept {
    ++world.closes;
    world.open = false;
    return world.closeError;
}

ErrorNumber stdout_write(const char* bytes, std::uint16_t count) noexcept {
    ++world.writes;
    if (world.failingWrite != 0 &&
        (world.writes == world.failingWrite || (world.laterWritesFail && world.writes > world.failingWrite))) {
        return world.writeError;
    }
    world.out.append(bytes, count);
    return 0;
}

void console_write(const char* bytes, std::uint16_t count) noexcept { world.console.append(bytes, count); }

void process_exit(std::uint8_t status) {
    if (world.open) {
        world.open = false;
        ++world.closedOnExit;
    }
    throw fake::Exit{status};
}

}  // namespace platform
