// The system's handle of an open file on MS-DOS: a 16-bit file handle.
#pragma once

#include <cstdint>

namespace platform {
using FileHandle = std::uint16_t;
}
