// The record write of the POSIX platform. In the program's build
// (FOLIAN_INLINE_RECORD_WRITE) it is inline in the loop that writes the
// records: one write(2), through the C library, so that whatever interposes
// write sees every record; a write that the system did not take whole, or
// that failed, goes on out of line as stdout_write does. Elsewhere (the
// tests' copy of the shared code, against a stand-in platform) it is
// stdout_write.
#pragma once

#include <unistd.h>

#include "platform/platform.hpp"

namespace platform {

// The rest of a write to standard output after a first write(2) that gave
// put (the bytes it took, or -1 with errno set): as stdout_write goes on.
ErrorNumber stdout_write_rest(const char* bytes, std::uint16_t count, ssize_t put) noexcept;

inline ErrorNumber stdout_write_record(const char* bytes, std::uint16_t count) noexcept {
#if defined(FOLIAN_INLINE_RECORD_WRITE)
    if (count == 0) {
        return 0;
    }
    const ssize_t put = write(STDOUT_FILENO, bytes, count);
    return put == count ? 0 : stdout_write_rest(bytes, count, put);
#else
    return stdout_write(bytes, count);
#endif
}

}  // namespace platform
