// The system's handle of an open file on Windows: a HANDLE.
#pragma once

namespace platform {
using FileHandle = void*;
}
