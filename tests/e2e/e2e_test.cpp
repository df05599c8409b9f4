// The built program, run as a user runs it: arguments, a working folder,
// standard output to a pipe, a file or a device, and the exit status.
// The same tests run on Linux and, under Wine, on Windows; those that need
// what one of them alone has are registered there alone.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../conversion/records.hpp"
#include "../platform/failure_report.hpp"
#include "sample_list.hpp"

// A test of what one platform alone has (the reason given) is registered
// there alone, so that no test shows as skipped in CTest's summary, which
// can't say why; elsewhere its body is compiled all the same, and never run.
#define UNREGISTERED_TEST(suite, name) [[maybe_unused]] void suite##_##name##_unregistered()
#ifdef _WIN32
#define LINUX_TEST(suite, name, reason) UNREGISTERED_TEST(suite, name)
#define WINDOWS_TEST(suite, name, reason) TEST(suite, name)
#else
#define LINUX_TEST(suite, name, reason) TEST(suite, name)
#define WINDOWS_TEST(suite, name, reason) UNREGISTERED_TEST(suite, name)
#endif
// valgrind does not start a program with descriptor 2 closed.
#if FOLIAN_UNDER_MEMCHECK
#define LINUX_TEST_NOT_UNDER_VALGRIND(suite, name, reason) UNREGISTERED_TEST(suite, name)
#else
#define LINUX_TEST_NOT_UNDER_VALGRIND LINUX_TEST
#endif

namespace {

namespace fs = std::filesystem;

// The console's line end: CR LF on Windows, as the system ends lines; LF
// on Linux.
#ifdef _WIN32
const std::string consoleLineEnd = "\r\n";
#else
const std::string consoleLineEnd = "\n";
#endif

const std::string usage = records::usage_message(FOLIAN_VERSION, consoleLineEnd);

enum class Output { pipe, devFull, closed, readerGone };
enum class Console { pipe, closed };

struct Outcome {
    int status = -1;  // exit status, or -signal
    std::string out;
    std::string err;
};

// A folder of its own for each test, removed afterwards.
class Folder {
public:
    Folder() {
#ifdef _WIN32
        static int made = 0;
        std::string name = "folian-e2e-";
        name += std::to_string(GetCurrentProcessId());
        name += '-';
        name += std::to_string(++made);
        path_ = fs::temp_directory_path() / name;
        fs::create_directories(path_);
#else
        std::string pattern = (fs::temp_directory_path() / "folian-e2e-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
#endif
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }
    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

#ifdef _WIN32

// The program's path as Windows sees it: under Wine, / is drive Z:.
std::string program_path() {
    std::string path = FOLIAN_BINARY;
    if (!path.empty() && path[0] == '/') {
        path.insert(0, "Z:");
    }
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return path;
}

// One argument of a command line, quoted as the C runtime splits it.
std::string quoted(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
        return arg;
    }
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

void read_pipe(HANDLE pipe, std::string& sink) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
        sink.append(buffer, got);
    }
    CloseHandle(pipe);
}

Outcome run(const fs::path& folder, const std::vector<std::string>& args, Output output = Output::pipe,
            Console console = Console::pipe) {
    EXPECT_TRUE(console == Console::pipe) << "the console a pipe on Windows";
    EXPECT_TRUE(output == Output::pipe || output == Output::readerGone) << "only pipes on Windows";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr;
    HANDLE outWrite = nullptr;
    HANDLE errRead = nullptr;
    HANDLE errWrite = nullptr;
    if (CreatePipe(&outRead, &outWrite, &inherit, 0) == 0 || CreatePipe(&errRead, &errWrite, &inherit, 0) == 0) {
        ADD_FAILURE() << "CreatePipe";
        return {};
    }
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    if (output == Output::readerGone) {
        CloseHandle(outRead);
        outRead = nullptr;
    }

    std::string command = quoted(program_path());
    for (const std::string& arg : args) {
        command += ' ';
        command += quoted(arg);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION child{};
    const std::string cwd = folder.string();
    const BOOL started =
        CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, cwd.c_str(), &startup, &child);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    Outcome outcome;
    if (started == 0) {
        ADD_FAILURE() << "CreateProcess: " << GetLastError();
        if (outRead != nullptr) {
            CloseHandle(outRead);
        }
        CloseHandle(errRead);
        return outcome;
    }
    std::thread errors([&] { read_pipe(errRead, outcome.err); });
    if (outRead != nullptr) {
        read_pipe(outRead, outcome.out);
    }
    errors.join();
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    outcome.status = static_cast<int>(status);
    return outcome;
}

#else

// The emulator's command, empty when the program runs on this machine.
const std::vector<const char*> emulator = {FOLIAN_EMULATOR};

void drain(int outFd, int errFd, Outcome& outcome) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&outcome.out, &outcome.err};
    int open = (outFd >= 0 ? 1 : 0) + 1;
    if (outFd < 0) {
        fds[0].fd = -1;
    }
    char buffer[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)) != 0) {
                const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(got));
                } else {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
}

Outcome run(const fs::path& folder, const std::vector<std::string>& args, Output output = Output::pipe,
            Console console = Console::pipe) {
    int outPipe[2] = {-1, -1};
    int errPipe[2];
    if (pipe(errPipe) != 0 || ((output == Output::pipe || output == Output::readerGone) && pipe(outPipe) != 0)) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    if (output == Output::readerGone) {
        close(outPipe[0]);
        outPipe[0] = -1;
    }
    // Built before fork: the child only makes system calls. A program
    // built for another machine starts behind its emulator's words.
    std::vector<char*> argv;
    argv.reserve(emulator.size() + 1 + args.size() + 1);
    for (const char* word : emulator) {
        argv.push_back(const_cast<char*>(word));
    }
    argv.push_back(const_cast<char*>(FOLIAN_BINARY));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) {
            _exit(120);
        }
        if (console == Console::pipe) {
            dup2(errPipe[1], STDERR_FILENO);
        } else {
            close(STDERR_FILENO);
        }
        close(errPipe[1]);
        if (output == Output::pipe || output == Output::readerGone) {
            dup2(outPipe[1], STDOUT_FILENO);
            close(outPipe[1]);
        } else if (output == Output::devFull) {
            const int full = open("/dev/full", O_WRONLY);
            dup2(full, STDOUT_FILENO);
        } else {
            close(STDOUT_FILENO);
        }
        std::signal(SIGPIPE, SIG_IGN);  // the program must not rely on its parent's setting
        execv(argv[0], argv.data());
        _exit(121);
    }
    close(errPipe[1]);
    if (outPipe[1] >= 0) {
        close(outPipe[1]);
    }
    Outcome outcome;
    drain(outPipe[0], errPipe[0], outcome);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return outcome;
}

#endif

TEST(EndToEnd, WritesTheRecordsOfAList) {
    Folder folder;
    folder.write("LIST.TXT", sampleList);
    const Outcome plain = run(folder.path(), {"list.txt"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(plain.out, records::shown("command .com Command interpreter") +
                             records::shown("readme  .    Read this first") +
                             records::shown("verylong.tex A description that is much longer than fifty chara") +
                             records::shown("        .") + records::shown("last    .txt without a line end"));

    const Outcome tagged = run(folder.path(), {"list.txt", "/new"});
    EXPECT_EQ(tagged.status, 0);
    EXPECT_EQ(tagged.out.substr(0, records::size), records::shown("command .com NEW Command interpreter"));
    EXPECT_EQ(tagged.out.size(), 5 * records::size);
}

TEST(EndToEnd, StopsAtCtrlZAndKeepsBytesAsTheyAre) {
    Folder folder;
    folder.write("L", std::string("A.B caf\xE9\r\nC.D e\0f\r\nE.F\x1Agone\r\n", 29));
    const Outcome outcome = run(folder.path(), {"l"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, records::shown("a       .b   caf\xE9") + records::shown("c       .d   e") +
                               records::shown("e       .f   E.F"));
}

TEST(EndToEnd, ShowsTheUsageMessageWhenTheInputCantBeOpened) {
    Folder folder;
    fs::create_directory(folder.path() / "SUBDIR");
    std::vector<std::vector<std::string>> calls = {{}, {"missing.txt"}, {"subdir"}, {"."}, {"/abc"}};
#ifndef _WIN32
    folder.write("SECRET.TXT", "x\r\n");
    fs::permissions(folder.path() / "SECRET.TXT", fs::perms::none);
    if (geteuid() != 0) {  // root reads any file
        calls.push_back({"secret.txt"});
    }
#endif
    for (const auto& args : calls) {
        const Outcome outcome = run(folder.path(), args);
        const std::string shown = args.empty() ? "(no argument)" : args[0];
        EXPECT_EQ(outcome.status, 1) << shown;
        EXPECT_EQ(outcome.out, "") << shown;
        EXPECT_EQ(outcome.err, usage) << shown;
    }
}

// Standard error, redirected, holds the usage message's three lines each
// ended as the system ends lines: CR LF on Windows, LF alone on Linux.
TEST(EndToEnd, ConsoleLinesEndAsTheSystemEndsThem) {
    Folder folder;
    const std::string err = run(folder.path(), {"missing.txt"}).err;
    const auto times = [&err](const std::string& what) {
        std::size_t found = 0;
        for (std::size_t at = err.find(what); at != std::string::npos; at = err.find(what, at + 1)) {
            ++found;
        }
        return found;
    };
#ifdef _WIN32
    const std::size_t crLfs = 3;
#else
    const std::size_t crLfs = 0;
#endif
    EXPECT_EQ(times("\n"), 3U) << err;
    EXPECT_EQ(times("\r\n"), crLfs) << err;
    EXPECT_EQ(times("\r"), crLfs) << err;
    EXPECT_EQ(err.substr(err.size() - consoleLineEnd.size()), consoleLineEnd) << err;
}

TEST(EndToEnd, OpensTheFileWhateverTheCaseOfItsName) {
    Folder folder;
    folder.write("List.TXT", "ONLY.TXT one spelling\r\n");
    EXPECT_EQ(run(folder.path(), {"list.txt"}).out, records::shown("only    .txt one spelling"));
    EXPECT_EQ(run(folder.path(), {"LIST.txt"}).out, records::shown("only    .txt one spelling"));
}

LINUX_TEST(EndToEnd, TypedSpellingWinsElseTheFirstInByteOrder, "names that differ only in case") {
    Folder folder;
    folder.write("notes.txt", "A lower\r\n");
    folder.write("NOTES.TXT", "B upper\r\n");
    folder.write("Notes.txt", "C mixed\r\n");
    EXPECT_EQ(run(folder.path(), {"notes.txt"}).out, records::shown("a       .    lower"));
    EXPECT_EQ(run(folder.path(), {"NOTES.TXT"}).out, records::shown("b       .    upper"));
    EXPECT_EQ(run(folder.path(), {"Notes.txt"}).out, records::shown("c       .    mixed"));
    // Typed as none of them: "NOTES.TXT" comes first in byte order.
    EXPECT_EQ(run(folder.path(), {"notes.TXT"}).out, records::shown("b       .    upper"));
}

LINUX_TEST(EndToEnd, FileIsFoundBesideAFolderOfItsName, "names that differ only in case") {
    Folder folder;
    fs::create_directory(folder.path() / "DIRNAME");
    folder.write("dirname", "FILE.TXT the file\r\n");
    for (const char* typed : {"DIRNAME", "Dirname", "dirname"}) {
        const Outcome outcome = run(folder.path(), {typed});
        EXPECT_EQ(outcome.status, 0) << typed;
        EXPECT_EQ(outcome.out, records::shown("file    .txt the file")) << typed;
        EXPECT_EQ(outcome.err, "") << typed;
    }
}

// Only the first 66 characters of a name are kept, and a name that was cut
// is never opened: its first 66 characters may name another file, and so
// may the whole of it.
TEST(EndToEnd, NameOver66CharactersGivesTheUsageMessage) {
    Folder files;
    files.write(std::string(66, 'A'), "SIXTY.SIX characters\r\n");
    files.write(std::string(70, 'A'), "SEVENTY.TXT characters\r\n");
    Folder none;
    struct Case {
        std::size_t typed;  // letters in the name
        bool cutNameIsAFile;
        int status;
    };
    for (const Case c : {Case{66, true, 0}, Case{66, false, 1}, Case{67, true, 1}, Case{67, false, 1},
                         Case{70, true, 1}, Case{70, false, 1}}) {
        const Outcome outcome = run((c.cutNameIsAFile ? files : none).path(), {std::string(c.typed, 'a')});
        const std::string shown = std::to_string(c.typed) + (c.cutNameIsAFile ? " letters, files there" : " letters");
        EXPECT_EQ(outcome.status, c.status) << shown;
        EXPECT_EQ(outcome.out, c.status == 0 ? records::shown("sixty   .six characters") : "") << shown;
        EXPECT_EQ(outcome.err, c.status == 0 ? "" : usage) << shown;
    }
}

TEST(EndToEnd, BlanksInsideANameStay) {
    Folder folder;
    folder.write("my list.txt", "X.Y z\r\n");
    EXPECT_EQ(run(folder.path(), {"my list.txt"}).out, records::shown("x       .y   z"));
    EXPECT_EQ(run(folder.path(), {"my", "list.txt"}).out, records::shown("x       .y   z"));
}

// A full disk (ENOSPC, 28) and a closed standard output (EBADF, 9).
LINUX_TEST(EndToEnd, FullDiskOrClosedStandardOutputIsARunFailure, "/dev/full and a closed descriptor") {
    Folder folder;
    folder.write("LIST.TXT", sampleList);
    const std::pair<Output, std::string> cases[] = {{Output::devFull, console_report(28)},
                                                    {Output::closed, console_report(9)}};
    for (const auto& [output, report] : cases) {
        const Outcome outcome = run(folder.path(), {"list.txt"}, output);
        EXPECT_EQ(outcome.status, 2) << report;
        EXPECT_EQ(outcome.err, report);
    }
}

// With standard error closed, the list is opened above it, read as ever,
// and a failure reported to a console that is not there ends the run all
// the same.
LINUX_TEST_NOT_UNDER_VALGRIND(EndToEnd, ClosedStandardErrorChangesNothingElse, "a closed descriptor") {
    Folder folder;
    folder.write("LIST.TXT", sampleList);
    const std::string expected = run(folder.path(), {"list.txt"}).out;
    ASSERT_EQ(expected.size(), 5 * records::size);
    const Outcome listed = run(folder.path(), {"list.txt"}, Output::pipe, Console::closed);
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, expected);
    EXPECT_EQ(run(folder.path(), {"missing.txt"}, Output::pipe, Console::closed).status, 1);
    EXPECT_EQ(run(folder.path(), {"list.txt"}, Output::devFull, Console::closed).status, 2);
}

TEST(EndToEnd, ReaderThatGoesAwayEndsTheRunQuietly) {
    Folder folder;
    folder.write("LIST.TXT", sampleList);
    const Outcome outcome = run(folder.path(), {"list.txt"}, Output::readerGone);
#ifdef _WIN32
    EXPECT_EQ(outcome.status, 2);  // no SIGPIPE there: a quiet end with the run-failure status
#else
    EXPECT_EQ(outcome.status, -SIGPIPE);
#endif
    EXPECT_EQ(outcome.err, "");
}

LINUX_TEST(EndToEnd, ReadFailureIsReportedBehindTheRecords, "/proc/self/mem") {
    // Reading /proc/self/mem at offset 0 fails with EIO.
    Folder folder;
    fs::create_symlink("/proc/self/mem", folder.path() / "MEM");
    const Outcome outcome = run(folder.path(), {"mem"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, output_report(5));
    EXPECT_EQ(outcome.err, "");
}

// A name is taken as typed: the C runtime expands no wildcard on Windows.
TEST(EndToEnd, WildcardIsANameAsTyped) {
    Folder folder;
    folder.write("A.TXT", "ONE.TXT a file\r\n");
    for (const char* typed : {"*.txt", "?.txt"}) {
        const Outcome outcome = run(folder.path(), {typed});
        EXPECT_EQ(outcome.status, 1) << typed;
        EXPECT_EQ(outcome.out, "") << typed;
        EXPECT_EQ(outcome.err, usage) << typed;
    }
}

// A named pipe whose writer sends its lines and closes its end: the list
// ends there, as a file does.
WINDOWS_TEST(EndToEnd, NamedPipeWhoseWriterHasGoneIsAtItsEnd, "named pipes (a FIFO on Linux, below)") {
#ifdef _WIN32
    Folder folder;
    const std::string name = "\\\\.\\pipe\\folian-e2e-" + std::to_string(GetCurrentProcessId());
    const HANDLE pipe =
        CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    std::atomic<bool> connected{false};
    std::thread writer([&] {
        if (ConnectNamedPipe(pipe, nullptr) != 0 || GetLastError() == ERROR_PIPE_CONNECTED) {
            connected = true;
            const std::string lines = "ONE.TXT first\r\nTWO.TXT second\r\n";
            DWORD put = 0;
            EXPECT_NE(WriteFile(pipe, lines.data(), static_cast<DWORD>(lines.size()), &put, nullptr), 0);
            FlushFileBuffers(pipe);  // until the reader has taken them
        }
        CloseHandle(pipe);
    });
    const Outcome outcome = run(folder.path(), {name});
    if (!connected) {
        // The program never opened the pipe: let the writer go.
        const HANDLE client = CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (client != INVALID_HANDLE_VALUE) {
            CloseHandle(client);
        }
    }
    writer.join();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, records::shown("one     .txt first") + records::shown("two     .txt second"));
    EXPECT_EQ(outcome.err, "");
#endif
}

// A list that another program holds open for writing, sharing reading and
// writing (an editor, a program still appending to it), is read as usual.
WINDOWS_TEST(EndToEnd, ListHeldOpenForWritingByAnotherProgramIsRead, "sharing modes") {
#ifdef _WIN32
    Folder folder;
    folder.write("LIST.TXT", sampleList);
    const Outcome alone = run(folder.path(), {"list.txt"});
    ASSERT_EQ(alone.status, 0);
    ASSERT_FALSE(alone.out.empty());
    const std::string file = (folder.path() / "LIST.TXT").string();
    const HANDLE writer = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE) << GetLastError();
    const Outcome held = run(folder.path(), {"list.txt"});
    CloseHandle(writer);
    EXPECT_EQ(held.status, 0);
    EXPECT_EQ(held.out, alone.out);
    EXPECT_EQ(held.err, "");
#endif
}

LINUX_TEST(EndToEnd, FifoFedAByteAtATimeGivesTheSameRecords, "FIFOs") {
#ifndef _WIN32
    Folder folder;
    folder.write("LIST.TXT", sampleList);
    const std::string expected = run(folder.path(), {"list.txt"}).out;
    ASSERT_EQ(mkfifo((folder.path() / "PIPE").c_str(), 0600), 0);
    std::thread feeder([&] {
        const int fd = open((folder.path() / "PIPE").c_str(), O_WRONLY);
        for (char c : sampleList) {
            EXPECT_EQ(write(fd, &c, 1), 1);
            usleep(200);
        }
        close(fd);
    });
    const Outcome outcome = run(folder.path(), {"pipe"});
    feeder.join();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, expected);
#endif
}

}  // namespace
