// The platform layers' list of open files, which the way out closes.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/open_files.hpp"

namespace {

using platform::FileHandle;
using platform::OpenFiles;

// Handles by number, whatever the platform's handle is (a descriptor, a
// DOS handle, a Windows HANDLE).
template <class Handle = FileHandle>
Handle h(int n) {
    if constexpr (std::is_pointer_v<Handle>) {
        return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(n));  // NOLINT(performance-no-int-to-ptr)
    } else {
        return static_cast<Handle>(n);
    }
}

template <class Handle>
int number(Handle handle) {
    if constexpr (std::is_pointer_v<Handle>) {
        return static_cast<int>(reinterpret_cast<std::uintptr_t>(handle));
    } else {
        return static_cast<int>(handle);
    }
}

using Numbers = std::vector<int>;

// The handles take_open gives until none is left, in the order it gives them.
Numbers taken(OpenFiles& files) {
    Numbers handles;
    FileHandle handle{};
    while (platform::take_open(files, handle)) {
        handles.push_back(number(handle));
    }
    return handles;
}

TEST(OpenFiles, GivesBackWhatIsStillOpenOnce) {
    OpenFiles files{};
    EXPECT_EQ(taken(files), Numbers{});
    platform::track(files, h(5));
    platform::track(files, h(0));  // a handle DOS may give
    platform::track(files, h(9));
    platform::untrack(files, h(5));
    EXPECT_EQ(taken(files), (Numbers{0, 9}));
    EXPECT_EQ(taken(files), Numbers{});
}

TEST(OpenFiles, ClosedFileIsNotGivenBackAndItsSlotServesAgain) {
    OpenFiles files{};
    for (const int n : {3, 4, 5, 6}) {
        platform::track(files, h(n));
    }
    platform::untrack(files, h(4));
    platform::untrack(files, h(8));  // never tracked: changes nothing
    platform::track(files, h(7));    // takes the freed slot
    platform::track(files, h(8));    // no slot left: not tracked
    EXPECT_EQ(taken(files), (Numbers{3, 7, 5, 6}));
}

TEST(OpenFiles, FileClosedAndItsHandleReusedIsTrackedOnce) {
    OpenFiles files{};
    platform::track(files, h(3));
    platform::untrack(files, h(3));
    platform::track(files, h(3));
    EXPECT_EQ(taken(files), Numbers{3});
}

}  // namespace
