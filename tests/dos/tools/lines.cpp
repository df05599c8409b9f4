// LINES.COM, a helper of the DOS tests: folian's line reader, as
// FOLIAN.COM has it, on a file, with each call of read_line written to
// standard output, so that the host can check the reader's lines and end
// flag in the DOS program's scan against the model of the line rules.
//
//   LINES size file     reads of at most size bytes (1 to 1024)
//
// A line of output a call, in the order made while at_end gives 0: 'L'
// when a line came, else 'N'; 'E' when the end flag is set after it, else
// '-'; the line's characters; an LF (a line never holds one). ERRORLEVEL
// 0; 3 when the command is not understood or the file can't be opened; a
// run failure of the reader writes its report, with level 2.
#include <cstdint>

#include "io/input_file.hpp"
#include "machine.hpp"

extern "C" const unsigned char psp_command_tail[128];

namespace {

constexpr std::uint8_t badCommand = 3;

// The most bytes a read asks DOS for.
constinit std::uint16_t readMost = blockSize;

constinit InputFile input;
constinit Line line;
constinit char record[2 + textLimit + 1] = {};

}  // namespace

// The platform layer that the reader calls, on DOS's file services, with
// reads cut to readMost.
namespace platform {

void start(TextRef /*commandTail*/) noexcept {}

bool file_open(TextRef name, FileHandle& handle) noexcept {
    const Text path(name);  // its characters, then a zero byte
    const dos::Result opened = dos::open_read(path.data());
    if (opened.failed) {
        return false;
    }
    handle = opened.value;
    return true;
}

ReadResult file_read(FileHandle handle, char* buffer, std::uint16_t size) noexcept {
    const dos::Result got = dos::read(handle, buffer, size < readMost ? size : readMost);
    if (got.failed) {
        return {0, got.value};
    }
    return {got.value, 0};
}

ErrorNumber file_close(FileHandle handle) noexcept {
    const dos::Result closed = dos::close(handle);
    return closed.failed ? closed.value : 0;
}

ErrorNumber stdout_write(const char* bytes, std::uint16_t count) noexcept {
    const dos::Result put = dos::write(dos::standardOutput, bytes, count);
    return put.failed ? put.value : 0;
}

void console_write(const char* bytes, std::uint16_t count) noexcept { static_cast<void>(dos::write(2, bytes, count)); }

void process_exit(std::uint8_t status) { dos::exit(status); }

}  // namespace platform

extern "C" [[noreturn]] void dos_main() {
    const unsigned char* at = psp_command_tail + 1;
    const unsigned char* const end = at + (psp_command_tail[0] < 127 ? psp_command_tail[0] : 127);
    while (at != end && *at == ' ') {
        ++at;
    }
    std::uint16_t size = 0;
    while (at != end && *at >= '0' && *at <= '9') {
        size = static_cast<std::uint16_t>(size * 10 + (*at++ - '0'));
    }
    while (at != end && *at == ' ') {
        ++at;
    }
    const unsigned char* const name = at;
    while (at != end && *at != ' ' && *at != '\r') {
        ++at;
    }
    if (size < 1 || size > blockSize || at == name) {
        dos::exit(badCommand);
    }
    readMost = size;
    if (!open_input(input, TextRef(reinterpret_cast<const char*>(name), static_cast<std::uint8_t>(at - name)))) {
        dos::exit(badCommand);
    }
    while (!at_end(input)) {
        const bool delivered = read_line(input, line);
        record[0] = delivered ? 'L' : 'N';
        record[1] = at_end(input) ? 'E' : '-';
        std::uint16_t n = 2;
        for (std::uint8_t i = 0; i < line.length(); ++i) {
            record[n++] = line[i];
        }
        record[n++] = '\n';
        static_cast<void>(platform::stdout_write(record, n));
    }
    close_input(input);
    dos::exit(0);
}
