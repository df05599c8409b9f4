// The Windows platform layer, with the calls whose answers it must read
// right, or that it must make or not, seen through stand-ins linked in
// their place: the layer calls WriteFile, ReadFile, CreateFileA and
// CloseHandle through the import table's pointers, and
// -Wl,--wrap=__imp_WriteFile (and so on) points those at the stand-ins
// here. Each passes the call on unless a test has scripted it, counting
// the opens and closes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../short_writes.hpp"
#include "platform/platform.hpp"

namespace {

using WriteFileCall = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
using ReadFileCall = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
using CreateFileACall = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
using CloseHandleCall = BOOL(WINAPI*)(HANDLE);

// One answer of a scripted ReadFile: the bytes it gives, or its failure.
struct ReadAnswer {
    DWORD count;
    DWORD error;  // when not 0, ReadFile fails with it
};

struct Calls {
    // Writes to standard output, when set: taken as the case says, and
    // failed with ERROR_DISK_FULL once there is no room.
    const short_writes::Case* system = nullptr;
    int writes = 0;
    std::string out;

    // Reads, when scripted: each call takes the next answer.
    std::vector<ReadAnswer> reads;
    std::size_t readsMade = 0;

    // Counted: the files opened, and the closes of the last one opened.
    int opens = 0;
    HANDLE opened = INVALID_HANDLE_VALUE;
    int closesOfOpened = 0;
};

Calls calls;

}  // namespace

extern "C" {

// The import table's pointers to the system's functions, as the linker
// renames them.
extern WriteFileCall __real___imp_WriteFile;      // NOLINT(bugprone-reserved-identifier)
extern ReadFileCall __real___imp_ReadFile;        // NOLINT(bugprone-reserved-identifier)
extern CreateFileACall __real___imp_CreateFileA;  // NOLINT(bugprone-reserved-identifier)
extern CloseHandleCall __real___imp_CloseHandle;  // NOLINT(bugprone-reserved-identifier)

}  // extern "C"

namespace {

BOOL WINAPI write_file(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD put, LPOVERLAPPED overlapped) {
    if (calls.system == nullptr || file != GetStdHandle(STD_OUTPUT_HANDLE)) {
        return __real___imp_WriteFile(file, bytes, count, put, overlapped);
    }
    if (short_writes::stalls(*calls.system, static_cast<std::size_t>(calls.writes++))) {
        *put = 0;
        return TRUE;
    }
    const std::size_t take = short_writes::takes(*calls.system, count, calls.out.size());
    if (take == 0 && count > 0) {
        *put = 0;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    calls.out.append(static_cast<const char*>(bytes), take);
    *put = static_cast<DWORD>(take);
    return TRUE;
}

BOOL WINAPI read_file(HANDLE file, LPVOID buffer, DWORD size, LPDWORD got, LPOVERLAPPED overlapped) {
    if (calls.reads.empty()) {
        return __real___imp_ReadFile(file, buffer, size, got, overlapped);
    }
    const ReadAnswer answer = calls.reads.at(calls.readsMade++);
    if (answer.error != 0) {
        *got = 0;
        SetLastError(answer.error);
        return FALSE;
    }
    for (DWORD i = 0; i < answer.count && i < size; ++i) {
        static_cast<char*>(buffer)[i] = static_cast<char>('a' + i % 26);
    }
    *got = answer.count < size ? answer.count : size;
    return TRUE;
}

HANDLE WINAPI create_file(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD how,
                          DWORD attributes, HANDLE model) {
    const HANDLE file = __real___imp_CreateFileA(name, access, share, security, how, attributes, model);
    ++calls.opens;
    calls.opened = file;
    calls.closesOfOpened = 0;
    return file;
}

BOOL WINAPI close_handle(HANDLE handle) {
    if (handle == calls.opened) {
        ++calls.closesOfOpened;
    }
    return __real___imp_CloseHandle(handle);
}

}  // namespace

extern "C" {

// NOLINTNEXTLINE(bugprone-reserved-identifier)
WriteFileCall __wrap___imp_WriteFile = write_file;
// NOLINTNEXTLINE(bugprone-reserved-identifier)
ReadFileCall __wrap___imp_ReadFile = read_file;
// NOLINTNEXTLINE(bugprone-reserved-identifier)
CreateFileACall __wrap___imp_CreateFileA = create_file;
// NOLINTNEXTLINE(bugprone-reserved-identifier)
CloseHandleCall __wrap___imp_CloseHandle = close_handle;

}  // extern "C"

namespace {

class RecordWrites : public testing::TestWithParam<short_writes::Case> {
protected:
    void TearDown() override { calls = Calls{}; }
};

// Each record handed over in one call, as the loop does, until one fails:
// WriteFile may take part of it, and the rest follows from where it
// stopped, every byte once and in order; a disk that is full fails the
// write with its error code, the bytes that fitted kept.
TEST_P(RecordWrites, EveryByteReachesTheOutputOnceInOrderAsFarAsThereIsRoom) {
    const short_writes::Case& c = GetParam();
    const std::string records = short_writes::sample_records();
    calls.system = &c;
    platform::ErrorNumber error = 0;
    std::size_t handed = 0;
    for (std::size_t at = 0; at < records.size() && error == 0; at += short_writes::recordSize) {
        error = platform::stdout_write(records.data() + at, static_cast<std::uint16_t>(short_writes::recordSize));
        ++handed;
    }
    calls.system = nullptr;
    const bool all = short_writes::fits(records, c);
    EXPECT_EQ(calls.out, short_writes::reaching(records, c));
    EXPECT_EQ(error, all ? 0U : static_cast<platform::ErrorNumber>(ERROR_DISK_FULL));
    EXPECT_EQ(handed, all ? short_writes::records : c.room / short_writes::recordSize + 1);
}

INSTANTIATE_TEST_SUITE_P(ShortWrites, RecordWrites, testing::ValuesIn(short_writes::cases));

// A write of nothing makes no call, so it has nothing to fail on.
TEST(Writes, NothingToWriteMakesNoCall) {
    calls = Calls{};
    calls.system = &short_writes::cases.front();
    EXPECT_EQ(platform::stdout_write("x", 0), 0U);
    EXPECT_EQ(calls.writes, 0);
    calls = Calls{};
}

struct ReadCase {
    const char* what;
    ReadAnswer answer;
    platform::ReadResult result;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class Reads : public testing::TestWithParam<ReadCase> {
protected:
    void TearDown() override { calls = Calls{}; }
};

// The end of a file or of a pipe whose writer has gone is the end of the
// input; any other failure gives Windows' code for it.
TEST_P(Reads, EndOfInputIsNoFailureAndOtherFailuresGiveTheirCode) {
    const ReadCase& c = GetParam();
    calls.reads = {c.answer};
    char buffer[1024];
    const platform::ReadResult got = platform::file_read(nullptr, buffer, sizeof buffer);
    EXPECT_EQ(calls.readsMade, 1U);
    EXPECT_EQ(got.count, c.result.count);
    EXPECT_EQ(got.error, c.result.error);
}

INSTANTIATE_TEST_SUITE_P(Answers, Reads,
                         testing::Values(ReadCase{"bytes", {10, 0}, {10, 0}}, ReadCase{"end_of_file", {0, 0}, {0, 0}},
                                         ReadCase{"handle_eof", {0, ERROR_HANDLE_EOF}, {0, 0}},
                                         ReadCase{"broken_pipe", {0, ERROR_BROKEN_PIPE}, {0, 0}},
                                         ReadCase{"access_denied", {0, ERROR_ACCESS_DENIED}, {0, ERROR_ACCESS_DENIED}},
                                         ReadCase{"device_not_ready", {0, ERROR_NOT_READY}, {0, ERROR_NOT_READY}}),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.what); });

// A name that is empty is never handed to Windows; any other is.
TEST(Names, AnEmptyNameOpensNothing) {
    calls = Calls{};
    platform::FileHandle handle = nullptr;
    EXPECT_FALSE(platform::file_open(text_bytes("", 0), handle));
    EXPECT_EQ(calls.opens, 0);
    EXPECT_FALSE(platform::file_open(text_bytes("NO SUCH.TXT", 11), handle));
    EXPECT_EQ(calls.opens, 1);
    calls = Calls{};
}

// The way out closes each file still open once, and none closed before.
// The exit is a death test: an exit handler ends the child with 10 and the
// number of closes of the list's handle.
const char* const listName = "FOLIAN-WIN32-TEST-LIST.TXT";

void run_and_exit(bool closeFirst) {
    calls = Calls{};
    platform::FileHandle handle = nullptr;
    if (!platform::file_open(text_bytes(listName, std::char_traits<char>::length(listName)), handle)) {
        std::_Exit(1);
    }
    if (closeFirst && platform::file_close(handle) != 0) {
        std::_Exit(2);
    }
    static_cast<void>(std::atexit([] { std::_Exit(10 + calls.closesOfOpened); }));
    platform::process_exit(0);
}

TEST(Exit, ClosesWhatIsOpenOnceAndNothingClosedAgain) {
    std::ofstream(listName, std::ios::binary) << "the list";
    EXPECT_EXIT(run_and_exit(false), testing::ExitedWithCode(11), "");
    EXPECT_EXIT(run_and_exit(true), testing::ExitedWithCode(11), "");
    std::remove(listName);
}

}  // namespace
