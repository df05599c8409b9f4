// The record write of the Windows platform: stdout_write, which also ends
// the run quietly when the reader of a pipe has gone.
#pragma once

#include "platform/platform.hpp"

namespace platform {

inline ErrorNumber stdout_write_record(const char* bytes, std::uint16_t count) noexcept {
    return stdout_write(bytes, count);
}

}  // namespace platform
