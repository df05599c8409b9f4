// The system's handle of an open file on POSIX systems: a descriptor.
#pragma once

namespace platform {
using FileHandle = int;
}
