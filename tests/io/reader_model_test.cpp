// The line reader against the plain model of its line rules
// (line_model.hpp), on generated lists: each byte that matters to the
// reader's scans at every offset of a step (16 bytes, or four words) and
// of a word, alone and two in one step, in lines around the scans' steps, around the cut
// and longer than a block; each list read in full blocks, with a block end
// just before, at and after the byte, and in reads of one size more, which
// runs through every size the stand-in platform gives (1 to 1024) over the
// table. The scan tried is the one this build compiles: SSE2 on the host,
// the word scan in make test-portable (32 bits) and make test-cross (64
// bits, both byte orders).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../platform/fake_platform.hpp"
#include "io/input_file.hpp"
#include "io/line_scan.hpp"
#include "line_lists.hpp"
#include "line_model.hpp"
#include "read_loop.hpp"

namespace {

using line_model::Call;

using line_lists::bytesThatMatter;
using line_lists::list_with;

std::string shown(char byte) { return std::to_string(static_cast<unsigned char>(byte)); }

// The calls that the reader makes of content as the conversion run makes
// them, with reads of at most the sizes given (cycled; none: whole blocks).
// A reader that never sets the end flag fails here instead of looping.
std::vector<Call> reader_calls(const std::string& content, std::vector<std::uint16_t> sizes) {
    InputFile file;
    read_loop::Run run = read_loop::read_whole(file, content, std::move(sizes));
    EXPECT_EQ(run.faults, "");
    return std::move(run.calls);
}

std::string describe(const std::vector<Call>& calls) {
    std::string all;
    for (const Call& call : calls) {
        all += call.delivered ? "[" + call.text + "]" : "(none)";
        all += call.endFlag ? " end\n" : "\n";
    }
    return all;
}

// Every size from 1 to 1024 in turn, one a list.
std::uint16_t next_size() {
    static std::uint16_t size = 0;
    size = static_cast<std::uint16_t>(size % blockSize + 1);
    return size;
}

// The reader's calls on the list against the model's: read in whole
// blocks; with the first block ending one byte before, at and one byte
// after the place in the list at; and in reads of the next size.
void check(const std::string& list, std::size_t at, const std::string& what) {
    const std::vector<Call> expected = line_model::read_calls(list);
    std::vector<std::vector<std::uint16_t>> ways = {{}, {next_size()}};
    for (std::size_t end : {at, at + 1, at + 2}) {
        if (end >= 1 && end <= blockSize) {
            ways.push_back({static_cast<std::uint16_t>(end), blockSize});
        }
    }
    for (const auto& sizes : ways) {
        const std::vector<Call> got = reader_calls(list, sizes);
        if (got != expected) {
            ADD_FAILURE() << what << ", reads of " << (sizes.empty() ? 1024 : sizes.front())
                          << (sizes.size() > 1 ? " then 1024" : "") << ":\nexpected\n"
                          << describe(expected) << "got\n"
                          << describe(got);
            return;  // one report a list
        }
    }
}

TEST(ReaderModel, OneByteThatMattersAtEveryOffset) {
    for (const std::size_t length : line_lists::lineLengths) {
        for (const char byte : bytesThatMatter) {
            for (const std::size_t offset : line_lists::offsets_in(length)) {
                check(list_with(length, {{offset, byte}}), line_lists::before.size() + offset,
                      "byte " + shown(byte) + " at " + std::to_string(offset) + " of a line of " +
                          std::to_string(length));
            }
        }
    }
}

// Two bytes in one step of this build's scan (16 bytes, or four words),
// and so in one word or two of them, the first at every offset of the step,
// the second at every offset after it: in the first step of a line, and in
// the step that meets the cut.
TEST(ReaderModel, TwoBytesThatMatterInOneStep) {
    constexpr std::size_t width = line_scan::stepBytes;
    for (const auto& [length, step] : line_lists::pair_steps(width)) {
        for (std::size_t i = 0; i < width; ++i) {
            for (std::size_t j = i + 1; j < width; ++j) {
                for (const char first : bytesThatMatter) {
                    for (const char second : bytesThatMatter) {
                        check(list_with(length, {{step + i, first}, {step + j, second}}),
                              line_lists::before.size() + step + j,
                              "bytes " + shown(first) + " at " + std::to_string(step + i) + " and " + shown(second) +
                                  " at " + std::to_string(step + j) + " of a line of " + std::to_string(length));
                    }
                }
            }
        }
    }
}

// Each byte's kind in the reader's table (line_scan::stopBytes; ordinary
// for every byte not in it) against what the line model does with that
// byte: in a line, where it is the 2nd of 255 bytes taken, and first. The
// lines that each kind gives are its meaning, so a byte added to the table
// with a kind that the model does not give it fails here; and the reader
// gives the model's calls on the same lists.
TEST(ReaderModel, EachBytesKindDoesWhatTheModelDoesWithIt) {
    using line_scan::StopKind;
    using Lines = std::vector<std::string>;
    using line_lists::around;
    const std::string xs(line_lists::kindLineXs, 'x');
    for (int value = 0; value < 256; ++value) {
        const auto b = static_cast<char>(value);
        const std::vector<std::string> lists = line_lists::kind_lists(b);
        StopKind kind = StopKind::ordinary;
        for (const line_scan::StopByte& stop : line_scan::stopBytes) {
            kind = stop.byte == b ? stop.kind : kind;
        }
        std::vector<Lines> meant;
        switch (kind) {
            case StopKind::ordinary:
                meant = {{around("ab", b, "cd"), "ef"}, {around("a", b, xs), "yz"}, {around("", b, "ab")}};
                break;
            case StopKind::endsLine:
                meant = {{"ab", "cd", "ef"}, {"a", xs + "yz", ""}, {"", "ab"}};
                break;
            case StopKind::dropped:
                meant = {{"abcd", "ef"}, {"a" + xs, "yz"}, {"ab"}};
                break;
            case StopKind::endsShown:
                meant = {{"ab", "ef"}, {"a", "yz"}, {""}};
                break;
            case StopKind::endsInput:
                meant = {{"ab"}, {"a"}, {}};
                break;
        }
        ASSERT_EQ(meant.size(), lists.size()) << "byte " << value << ": a kind with no meaning here";
        for (std::size_t i = 0; i < lists.size(); ++i) {
            EXPECT_EQ(line_model::lines_of(line_model::read_calls(lists[i])), meant[i])
                << "byte " << value << " in list " << i << ": the model does not do what its kind says";
            check(lists[i], 2, "byte " + std::to_string(value) + " in list " + std::to_string(i));
        }
    }
}

// The end flag in the model, where the line rules say which call sets it
// (the lines themselves are checked against the edge cases of
// reader_test.cpp).
TEST(ReaderModel, TheModelSetsTheEndFlagWithTheCallThatMeetsTheEnd) {
    using Calls = std::vector<Call>;
    const std::string x255(255, 'x');
    EXPECT_EQ(line_model::read_calls(""), (Calls{{false, "", true}}));
    EXPECT_EQ(line_model::read_calls("A\r\nB\r\n"), (Calls{{true, "A", false}, {true, "B", true}}));
    EXPECT_EQ(line_model::read_calls("abc"), (Calls{{true, "abc", true}}));
    EXPECT_EQ(line_model::read_calls("ab\x1A"
                                     "cd\r\n"),
              (Calls{{true, "ab", true}}));
    EXPECT_EQ(line_model::read_calls("abc\r\x1A\nx"), (Calls{{true, "abc", true}}));
    EXPECT_EQ(line_model::read_calls(x255), (Calls{{true, x255, false}, {false, "", true}}));
    EXPECT_EQ(line_model::read_calls(x255 + "\r\n"), (Calls{{true, x255, false}, {true, "", true}}));
}

}  // namespace
