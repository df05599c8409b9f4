#include "conversion.hpp"

#include "output.hpp"
#include "text/text_ops.hpp"

BoundedText<255> lineText;
BoundedText<4> optionTag;
BoundedText<66> inputName;
BoundedText<8> nameField;
BoundedText<3> extField;
BoundedText<50> descField;
BoundedText<255> recordText;
Pos dotPos = 0;
Pos spacePos = 0;
Pos workNum = 0;
InputFile inputFile;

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

// Each field is joined left to right in one text, in place, and then cut
// to its width by the assignment.
void convert_line() {
    dotPos = text_find(".", lineText);
    spacePos = text_find(" ", lineText);

    Text joined = optionTag;
    text_append(joined, text_trim(text_sub(lineText, static_cast<Pos>(spacePos + 1), ListingRecord::descWidth)));
    text_append(joined, text_spaces(ListingRecord::descWidth));
    descField = joined;

    if (dotPos > 0) {
        nameField = text_sub(lineText, 1, static_cast<Count>(dotPos - 1));
        workNum = static_cast<Pos>(spacePos - dotPos - 1);
        extField = text_sub(lineText, static_cast<Pos>(dotPos + 1), static_cast<Count>(workNum));
    } else {
        nameField = text_sub(lineText, 1, static_cast<Count>(spacePos - 1));
        extField = "";
    }

    joined = text_lower(nameField);
    text_append(joined, text_spaces(ListingRecord::nameWidth));
    nameField = joined;
    joined = text_lower(extField);
    text_append(joined, text_spaces(ListingRecord::extWidth));
    extField = joined;

    recordText = nameField;
    text_append(recordText, ".");
    text_append(recordText, extField);
    text_append(recordText, " ");
    text_append(recordText, descField);
    text_append(recordText, text_char('\r'));
    text_append(recordText, text_char('\n'));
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
