// The DOS program's line reader under DOSBox against the model of the line
// rules (line_model.hpp), on the lists of the reader's unit tests
// (line_lists.hpp). LINES.COM (tools/lines.cpp) is that reader, compiled
// as FOLIAN.COM compiles it: the word scan in the 386's 32-bit words, by
// clang's 16-bit code generation. It writes what each call of read_line
// gives; the model says what each must give. One DOSBox session.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../io/line_lists.hpp"
#include "../io/line_model.hpp"
#include "dos_session.hpp"
#include "io/line_scan.hpp"

namespace {

using dostest::Adapter;
using dostest::Session;
using dostest::fs::path;
using line_lists::bytesThatMatter;
using line_lists::list_with;

// A byte that ends the input (Ctrl-Z) ends the list it is in, so the
// joined lists leave such bytes out, and each has lists of its own.
bool ends_input(char byte) { return line_scan::is<line_scan::StopKind::endsInput>(byte); }
std::vector<char> input_ends() {
    std::vector<char> ends;
    for (const line_scan::StopByte& stop : line_scan::stopBytes) {
        if (ends_input(stop.byte)) {
            ends.push_back(stop.byte);
        }
    }
    return ends;
}

// What LINES.COM writes for these calls.
std::string as_written(const std::vector<line_model::Call>& calls) {
    std::string out;
    for (const line_model::Call& call : calls) {
        out += call.delivered ? 'L' : 'N';
        out += call.endFlag ? 'E' : '-';
        out += call.text + '\n';
    }
    return out;
}

// One list, read with reads of one size.
struct ReaderRun {
    std::string what;
    std::string list;  // its name on drive C:
    int size;
    std::string output;  // the name LINES.COM writes to
    std::string expected;
};

// Many cases of the unit tests' table, joined into one list (none holds a
// byte that ends the input, which would end it): every other byte at every offset of
// every line length, and every pair in one step of two of them.
std::string joined_singles() {
    std::string list;
    for (const std::size_t length : line_lists::lineLengths) {
        for (const char byte : bytesThatMatter) {
            for (const std::size_t offset : line_lists::offsets_in(length)) {
                if (!ends_input(byte)) {
                    list += list_with(length, {{offset, byte}});
                }
            }
        }
    }
    return list;
}

// The 386's scan steps four words of four bytes.
constexpr std::size_t stepBytes = 16;

std::string joined_pairs() {
    std::string list;
    for (const auto& [length, step] : line_lists::pair_steps(stepBytes)) {
        for (std::size_t i = 0; i < stepBytes; ++i) {
            for (std::size_t j = i + 1; j < stepBytes; ++j) {
                for (const char first : bytesThatMatter) {
                    for (const char second : bytesThatMatter) {
                        if (!ends_input(first) && !ends_input(second)) {
                            list += list_with(length, {{step + i, first}, {step + j, second}});
                        }
                    }
                }
            }
        }
    }
    return list;
}

// The short lines alone, for reads of a few bytes.
std::string joined_short_singles() {
    std::string list;
    for (const std::size_t length : {15, 16, 17}) {
        for (const char byte : bytesThatMatter) {
            for (std::size_t offset = 0; offset < length; ++offset) {
                if (!ends_input(byte)) {
                    list += list_with(length, {{offset, byte}});
                }
            }
        }
    }
    return list;
}

// The lists where each byte's kind shows, for every byte but those that
// end the input, joined into one.
std::string joined_kind_lists() {
    std::string list;
    for (int value = 0; value < 256; ++value) {
        if (!ends_input(static_cast<char>(value))) {
            for (const std::string& one : line_lists::kind_lists(static_cast<char>(value))) {
                list += one;
            }
        }
    }
    return list;
}

// A file name on drive C:, the letter, the number, .TXT.
std::string numbered(char letter, std::size_t number) {
    std::string name(1, letter);
    name.append(std::to_string(number));
    name.append(".TXT");
    return name;
}

class ReaderSession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        session = std::make_unique<Session>(path(FOLIAN_DOS_WORK_DIR) / "reader", FOLIAN_DOS_DIR, Adapter::colour);
        std::size_t lists = 0;
        const auto add = [&](const std::string& what, const std::string& content, std::initializer_list<int> sizes) {
            const std::string name = numbered('L', lists++);
            dostest::write_file(session->drive_c() / name, content);
            const std::string expected = as_written(line_model::read_calls(content));
            for (const int size : sizes) {
                const std::string output = numbered('R', runs.size());
                std::string command = "LINES ";
                command.append(std::to_string(size)).append(" ").append(name).append(" >").append(output);
                session->add_command(command);
                runs.push_back({what, name, size, output, expected});
            }
        };
        add("every byte but the input's ends at every offset", joined_singles(), {1024, 1023, 16, 255});
        add("two bytes in one step", joined_pairs(), {1024, 17});
        add("short lines", joined_short_singles(), {1, 2, 7, 8});
        add("every byte's kind", joined_kind_lists(), {1024, 5});
        for (const char end : input_ends()) {
            const std::string named = "the input's end " + std::to_string(static_cast<unsigned char>(end));
            for (const std::string& one : line_lists::kind_lists(end)) {
                add(named + "'s kind", one, {1024});
            }
            // It ends its list: one list each, at every offset of a line
            // around a step and around the cut, and at the start of a block.
            for (const std::size_t length : {std::size_t{40}, std::size_t{256}}) {
                for (std::size_t offset = length == 40 ? 0 : 232; offset < length; ++offset) {
                    add(named + " at " + std::to_string(offset) + " of a line of " + std::to_string(length),
                        list_with(length, {{offset, end}}), {1024, 3});
                }
            }
            for (const std::size_t before : {1022, 1023, 1024, 1025}) {
                std::string list;
                while (list.size() + 10 < before) {
                    list += "X.Y  l\r\n";
                }
                list += std::string(before - list.size() - 2, 'z') + "\r\n";
                add(named + " at file offset " + std::to_string(before) + ", behind a line end",
                    list + end + "after\r\n", {1024});
            }
        }
        failure.clear();
        static_cast<void>(session->run(failure));
    }
    static void TearDownTestSuite() { session.reset(); }
    void SetUp() override { ASSERT_EQ(failure, ""); }

    static inline std::unique_ptr<Session> session;
    static inline std::vector<ReaderRun> runs;
    static inline std::string failure = "the session was not set up";
};

// The first call that differs, shown as LINES.COM writes calls.
std::string first_difference(const std::string& expected, const std::string& actual) {
    std::size_t line = 0;
    std::size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) {
        line += expected[i] == '\n' ? 1 : 0;
        ++i;
    }
    const auto call = [&](const std::string& s) {
        const std::size_t from = s.rfind('\n', i == 0 ? 0 : i - 1);
        const std::size_t begin = from == std::string::npos || i == 0 ? 0 : from + 1;
        return testing::PrintToString(s.substr(begin, s.find('\n', begin) - begin));
    };
    return "call " + std::to_string(line + 1) + ": expected " + call(expected) + ", got " + call(actual);
}

TEST_F(ReaderSession, EveryCallGivesTheLineAndEndFlagOfTheModel) {
    for (const ReaderRun& run : runs) {
        const path output = session->drive_c() / run.output;
        ASSERT_TRUE(dostest::fs::exists(output)) << run.what << ": LINES " << run.size << " " << run.list;
        const std::string got = dostest::read_file(output);
        EXPECT_TRUE(got == run.expected) << run.what << ", reads of " << run.size << ": "
                                         << first_difference(run.expected, got);
    }
}

}  // namespace
