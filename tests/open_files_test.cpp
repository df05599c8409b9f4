// The platform layers' list of open files, which the way out closes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/open_files.hpp"

namespace {

using platform::FileHandle;
using platform::OpenFiles;

// The handles take_open gives until none is left, in the order it gives them.
std::vector<FileHandle> taken(OpenFiles& files) {
    std::vector<FileHandle> handles;
    FileHandle handle{};
    while (platform::take_open(files, handle)) {
        handles.push_back(handle);
    }
    return handles;
}

TEST(OpenFiles, GivesBackWhatIsStillOpenOnce) {
    OpenFiles files{};
    EXPECT_EQ(taken(files), std::vector<FileHandle>{});
    platform::track(files, 5);
    platform::track(files, 0);  // a handle DOS may give
    platform::track(files, 9);
    platform::untrack(files, 5);
    EXPECT_EQ(taken(files), (std::vector<FileHandle>{0, 9}));
    EXPECT_EQ(taken(files), std::vector<FileHandle>{});
}

TEST(OpenFiles, ClosedFileIsNotGivenBackAndItsSlotServesAgain) {
    OpenFiles files{};
    for (FileHandle h : {3, 4, 5, 6}) {
        platform::track(files, h);
    }
    platform::untrack(files, 4);
    platform::untrack(files, 8);  // never tracked: changes nothing
    platform::track(files, 7);    // takes the freed slot
    platform::track(files, 8);    // no slot left: not tracked
    EXPECT_EQ(taken(files), (std::vector<FileHandle>{3, 7, 5, 6}));
}

TEST(OpenFiles, FileClosedAndItsHandleReusedIsTrackedOnce) {
    OpenFiles files{};
    platform::track(files, 3);
    platform::untrack(files, 3);
    platform::track(files, 3);
    EXPECT_EQ(taken(files), std::vector<FileHandle>{3});
}

}  // namespace
