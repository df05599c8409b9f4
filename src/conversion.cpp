#include "conversion.hpp"

#include "output.hpp"
#include "text/text_ops.hpp"

// Constant-initialised: no code has to run at start-up to set them up.
constinit BoundedText<255> lineText;
constinit BoundedText<4> optionTag;
constinit BoundedText<66> inputName;
constinit BoundedText<255> recordText;
constinit Pos dotPos = 0;
constinit Pos spacePos = 0;
constinit Pos workNum = 0;
constinit InputFile inputFile;

namespace {

constexpr TextRef banner = "folian: turns a file-description list into 65-byte listing records";
constexpr TextRef usageLine = "    Usage: folian inpfile [ > outfile ] [/xxx]";

constexpr Count tagChars = 3;

void show_usage() noexcept {
    console_print(banner);
    console_print(usageLine);
    console_newline();
}

}  // namespace

void split_command_tail(TextRef commandTail) {
    lineText = commandTail;
    lineText = text_upper(lineText);
    workNum = text_find("/", lineText);
    if (workNum > 0) {
        optionTag = text_concat(text_trim(text_sub(lineText, static_cast<Pos>(workNum + 1), tagChars)), " ");
        lineText = text_sub(lineText, 1, static_cast<Count>(workNum - 1));
    } else {
        optionTag = "";
    }
    inputName = text_trim(lineText);
}

// The record is laid out in one text: blanks first, then each field
// copied into its columns, cut to their width, and the name and extension
// lowered where they stand.
void convert_line() {
    dotPos = text_find(".", lineText);
    spacePos = text_find(" ", lineText);

    TextRef name = text_sub(lineText, 1, static_cast<Count>(spacePos - 1));
    TextRef extension = text_sub(lineText, 1, 0);
    if (dotPos > 0) {
        name = text_sub(lineText, 1, static_cast<Count>(dotPos - 1));
        workNum = static_cast<Pos>(spacePos - dotPos - 1);
        extension = text_sub(lineText, static_cast<Pos>(dotPos + 1), static_cast<Count>(workNum));
    }
    const TextRef description = text_trim(text_sub(lineText, static_cast<Pos>(spacePos + 1), ListingRecord::descWidth));

    using R = ListingRecord;
    recordText.assign_filled(' ', R::size);
    recordText.put_at<R::nameWidth>(0, name, R::nameWidth);
    recordText.set_at(R::nameWidth, '.');
    recordText.put_at<R::extWidth>(R::extAt, extension, R::extWidth);
    recordText.lower_at(0, R::extAt + R::extWidth);
    // The tag (empty, or up to three characters and a blank), then the
    // description in what is left of the field.
    recordText.put_at<4>(R::descAt, optionTag, R::descWidth);
    recordText.put_at<R::descWidth>(static_cast<std::uint8_t>(R::descAt + optionTag.length()), description,
                                    static_cast<std::uint8_t>(R::descWidth - optionTag.length()));
    recordText.set_at(R::size - 2, '\r');
    recordText.set_at(R::size - 1, '\n');
}

ExitStatus run_conversion(TextRef commandTail) {
    split_command_tail(commandTail);
    if (!open_input(inputFile, inputName)) {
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
