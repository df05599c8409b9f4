// The conversion run: splits the command tail into tag and input name,
// and turns every line of the description list into one listing record.
#pragma once

#include "exit.hpp"
#include "io/input_file.hpp"
#include "text/bounded_text.hpp"
#include "text/characters.hpp"
#include "text/text_ops.hpp"

// One record a line, its fields in this order: the base name, a ".", the
// extension, a blank, the description field (tag first), then CR and LF.
// Each field's width is stated here, and each place follows from them.
struct ListingRecord {
    static constexpr std::uint8_t nameWidth = 8;
    static constexpr std::uint8_t extWidth = 3;
    static constexpr std::uint8_t descWidth = 50;
    static constexpr std::uint8_t extAt = nameWidth + 1;          // behind the name and its "."
    static constexpr std::uint8_t descAt = extAt + extWidth + 1;  // behind the extension and its blank
    static constexpr std::uint8_t size = descAt + descWidth + 2;  // and CR LF
};
static_assert(ListingRecord::size == 65, "a listing record is 65 bytes");

// The program-wide state of the run. Texts start empty, numbers at 0.
// The three fields take their capacities from the record's layout, so
// that the two can't disagree.
extern BoundedText<textLimit> lineText;                  // the command tail, then the current line
extern BoundedText<4> optionTag;                         // empty, or the tag and a blank behind it
extern BoundedText<66> inputName;                        // the name of the description list
extern BoundedText<ListingRecord::nameWidth> nameField;  // the line's base name, blank-filled
extern BoundedText<ListingRecord::extWidth> extField;    // the line's extension, blank-filled
extern BoundedText<ListingRecord::descWidth> descField;  // tag and description, blank-filled
extern BoundedText<textLimit> recordText;                // the assembled record
extern Pos dotPos;                                       // first "." in lineText; 0 when none
extern Pos spacePos;                                     // first blank in lineText; 0 when none
extern Pos workNum;                                      // scratch: slash position, extension count
extern InputFile inputFile;

// Sets optionTag and inputName from the command tail. False when the name
// was longer than inputName holds, and so was cut.
bool split_command_tail(TextRef commandTail);
// Turns lineText into the 65-character recordText: the separators; the
// description field; name and extension, each lowered and filled with
// blanks to its width; and the record joined from them. The widths are
// given as Widths, so that the joins know the most they hold. Folded into the
// loop that runs it for every line, which then saves and restores its
// registers once a run rather than once a line.
[[gnu::always_inline]] inline void convert_line() {
    using R = ListingRecord;
    dotPos = text_find(".", lineText);
    spacePos = text_find(" ", lineText);
    descField = text_concat(
        text_concat(optionTag, text_trim(text_sub(lineText, static_cast<Pos>(spacePos + 1), Width<R::descWidth>{}))),
        text_spaces(Width<R::descWidth>{}));
    // The counts below are differences of positions. With no blank after
    // the "." (spacePos 0, or before dotPos) workNum is negative, and with
    // no blank at all spacePos - 1 is -1: text_sub reads such a count as
    // the rest of the line, so the extension, or the name, runs to its end.
    if (dotPos > 0) {
        nameField = text_sub(lineText, 1, static_cast<Count>(dotPos - 1));
        workNum = static_cast<Pos>(spacePos - dotPos - 1);
        extField = text_sub(lineText, static_cast<Pos>(dotPos + 1), static_cast<Count>(workNum));
    } else {
        nameField = text_sub(lineText, 1, static_cast<Count>(spacePos - 1));
        extField = "";
    }
    nameField = text_concat(text_lower(nameField), text_spaces(Width<R::nameWidth>{}));
    extField = text_concat(text_lower(extField), text_spaces(Width<R::extWidth>{}));
    recordText = text_concat(
        text_concat(text_concat(text_concat(text_concat(text_concat(nameField, "."), extField), " "), descField),
                    text_char(characters::cr)),
        text_char(characters::lf));
}

// The whole run; gives the status the process ends with.
ExitStatus run_conversion(TextRef commandTail);
