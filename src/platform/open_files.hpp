// The files a platform layer has open, so that the way out can close any
// still open. folian opens one at a time; four slots leave room. Plain data
// and inline functions, with no library behind them, so that every layer
// uses it, the freestanding DOS program's included.
#pragma once

#include "file_handle.hpp"

namespace platform {

struct OpenFiles {
    static constexpr int slots = 4;
    struct Slot {
        bool open;
        FileHandle handle;
    };
    Slot slot[slots];
};

// Notes an opened file in the first free slot; with none free it stays
// unnoted, and is not closed on the way out.
inline void track(OpenFiles& files, FileHandle handle) noexcept {
    for (OpenFiles::Slot& s : files.slot) {
        if (!s.open) {
            s = {true, handle};
            return;
        }
    }
}

// Takes a closed file off the list.
inline void untrack(OpenFiles& files, FileHandle handle) noexcept {
    for (OpenFiles::Slot& s : files.slot) {
        if (s.open && s.handle == handle) {
            s.open = false;
        }
    }
}

// Takes one file still open off the list and gives its handle; false when
// none is open. The way out closes each handle it gives.
inline bool take_open(OpenFiles& files, FileHandle& handle) noexcept {
    for (OpenFiles::Slot& s : files.slot) {
        if (s.open) {
            s.open = false;
            handle = s.handle;
            return true;
        }
    }
    return false;
}

}  // namespace platform
