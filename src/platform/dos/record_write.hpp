// The record write of the DOS platform. In the program's build
// (FOLIAN_INLINE_RECORD_WRITE) it is inline in the loop that writes the
// records: DOS's write to standard output (int21.hpp), as stdout_write
// makes it out of line. Elsewhere (the host tests, against stand-in DOS
// services) it is stdout_write.
#pragma once

#include "platform/platform.hpp"

#if defined(FOLIAN_INLINE_RECORD_WRITE)
#include "int21.hpp"
#endif

namespace platform {

// DOS reports a full disk as a write that comes back short, with no error
// code; it is given the code of "insufficient disk space".
inline constexpr ErrorNumber diskFull = 39;

// What a write of count bytes comes to that gave value, DOS's error code
// when failed, else the bytes it took.
inline ErrorNumber write_outcome(std::uint16_t value, bool failed, std::uint16_t count) noexcept {
    if (failed) {
        return value;
    }
    return value < count ? diskFull : 0;
}

inline ErrorNumber stdout_write_record(const char* bytes, std::uint16_t count) noexcept {
#if defined(FOLIAN_INLINE_RECORD_WRITE)
    const dos::Result put = dos::int21_write(dos::standardOutput, bytes, count);
    return write_outcome(put.value, put.failed, count);
#else
    return stdout_write(bytes, count);
#endif
}

}  // namespace platform
