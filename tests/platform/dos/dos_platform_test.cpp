// The DOS program's whole run on the host, from dos_main: the DOS platform
// layer and the shared code linked with a stand-in for DOS's services and
// the console, so that failures no DOS emulator gives can be scripted: a
// device that refuses reads, a close that fails, a disk that fills up.
//
// dos::exit never returns, and it may not throw: each run is a death test.
// The stand-in's exit prints what the run did to standard error, escaped
// and on one line, and ends the child process with the status asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "../../conversion/records.hpp"
#include "../failure_report.hpp"
#include "../short_writes.hpp"
#include "console.hpp"
#include "conversion.hpp"
#include "exit.hpp"
#include "machine.hpp"
#include "record_write.hpp"
#include "startup.hpp"

extern "C" [[noreturn]] void dos_main();

// The program segment prefix's command tail, as DOS fills it: the length,
// the text as typed (behind its blank), a CR.
extern "C" const unsigned char psp_command_tail[128] = {9, ' ', 'L', 'I', 'S', 'T', '.', 'T', 'X', 'T', '\r'};

namespace {

constexpr std::uint16_t listHandle = 7;
constexpr std::uint16_t fileNotFound = 2;

struct Dos {
    std::string content;         // the list
    std::uint16_t readMost = 0;  // the most bytes a read gives
    int failingRead = 0;         // this read (from 1) fails; 0: none does
    std::uint16_t readError = 0;
    std::uint16_t closeError = 0;  // every close fails with it; 0: none
    // Handle 1's room: each write takes what the case allows, and a disk
    // without room for all takes the part that fits, without an error.
    const short_writes::Case* output = &short_writes::cases.front();

    // What happened.
    std::size_t offset = 0;
    int opens = 0;
    int reads = 0;
    std::size_t writes = 0;
    std::vector<std::uint16_t> closed;  // the handles closed, in order
    std::string out;                    // the bytes written to handle 1
    std::string console;
};

Dos machine;

// CR and LF as \r and \n, other bytes outside 20h-7Eh in hex, so that the
// child's report is one line whatever the bytes.
std::string escaped(const std::string& bytes) {
    std::string shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\\') {
            shown += "\\\\";
        } else if (byte < 0x20 || byte > 0x7E) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            shown += hex;
        } else {
            shown += c;
        }
    }
    return shown;
}

// What the stand-in's exit reports.
std::string run_report(int status, int opens, const std::vector<std::uint16_t>& closed, const std::string& out,
                       const std::string& console) {
    std::string report = "exit ";
    report += std::to_string(status);
    report += "; opens ";
    report += std::to_string(opens);
    report += "; closed";
    for (const std::uint16_t handle : closed) {
        report += ' ';
        report += std::to_string(handle);
    }
    report += "; out [";
    report += escaped(out);
    report += "]; console [";
    report += escaped(console);
    report += ']';
    return report;
}

}  // namespace

namespace dos {

Result open_read(const char* name) noexcept {
    ++machine.opens;
    if (std::string(name) != "LIST.TXT") {
        return {fileNotFound, true};
    }
    return {listHandle, false};
}

Result read(std::uint16_t handle, char* buffer, std::uint16_t count) noexcept {
    EXPECT_EQ(handle, listHandle);
    if (++machine.reads == machine.failingRead) {
        return {machine.readError, true};
    }
    const std::size_t left = machine.content.size() - machine.offset;
    const std::size_t most = count < machine.readMost ? count : machine.readMost;
    const std::size_t n = left < most ? left : most;
    machine.content.copy(buffer, n, machine.offset);
    machine.offset += n;
    return {static_cast<std::uint16_t>(n), false};
}

Result write(std::uint16_t handle, const char* bytes, std::uint16_t count) noexcept {
    EXPECT_EQ(handle, 1);
    if (short_writes::stalls(*machine.output, machine.writes++)) {
        return {0, false};
    }
    const std::size_t put = short_writes::takes(*machine.output, count, machine.out.size());
    machine.out.append(bytes, put);
    return {static_cast<std::uint16_t>(put), false};
}

Result close(std::uint16_t handle) noexcept {
    machine.closed.push_back(handle);
    if (machine.closeError != 0) {
        return {machine.closeError, true};
    }
    return {0, false};
}

void exit(std::uint8_t status) noexcept {
    std::fputs(run_report(status, machine.opens, machine.closed, machine.out, machine.console).c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace dos

namespace console {

void begin() noexcept {}

void show(const char* bytes, std::uint16_t count) noexcept { machine.console.append(bytes, count); }

}  // namespace console

namespace {

// Reads of 33 bytes: the first ends inside the third line, so that the
// second read is needed for it but not for the two before it.
const std::string list = "A.TXT first\r\nB.DOC second\r\nC.ZIP third\r\n";
constexpr std::uint16_t readMost = 33;

const std::string firstTwo = records::shown("a       .txt first") + records::shown("b       .doc second");
const std::string all = firstTwo + records::shown("c       .zip third");

struct Case {
    const char* name;
    int failingRead;
    std::uint16_t readError;
    std::uint16_t closeError;
    std::string out;
    int status;
};

const std::vector<Case> cases = {
    {"whole_list", 0, 0, 0, all, 0},
    {"second_read_refused", 2, 5, 0, firstTwo + output_report(5), 2},
    {"first_read_refused", 1, 5, 0, output_report(5), 2},
    {"read_fault_on_first_read", 1, 30, 0, output_report(30), 2},
    // The close on the way out fails too: quietly, no second report.
    {"second_read_refused_close_fails", 2, 5, 6, firstTwo + output_report(5), 2},
    // The close at the end of the list fails: its report, and no second close.
    {"close_fails", 0, 0, 6, all + output_report(6), 2},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DosRun : public testing::TestWithParam<Case> {};

TEST_P(DosRun, WritesRecordsThenReportAndExits) {
    const Case& c = GetParam();
    machine = Dos{};
    machine.content = list;
    machine.readMost = readMost;
    machine.failingRead = c.failingRead;
    machine.readError = c.readError;
    machine.closeError = c.closeError;
    const std::string expected = run_report(c.status, 1, {listHandle}, c.out, "");
    EXPECT_EXIT(dos_main(), testing::ExitedWithCode(c.status), testing::Matcher<const std::string&>(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, DosRun, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// DOS reports a full disk as a write that comes back short: the records
// that fitted, and the part of the next, stay; the report, which has no
// room either, shows on the screen; ERRORLEVEL 2. A short write of the
// last record is the one that no later write would show. A write that
// takes nothing is a full disk too: where the system stalls, the first
// record's ends the run, and the report, whose write it takes, is the
// whole output.
class DosWrites : public testing::TestWithParam<short_writes::Case> {};

TEST_P(DosWrites, AShortWriteIsAFullDiskAndWhatFittedStays) {
    const short_writes::Case& c = GetParam();
    ASSERT_EQ(all.size(), short_writes::records * ListingRecord::size);
    machine = Dos{};
    machine.content = list;
    machine.readMost = readMost;
    machine.output = &c;
    const bool fits = short_writes::fits(all, c) && !c.stalls;
    const auto status = static_cast<int>(fits ? ExitStatus::listed : ExitStatus::run_failed);
    const std::string out = c.stalls ? output_report(platform::diskFull) : short_writes::reaching(all, c);
    const std::string shown = fits || c.stalls ? "" : console_report(platform::diskFull);
    const std::string expected = run_report(status, 1, {listHandle}, out, shown);
    EXPECT_EXIT(dos_main(), testing::ExitedWithCode(status), testing::Matcher<const std::string&>(expected));
}

std::vector<short_writes::Case> whole_write_cases() {
    std::vector<short_writes::Case> cases;
    for (const short_writes::Case& c : short_writes::cases) {
        if (short_writes::whole_writes(c) || c.stalls) {
            cases.push_back(c);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ShortWrites, DosWrites, testing::ValuesIn(whole_write_cases()));

// A name that is empty, or only a tag with nothing before it, is never
// handed to DOS: no open call at all, then the usage message, ERRORLEVEL 1.
const std::string usageText = records::usage_message(FOLIAN_VERSION);

TEST(DosNames, AnEmptyNameOpensNothingAndGivesTheUsage) {
    const auto status = static_cast<int>(ExitStatus::usage);
    for (const char* tail : {"", " ", " /ABC", "\t/"}) {
        machine = Dos{};
        EXPECT_EXIT(run_program(text_bytes(tail, std::char_traits<char>::length(tail))),
                    testing::ExitedWithCode(status),
                    testing::Matcher<const std::string&>(run_report(status, 0, {}, "", usageText)))
            << '[' << tail << ']';
    }
}

// A name that DOS does not open is asked for once and never read or
// closed: the usage message, ERRORLEVEL 1.
TEST(DosNames, ANameThatDoesNotOpenGivesTheUsage) {
    const auto status = static_cast<int>(ExitStatus::usage);
    for (const char* tail : {" OTHER.TXT", " A:\\NONE /ABC"}) {
        machine = Dos{};
        machine.content = list;
        machine.readMost = readMost;
        EXPECT_EXIT(run_program(text_bytes(tail, std::char_traits<char>::length(tail))),
                    testing::ExitedWithCode(status),
                    testing::Matcher<const std::string&>(run_report(status, 1, {}, "", usageText)))
            << '[' << tail << ']';
    }
}

// A read that DOS refuses places no bytes: its count is 0 beside DOS's
// code, whatever DOS left in AX; one that DOS takes gives its count alone.
TEST(DosReads, ARefusedReadGivesNoBytesAndTheCodeOfDos) {
    for (const std::uint16_t code : {5, 6, 30}) {
        machine = Dos{};
        machine.content = list;
        machine.readMost = readMost;
        machine.failingRead = 1;
        machine.readError = code;
        char buffer[1024];
        const platform::ReadResult refused = platform::file_read(listHandle, buffer, sizeof buffer);
        EXPECT_EQ(refused.count, 0U) << "code " << code;
        EXPECT_EQ(refused.error, code);
        const platform::ReadResult taken = platform::file_read(listHandle, buffer, sizeof buffer);
        EXPECT_EQ(taken.count, readMost);
        EXPECT_EQ(taken.error, 0U);
    }
}

}  // namespace
