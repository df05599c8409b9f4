// The platform layer for Windows, through the Win32 API.
//
// Standard output and the console (standard error) are written with
// WriteFile on their handles, never through the C runtime, so no byte is
// translated; only the console's line ends go out as CR LF, as Windows
// ends lines. The input is opened with CreateFile for reading only and read
// raw. Names ignore case on Windows by themselves, and a folder can't be
// opened as a file. A failure shows Windows' own error code.
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "exit.hpp"
#include "platform/open_files.hpp"
#include "platform/platform.hpp"

// Arguments are taken as typed: no wildcard expansion by the runtime.
extern "C" {
int _dowildcard = 0;
}

namespace {

// Files open now, closed on the way out.
constinit platform::OpenFiles openFiles = {};

// Writes all count bytes to the handle; 0, or the error code of the write
// that failed.
platform::ErrorNumber write_all(DWORD which, const char* bytes, std::uint16_t count) noexcept {
    const HANDLE out = GetStdHandle(which);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        return static_cast<platform::ErrorNumber>(ERROR_INVALID_HANDLE);
    }
    while (count > 0) {
        DWORD put = 0;
        if (WriteFile(out, bytes, count, &put, nullptr) == 0) {
            return GetLastError();
        }
        bytes += put;
        count = static_cast<std::uint16_t>(count - put);
    }
    return 0;
}

}  // namespace

namespace platform {

void start(TextRef /*commandTail*/) noexcept {
    // A drive with no medium fails the open instead of asking on screen.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

bool file_open(TextRef name, FileHandle& handle) noexcept {
    if (name.length == 0) {
        return false;
    }
    const Text path(name);  // its characters, then a zero byte
    const HANDLE file = CreateFileA(path.data(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    track(openFiles, file);
    handle = file;
    return true;
}

ReadResult file_read(FileHandle handle, char* buffer, std::uint16_t size) noexcept {
    DWORD got = 0;
    if (ReadFile(handle, buffer, size, &got, nullptr) == 0) {
        const DWORD error = GetLastError();
        // A pipe whose writer has gone is at its end, not failing.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
            return {0, 0};
        }
        return {0, error};
    }
    return {static_cast<std::uint16_t>(got), 0};
}

ErrorNumber file_close(FileHandle handle) noexcept {
    untrack(openFiles, handle);
    return CloseHandle(handle) != 0 ? 0 : GetLastError();
}

ErrorNumber stdout_write(const char* bytes, std::uint16_t count) noexcept {
    const ErrorNumber error = write_all(STD_OUTPUT_HANDLE, bytes, count);
    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) {
        // The reader has gone: end quietly, as a filter does on Linux, with
        // the status of a run failure.
        process_exit(static_cast<std::uint8_t>(ExitStatus::run_failed));
    }
    return error;
}

// Each line feed goes out as CR LF: the console's lines end as Windows
// ends them, in a redirected standard error too.
void console_write(const char* bytes, std::uint16_t count) noexcept {
    const char* const end = bytes + count;
    for (;;) {
        const char* const lineFeed = std::find(bytes, end, '\n');
        write_all(STD_ERROR_HANDLE, bytes, static_cast<std::uint16_t>(lineFeed - bytes));
        if (lineFeed == end) {
            return;
        }
        write_all(STD_ERROR_HANDLE, "\r\n", 2);
        bytes = lineFeed + 1;
    }
}

void process_exit(std::uint8_t status) {
    FileHandle open = nullptr;
    while (take_open(openFiles, open)) {
        CloseHandle(open);
    }
    std::exit(status);
}

}  // namespace platform
