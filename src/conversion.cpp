#include "conversion.hpp"

#include <string_view>

#include "output.hpp"
#include "text/text_ops.hpp"

// Constant-initialised: no code has to run at start-up to set them up.
constinit BoundedText<255> lineText;
constinit BoundedText<4> optionTag;
constinit BoundedText<66> inputName;
constinit BoundedText<ListingRecord::nameWidth> nameField;
constinit BoundedText<ListingRecord::extWidth> extField;
constinit BoundedText<ListingRecord::descWidth> descField;
constinit BoundedText<255> recordText;
constinit Pos dotPos = 0;
constinit Pos spacePos = 0;
constinit Pos workNum = 0;
constinit InputFile inputFile;

namespace {

// FOLIAN_VERSION is the project's version, which the build defines.
constexpr TextRef banner = "folian " FOLIAN_VERSION ": turns a file-description list into 65-byte listing records";
constexpr TextRef usageLine = "    Usage: folian inpfile [ > outfile ] [/xxx]";

// The number that the banner gives before "-byte", or 0 when it gives none.
consteval unsigned banner_bytes() {
    const std::string_view text(banner.chars, banner.length);
    std::size_t at = text.find("-byte");
    unsigned value = 0;
    for (unsigned unit = 1; at != std::string_view::npos && at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9';
         unit *= 10, --at) {
        value += static_cast<unsigned>(text[at - 1] - '0') * unit;
    }
    return value;
}
static_assert(banner_bytes() == ListingRecord::size, "the banner names the listing record's size");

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
    // A name cut to 66 characters is not the name typed, and may be that
    // of another file: it is not opened, as a name that can't be.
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
