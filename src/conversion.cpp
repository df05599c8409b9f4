#include "conversion.hpp"

#include <array>
#include <cstddef>

#include "output.hpp"
#include "text/text_ops.hpp"

// Constant-initialised: no code has to run at start-up to set them up.
constinit BoundedText<textLimit> lineText;
constinit BoundedText<4> optionTag;
constinit BoundedText<66> inputName;
constinit BoundedText<ListingRecord::nameWidth> nameField;
constinit BoundedText<ListingRecord::extWidth> extField;
constinit BoundedText<ListingRecord::descWidth> descField;
constinit BoundedText<textLimit> recordText;
constinit Pos dotPos = 0;
constinit Pos spacePos = 0;
constinit Pos workNum = 0;
constinit InputFile inputFile;

namespace {

// FOLIAN_VERSION is the project's version, which the build defines. The
// banner's record size is the layout's, written out when compiling.
constexpr char bannerBefore[] = "folian " FOLIAN_VERSION ": turns a file-description list into ";
constexpr char bannerAfter[] = "-byte listing records";
constexpr std::size_t sizeDigits = ListingRecord::size < 10 ? 1 : ListingRecord::size < 100 ? 2 : 3;
constexpr auto bannerChars = [] {
    std::array<char, sizeof bannerBefore - 1 + sizeDigits + sizeof bannerAfter> all{};
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < sizeof bannerBefore; ++i) {
        all[at++] = bannerBefore[i];
    }
    unsigned size = ListingRecord::size;
    for (std::size_t k = sizeDigits; k > 0; --k) {
        all[at + k - 1] = static_cast<char>('0' + size % 10);
        size /= 10;
    }
    at += sizeDigits;
    for (const char c : bannerAfter) {
        all[at++] = c;  // the zero byte too
    }
    return all;
}();
constexpr TextRef banner(bannerChars.data(), static_cast<std::uint8_t>(bannerChars.size() - 1));
constexpr TextRef usageLine = "    Usage: folian inpfile [ > outfile ] [/xxx]";

// The most characters of the tag taken after the slash: what optionTag
// holds but the blank behind them.
constexpr Count tagChars = decltype(optionTag)::capacity - 1;

void show_usage() noexcept {
    console_print(banner);
    console_print(usageLine);
    console_newline();
}

}  // namespace

bool split_command_tail(TextRef commandTail) {
    lineText = commandTail;
    lineText = text_upper(lineText);
    workNum = text_find("/", lineText);
    if (workNum > 0) {
        optionTag = text_concat(text_trim(text_sub(lineText, static_cast<Pos>(workNum + 1), tagChars)), " ");
        lineText = text_sub(lineText, 1, static_cast<Count>(workNum - 1));
    } else {
        optionTag = "";
    }
    const TextRef name = text_trim(lineText);
    inputName = name;
    return inputName.length() == name.length;
}

ExitStatus run_conversion(TextRef commandTail) {
    // A name cut to inputName's capacity is not the name typed, and may
    // be that of another file: it is not opened, as a name that can't be.
    const bool wholeName = split_command_tail(commandTail);
    if (!wholeName || !open_input(inputFile, inputName)) {
        show_usage();
        return ExitStatus::usage;
    }
    while (!at_end(inputFile)) {
        if (read_line(inputFile, lineText)) {
            convert_line();
            write_record(recordText, ListingRecord::size);
        }
    }
    close_input(inputFile);
    return ExitStatus::listed;
}
