// The POSIX platform layer itself, on real files in a folder of its own,
// with the system calls it makes seen through stand-ins linked in its
// place (-Wl,--wrap): write, close, open, read and opendir. Each stand-in passes
// the call on unless a test has scripted or is counting it. The shared
// code is linked as the program builds it, with the record write inline
// in the loop, so that whole runs go through the writes the program makes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../text/text_helpers.hpp"
#include "../failure_report.hpp"
#include "../short_writes.hpp"
#include "conversion.hpp"
#include "platform/platform.hpp"
#include "record_write.hpp"
#include "startup.hpp"

namespace {

// What the stand-ins do and saw.
struct Calls {
    // Writes to standard output, when scripted: each entry the bytes the
    // system takes from a write (at most those asked), or -errno; the
    // last entry stands for every write after it.
    bool scriptWrites = false;
    std::vector<ssize_t> takes;
    std::size_t writes = 0;
    std::string out;
    // Or, when set, a system that takes writes as the case says, and
    // fails them with ENOSPC once there is no room.
    const short_writes::Case* system = nullptr;

    // When not 0, every close closes the descriptor and then fails with
    // this errno, as Linux does on EINTR and EIO.
    int closeErrno = 0;

    // When not 0, each open, and each read of the list, is interrupted by
    // a signal (EINTR) so many times before it goes through.
    int openInterrupts = 0;
    int readInterrupts = 0;
    int interruptedOpens = 0;  // of the call being made
    int interruptedReads = 0;

    // Counted while counting is on.
    bool counting = false;
    int opens = 0;
    int folderReads = 0;
    int closes[64] = {};
};

Calls calls;

}  // namespace

extern "C" {

ssize_t __real_write(int fd, const void* bytes, std::size_t count);  // NOLINT(bugprone-reserved-identifier)
int __real_close(int fd);                                            // NOLINT(bugprone-reserved-identifier)
int __real_open(const char* path, int flags, ...);                   // NOLINT(bugprone-reserved-identifier)
ssize_t __real_read(int fd, void* bytes, std::size_t count);         // NOLINT(bugprone-reserved-identifier)
DIR* __real_opendir(const char* path);                               // NOLINT(bugprone-reserved-identifier)

// NOLINTNEXTLINE(bugprone-reserved-identifier)
ssize_t __wrap_write(int fd, const void* bytes, std::size_t count) {
    if (fd == STDOUT_FILENO && calls.system != nullptr) {
        if (short_writes::stalls(*calls.system, calls.writes++)) {
            return 0;
        }
        const std::size_t put = short_writes::takes(*calls.system, count, calls.out.size());
        if (put == 0 && count > 0) {
            errno = ENOSPC;
            return -1;
        }
        calls.out.append(static_cast<const char*>(bytes), put);
        return static_cast<ssize_t>(put);
    }
    if (fd != STDOUT_FILENO || !calls.scriptWrites) {
        return __real_write(fd, bytes, count);
    }
    const ssize_t take = calls.takes.at(std::min(calls.writes, calls.takes.size() - 1));
    ++calls.writes;
    if (take < 0) {
        errno = static_cast<int>(-take);
        return -1;
    }
    const std::size_t put = std::min(count, static_cast<std::size_t>(take));
    calls.out.append(static_cast<const char*>(bytes), put);
    return static_cast<ssize_t>(put);
}

// NOLINTNEXTLINE(bugprone-reserved-identifier)
int __wrap_close(int fd) {
    if (calls.counting && fd >= 0 && fd < 64) {
        ++calls.closes[fd];
    }
    const int closed = __real_close(fd);
    if (calls.closeErrno != 0) {
        errno = calls.closeErrno;
        return -1;
    }
    return closed;
}

// NOLINTNEXTLINE(bugprone-reserved-identifier)
int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        std::va_list rest;
        va_start(rest, flags);
        mode = static_cast<mode_t>(va_arg(rest, int));
        va_end(rest);
    }
    if (calls.interruptedOpens < calls.openInterrupts) {
        ++calls.interruptedOpens;
        errno = EINTR;
        return -1;
    }
    calls.interruptedOpens = 0;
    calls.opens += calls.counting ? 1 : 0;
    return __real_open(path, flags, mode);
}

// NOLINTNEXTLINE(bugprone-reserved-identifier)
ssize_t __wrap_read(int fd, void* bytes, std::size_t count) {
    if (fd > STDERR_FILENO && calls.interruptedReads < calls.readInterrupts) {
        ++calls.interruptedReads;
        errno = EINTR;
        return -1;
    }
    calls.interruptedReads = 0;
    return __real_read(fd, bytes, count);
}

// NOLINTNEXTLINE(bugprone-reserved-identifier)
DIR* __wrap_opendir(const char* path) {
    calls.folderReads += calls.counting ? 1 : 0;
    return __real_opendir(path);
}

}  // extern "C"

namespace {

namespace fs = std::filesystem;

// A folder of its own, the current one while the test runs.
class InFolder : public testing::Test {
protected:
    void SetUp() override {
        calls = Calls{};
        std::string pattern = (fs::temp_directory_path() / "folian-posix-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        before_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        calls = Calls{};
        fs::current_path(before_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    static void write_file(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }

    // The whole of an open file, through the layer, which then closes it.
    static std::string read_and_close(platform::FileHandle handle) {
        std::string all;
        char buffer[64];
        for (;;) {
            const platform::ReadResult got = platform::file_read(handle, buffer, sizeof buffer);
            EXPECT_EQ(got.error, 0U);
            if (got.count == 0) {
                break;
            }
            all.append(buffer, got.count);
        }
        EXPECT_EQ(platform::file_close(handle), 0U);
        return all;
    }

    // What the run of a typed tail opens for name: the file's content, or
    // "(none)" when nothing opens. Each file holds its own name.
    static std::string opened(const std::string& typedTail, const std::string& name) {
        platform::start(as_text(typedTail));
        platform::FileHandle handle = -1;
        if (!platform::file_open(as_text(name), handle)) {
            return "(none)";
        }
        return read_and_close(handle);
    }

private:
    fs::path folder_;
    fs::path before_;
};

using NamesInAnyCase = InFolder;

struct NameCase {
    std::vector<const char*> files;  // in the folder, each holding its name
    const char* typed;               // the command tail as typed
    const char* name;                // the name asked for, upper-cased as the shared code does
    const char* opens;               // the file that opens, or "(none)"
};

// The ends of the letters and their neighbours, whose case does not map:
// @ and [ beside A-Z, ` and { beside a-z; and names that differ only in
// their last character.
TEST_F(NamesInAnyCase, OpenTheFileWhoseNameDiffersOnlyInTheCaseOfLetters) {
    const NameCase cases[] = {
        {{"a.txt"}, " A.TXT", "A.TXT", "a.txt"},
        {{"A.TXT"}, " a.txt", "A.TXT", "A.TXT"},
        {{"z.txt"}, " z.txt", "Z.TXT", "z.txt"},
        {{"z.txt"}, " Z.TXT", "Z.TXT", "z.txt"},
        {{"Z.TXT"}, " z.txt", "Z.TXT", "Z.TXT"},
        {{"@.txt"}, " `.txt", "`.TXT", "(none)"},
        {{"`.txt"}, " @.txt", "@.TXT", "(none)"},
        {{"[.txt"}, " {.txt", "{.TXT", "(none)"},
        {{"{.txt"}, " [.txt", "[.TXT", "(none)"},
        {{"@.txt", "`.txt"}, " `.TXT", "`.TXT", "`.txt"},
        {{"[.txt", "{.txt"}, " [.TXT", "[.TXT", "[.txt"},
        {{"list.txa"}, " list.txt", "LIST.TXT", "(none)"},
        {{"list.txa", "list.txb"}, " LIST.TXB", "LIST.TXB", "list.txb"},
        {{"alist.txt"}, " blist.txt", "BLIST.TXT", "(none)"},
        // Whole names only: the name asked for begins an entry, or an
        // entry begins it, in another case or the same.
        {{"list.txt2"}, " list.txt", "LIST.TXT", "(none)"},
        {{"LIST.TXT2"}, " list.txt", "LIST.TXT", "(none)"},
        {{"List.Txt2"}, " LIST.TXT", "LIST.TXT", "(none)"},
        {{"list.tx"}, " list.txt", "LIST.TXT", "(none)"},
        {{"LIST.TX"}, " list.txt", "LIST.TXT", "(none)"},
        {{"List.T"}, " list.txt", "LIST.TXT", "(none)"},
        {{"list.txt2", "List.txt"}, " LIST.TXT", "LIST.TXT", "List.txt"},
        // A longer name of the same start that sorts first.
        {{"List.txt", "LIST.TXT.bak"}, " list.TXT", "LIST.TXT", "List.txt"},
    };
    for (const NameCase& c : cases) {
        for (const char* file : c.files) {
            write_file(file, file);
        }
        EXPECT_EQ(opened(c.typed, c.name), c.opens) << '[' << c.typed << "] asking " << c.name;
        for (const char* file : c.files) {
            fs::remove(file);
        }
    }
}

TEST_F(InFolder, EmptyNameOpensNothingAndReadsNoFolder) {
    write_file("a", "a");
    platform::start(as_text(" "));
    calls.counting = true;
    platform::FileHandle handle = -1;
    EXPECT_FALSE(platform::file_open(as_text(""), handle));
    EXPECT_EQ(calls.opens, 0);
    EXPECT_EQ(calls.folderReads, 0);
    // The counters count: a name not there is looked for in the folder.
    EXPECT_FALSE(platform::file_open(as_text("B"), handle));
    EXPECT_EQ(calls.opens, 1);
    EXPECT_EQ(calls.folderReads, 1);
}

// With a standard descriptor closed, the list would get its number and
// the writes meant for it; it is kept above them.
TEST_F(InFolder, ListIsNeverOpenedOnAStandardDescriptor) {
    write_file("LIST.TXT", "the list");
    platform::start(as_text(" list.txt"));
    for (const std::vector<int>& closed : {std::vector<int>{0}, {1}, {2}, {0, 1, 2}, {1, 2}}) {
        std::vector<int> saved;
        for (const int fd : closed) {
            saved.push_back(fcntl(fd, F_DUPFD_CLOEXEC, 10));  // above the numbers freed
            close(fd);
        }
        platform::FileHandle handle = -1;
        const bool opened = platform::file_open(as_text("LIST.TXT"), handle);
        const std::string content = opened ? read_and_close(handle) : "";
        for (std::size_t i = 0; i < closed.size(); ++i) {
            dup2(saved[i], closed[i]);
            close(saved[i]);
        }
        EXPECT_TRUE(opened) << "closed " << closed.back();
        EXPECT_GT(handle, STDERR_FILENO) << "closed " << closed.back();
        EXPECT_EQ(content, "the list") << "closed " << closed.back();
    }
}

// The way out closes each file still open once, and none closed before.
// The exit is a death test: an exit handler ends the child with 10 and the
// number of closes of the list's descriptor.
int listFd = -1;

[[noreturn]] void exit_with_closes() { _exit(10 + calls.closes[listFd]); }

void run_and_exit(bool closeFirst) {
    platform::start(as_text(" list.txt"));
    calls.counting = true;
    platform::FileHandle handle = -1;
    if (!platform::file_open(as_text("LIST.TXT"), handle) || handle >= 64) {
        _exit(1);
    }
    listFd = handle;
    if (closeFirst && platform::file_close(handle) != 0) {
        _exit(2);
    }
    static_cast<void>(std::atexit([] { exit_with_closes(); }));
    platform::process_exit(0);
}

TEST_F(InFolder, ExitClosesWhatIsOpenOnceAndNothingClosedAgain) {
    write_file("LIST.TXT", "the list");
    EXPECT_EXIT(run_and_exit(false), testing::ExitedWithCode(11), "");
    EXPECT_EXIT(run_and_exit(true), testing::ExitedWithCode(11), "");
}

struct WriteCase {
    const char* what;
    std::vector<ssize_t> takes;
    std::size_t count;            // of the record's bytes
    platform::ErrorNumber error;  // stdout_write's answer
    std::size_t shown;            // bytes of the record that reached standard output, in order
    std::size_t writes;           // write calls made
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

class ShortWrites : public testing::TestWithParam<WriteCase> {
protected:
    void TearDown() override { calls = Calls{}; }
};

// The system may take fewer bytes than asked (a pipe or terminal set to
// non-blocking by someone else, a signal), or none: the rest follows, from
// where the system stopped, until all are taken or a write fails. The
// same through the record write, inline as the loop compiles it; a write
// of nothing makes no call, so it has nothing to fail on.
TEST_P(ShortWrites, WriteTheRestFromWhereTheSystemStopped) {
    const WriteCase& c = GetParam();
    std::string record;
    for (std::size_t i = 0; i + 2 < ListingRecord::size; ++i) {
        record += static_cast<char>('A' + i % 26);
    }
    record += "\r\n";
    for (const bool inline_record : {false, true}) {
        calls = Calls{};
        calls.scriptWrites = true;
        calls.takes = c.takes;
        const auto count = static_cast<std::uint16_t>(c.count);
        const platform::ErrorNumber error = inline_record ? platform::stdout_write_record(record.data(), count)
                                                          : platform::stdout_write(record.data(), count);
        calls.scriptWrites = false;
        EXPECT_EQ(error, c.error) << (inline_record ? "record write" : "stdout_write");
        EXPECT_EQ(calls.out, record.substr(0, c.shown)) << (inline_record ? "record write" : "stdout_write");
        EXPECT_EQ(calls.writes, c.writes) << (inline_record ? "record write" : "stdout_write");
    }
}

// A whole record is R bytes; 57 of them is some part of it.
constexpr auto R = static_cast<ssize_t>(ListingRecord::size);
INSTANTIATE_TEST_SUITE_P(Writes, ShortWrites,
                         testing::Values(WriteCase{"all at once", {R}, R, 0, R, 1},
                                         WriteCase{"57, then the rest", {57, R}, R, 0, R, 2},
                                         WriteCase{"a byte at a time", {1}, R, 0, R, R},
                                         WriteCase{"nothing taken, then all", {0, R}, R, 0, R, 2},
                                         WriteCase{"nothing twice, 57, the rest", {0, 0, 57, R}, R, 0, R, 4},
                                         WriteCase{"interrupted, then all", {-EINTR, R}, R, 0, R, 2},
                                         WriteCase{"57, would block, then the rest", {57, -EAGAIN, R}, R, 0, R, 3},
                                         WriteCase{"57, then a failure", {57, -EIO}, R, EIO, 57, 2},
                                         WriteCase{"no room at all", {-ENOSPC}, R, ENOSPC, 0, 1},
                                         WriteCase{"nothing to write", {R}, 0, 0, 0, 0},
                                         WriteCase{"nothing to write, to a closed output", {-EBADF}, 0, 0, 0, 0}));

// ---- Whole runs, through the record write that the loop compiles in ----------

// Three lines, three records.
const std::string threeLines = "A.TXT first\r\nB.DOC second\r\nC.ZIP third\r\n";

// What a run in a child process leaves on its standard error: what the
// console showed, then what reached standard output.
const std::string outputMark = "\n--- standard output:\n";

[[noreturn]] void run_in_child(const short_writes::Case& system, int closeErrno, int openInterrupts = 0,
                               int readInterrupts = 0) {
    calls = Calls{};
    calls.system = &system;
    calls.closeErrno = closeErrno;
    calls.openInterrupts = openInterrupts;
    calls.readInterrupts = readInterrupts;
    static_cast<void>(std::atexit([] {
        const std::string shown = outputMark + calls.out;
        static_cast<void>(__real_write(STDERR_FILENO, shown.data(), shown.size()));
    }));
    run_program(as_text(" list.txt"));
}

int exit_status(ExitStatus status) { return static_cast<int>(status); }

class WholeRuns : public InFolder {
protected:
    // The records of the run when every write is taken whole, in this
    // process: one a line, each its record's size and ending in CR LF.
    void SetUp() override {
        InFolder::SetUp();
        write_file("LIST.TXT", threeLines);
        platform::start(as_text(" list.txt"));
        calls.system = &short_writes::cases.front();  // all taken at once
        ASSERT_EQ(run_conversion(as_text(" list.txt")), ExitStatus::listed);
        whole_ = calls.out;
        calls = Calls{};
        ASSERT_EQ(whole_.size(), short_writes::records * ListingRecord::size);
        for (std::size_t end = ListingRecord::size; end <= whole_.size(); end += ListingRecord::size) {
            ASSERT_EQ(whole_.substr(end - 2, 2), "\r\n") << whole_;
        }
    }

    std::string whole_;
};

class RecordWrites : public WholeRuns, public testing::WithParamInterface<short_writes::Case> {};

// A write that the system takes in part goes on from where it stopped:
// every byte once, in order, status 0. Where the output has no room left,
// the write fails: the bytes that fitted stay, the report goes to the
// console, and the run ends with status 2.
TEST_P(RecordWrites, EveryByteReachesTheOutputOnceInOrderAsFarAsThereIsRoom) {
    const short_writes::Case& c = GetParam();
    const bool all = short_writes::fits(whole_, c);
    const std::string expected = (all ? "" : console_report(static_cast<std::uint32_t>(ENOSPC))) + outputMark +
                                 short_writes::reaching(whole_, c);
    EXPECT_EXIT(run_in_child(c, 0),
                testing::ExitedWithCode(exit_status(all ? ExitStatus::listed : ExitStatus::run_failed)),
                testing::Matcher<const std::string&>(expected));
}

INSTANTIATE_TEST_SUITE_P(ShortWrites, RecordWrites, testing::ValuesIn(short_writes::cases));

struct CloseCase {
    const char* what;
    int closeErrno;  // close's failure; 0: it succeeds
    bool reported;   // a run failure with that number, behind the records
};

class CloseFailures : public WholeRuns, public testing::WithParamInterface<CloseCase> {};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.what; }

// Linux releases the descriptor whatever close gives: EINTR then means
// that it was closed, while the call was interrupted; any other failure
// is one that the run reports.
TEST_P(CloseFailures, InterruptedCloseHasClosedTheFileAndOtherFailuresAreReported) {
    const CloseCase& c = GetParam();
    const std::string report = c.reported ? output_report(static_cast<std::uint32_t>(c.closeErrno)) : "";
    const ExitStatus status = c.reported ? ExitStatus::run_failed : ExitStatus::listed;
    EXPECT_EXIT(run_in_child(short_writes::cases.front(), c.closeErrno), testing::ExitedWithCode(exit_status(status)),
                testing::Matcher<const std::string&>(outputMark + whole_ + report));
}

INSTANTIATE_TEST_SUITE_P(Closes, CloseFailures,
                         testing::Values(CloseCase{"closed", 0, false}, CloseCase{"interrupted", EINTR, false},
                                         CloseCase{"io_error", EIO, true}, CloseCase{"no_room", ENOSPC, true}),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.what); });

}  // namespace

namespace {

struct InterruptCase {
    const char* what;
    int openInterrupts;  // EINTRs before each open goes through
    int readInterrupts;  // and before each read of the list
};

class Interruptions : public WholeRuns, public testing::WithParamInterface<InterruptCase> {};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.what; }

// A signal that interrupts the open or a read of the list is no failure:
// the call is made again, and the run lists as if nothing had happened.
// The typed spelling (list.txt) is not there, so an interrupted open is
// both the first try and the one of the name found in the folder.
TEST_P(Interruptions, InterruptedOpenAndReadsAreMadeAgain) {
    const InterruptCase& c = GetParam();
    EXPECT_EXIT(run_in_child(short_writes::cases.front(), 0, c.openInterrupts, c.readInterrupts),
                testing::ExitedWithCode(exit_status(ExitStatus::listed)),
                testing::Matcher<const std::string&>(outputMark + whole_));
}

INSTANTIATE_TEST_SUITE_P(Signals, Interruptions,
                         testing::Values(InterruptCase{"open", 1, 0}, InterruptCase{"reads", 0, 1},
                                         InterruptCase{"each_three_times", 3, 3}),
                         [](const testing::TestParamInfo<InterruptCase>& info) {
                             return std::string(info.param.what);
                         });

}  // namespace
