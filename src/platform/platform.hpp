// The few services of the operating system that folian uses. Each
// platform's folder implements them; tests link a stand-in of their own.
//
// What a platform provides, in its folder src/platform/NAME/ (posix,
// win32, dos; CMakeLists.txt chooses one and puts its folder on the
// include path), is stated here and nowhere else:
// - platform.cpp: the functions declared below;
// - file_handle.hpp: platform::FileHandle, the system's handle of an
//   open file, which the shared code keeps in InputFile;
// - record_write.hpp: platform::stdout_write_record, inline, the write of
//   one listing record to standard output, as stdout_write gives its
//   outcome (output.hpp includes it). In the program's copy of the shared
//   code (FOLIAN_INLINE_RECORD_WRITE) it may make the write itself; in
//   the tests' copy it calls stdout_write, which stand-ins replace.
// The DOS folder holds the .COM program's start-up, machine calls, console
// and linker script besides.
#pragma once

#include <cstdint>

// FileHandle, the system's handle of an open file: each platform's folder
// has its own file_handle.hpp, found through that platform's include path.
#include "file_handle.hpp"
#include "text/bounded_text.hpp"

namespace platform {

// The system's own number for a failed call; 0 means success.
using ErrorNumber = std::uint32_t;

struct ReadResult {
    std::uint16_t count;  // bytes placed in the buffer; 0 at the physical end
    ErrorNumber error;    // when not 0, the read failed and count is 0
};

// Start-up: prepares the console, the exit path and the signal defaults,
// and keeps the command tail as typed (names are matched against it).
void start(TextRef commandTail) noexcept;

// Opens an existing file for reading only, never creating one. A name
// that names no readable file, or a directory, gives false.
bool file_open(TextRef name, FileHandle& handle) noexcept;
ReadResult file_read(FileHandle handle, char* buffer, std::uint16_t size) noexcept;
ErrorNumber file_close(FileHandle handle) noexcept;

// Writes all count bytes to standard output, raw, in one call where the
// system takes them; gives the error number of a write that failed.
ErrorNumber stdout_write(const char* bytes, std::uint16_t count) noexcept;

// Shows text to the user apart from standard output; failures are ignored,
// as there is nowhere left to report them.
void console_write(const char* bytes, std::uint16_t count) noexcept;

// Closes every file still open, quietly, and ends the process.
[[noreturn]] void process_exit(std::uint8_t status);

}  // namespace platform
