#!/usr/bin/env python3
"""Reads the figures that the manuals and the package descriptions state
against the program's source, prose included, so that a rule changed in
src/ alone fails here, naming every line that still states the old one.

    check_figures.py

The figures, each read from the one place in src/ that states it:
- the record (ListingRecord, src/conversion.hpp, through
  tests/conversion/record_layout.py): its size, the blanks it is filled to
  before CR LF, each field's width and columns;
- the tag (optionTag, src/conversion.hpp): its most characters, a blank
  less than the text that holds it, and the description left behind it;
- the input name's most characters (inputName, src/conversion.hpp);
- the run-failure report (failureWords and failureDigits, src/exit.hpp):
  its words before the number, and the number's digits;
- the exit statuses (ExitStatus, src/exit.hpp).

A figure is found by the words around it (a number in digits or in
words: "65-byte records", "up to three characters", "in six digits",
"ERRORLEVEL 2 ... run failure", a table of columns), so that the prose
may be worded anew; each fault names the file, the line and the figure
that src/ does not give. Every fault is listed; the exit status is 1
when there is any, else 0.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "conversion"))
import record_layout  # noqa: E402  (tests/conversion/record_layout.py: the layout of a record, from src)

# What users and packagers read: the manuals, the archives' texts and the
# package descriptions.
MANUALS = ("README.md", "doc/folian.1", "doc/windows/README.txt.in", "doc/dos/FOLIAN.TXT.in",
           "doc/dos/FILE_ID.DIZ.in", "doc/freedos/FOLIAN.LSM.in", "packaging/debian.cmake")

UNITS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
         "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"]
TENS = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"]
WORD = (r"(?:(?:twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety)(?:-(?:one|two|three|four|five|six|seven|"
        r"eight|nine))?|zero|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|"
        r"fifteen|sixteen|seventeen|eighteen|nineteen)")
# A figure: digits, or a number in words.
N = r"(?:\d+|" + WORD + r")"


def number(text):
    text = text.lower()
    if text.isdigit():
        return int(text)
    if text in UNITS:
        return UNITS.index(text)
    tens, _, unit = text.partition("-")
    return TENS.index(tens) * 10 + (UNITS.index(unit) if unit else 0)


def source(relative):
    return (ROOT / relative).read_text(encoding="utf-8")


def capacity(name):
    """The capacity of a program-wide text declared in conversion.hpp."""
    found = re.search(r"BoundedText<(\d+)>\s+" + name + r"\s*;", source("src/conversion.hpp"))
    if not found:
        sys.exit(f"check_figures: src/conversion.hpp declares no BoundedText<N> {name}")
    return int(found.group(1))


def report_form():
    """The report's words and count of digits, from exit.hpp."""
    text = source("src/exit.hpp")
    words = re.search(r'failureWords\[\]\s*=\s*"([^"]*)"', text)
    digits = re.search(r"failureDigits\s*=\s*(\d+)", text)
    if not words or not digits:
        sys.exit("check_figures: src/exit.hpp states no failureWords or failureDigits")
    return words.group(1), int(digits.group(1))


def exit_statuses():
    """ExitStatus's values by name, from exit.hpp."""
    found = re.search(r"enum\s+class\s+ExitStatus[^{]*\{(.*?)\};", source("src/exit.hpp"), re.S)
    values = dict((name, int(value)) for name, value in re.findall(r"(\w+)\s*=\s*(\d+)", found.group(1) if found else ""))
    if {"listed", "usage", "run_failed"} - values.keys():
        sys.exit("check_figures: src/exit.hpp: ExitStatus has no listed, usage and run_failed")
    return values


SIZE = record_layout.SIZE
NAME = record_layout.NAME_WIDTH
EXT = record_layout.EXT_WIDTH
DESC = record_layout.DESC_WIDTH
EXT_AT = record_layout.EXT_AT
DESC_AT = record_layout.DESC_AT
TAG_TEXT = capacity("optionTag")  # the tag's characters and the blank behind them
TAG = TAG_TEXT - 1
NAME_MOST = capacity("inputName")
WORDS, DIGITS = report_form()
STATUS = exit_statuses()

# The figures stated in prose: a pattern whose groups are figures, and the
# value each must have. The first pattern that takes a figure judges it.
S = r"\s+"  # words may be broken across lines
PROSE = [
    # The record's size.
    (rf"\b({N})[- ]byte{S}(?:listing{S})?records?\b", [SIZE], "the record's size"),
    (rf"\brecords?{S}(?:is{S}(?:always{S})?|are{S}(?:always{S})?|of{S})(?:exactly{S})?({N}){S}bytes\b", [SIZE],
     "the record's size"),
    (rf"\bexactly{S}({N}){S}bytes\b", [SIZE], "the record's size"),
    (rf"\bwrite{S}of{S}({N}){S}bytes\b", [SIZE], "the record's size"),
    (rf"\b(?:padded|filled)(?:{S}up)?{S}with{S}blanks{S}to{S}({N}){S}bytes\b", [SIZE - 2],
     "the record's bytes before CR LF"),
    (rf'"\."{S}at{S}byte{S}({N})\b', [NAME], "the column of the name's dot"),
    (rf"\bblank{S}at{S}byte{S}({N})\b", [DESC_AT - 1], "the column of the blank before the description"),
    # The tag, and the description it leaves.
    (rf"\btag{S}of{S}({N}){S}letters,{S}({N}){S}characters\b", [TAG, DESC - TAG - 1],
     "a full tag and the description behind it"),
    (rf"\btag{S}of{S}({N}){S}to{S}({N}){S}characters\b", [0, TAG_TEXT], "the tag's text, its blank included"),
    (rf"\btag:?{S}(?:of{S})?(?:up{S}to|at{S}most){S}({N}){S}characters\b", [TAG], "the tag's most characters"),
    (rf"\bfirst{S}({N}){S}characters{S}after{S}the{S}slash\b", [TAG], "the tag's most characters"),
    # The description's window.
    (rf"\b({N}){S}characters{S}after{S}the{S}first{S}blank\b", [DESC], "the description's width"),
    (rf"\b({N}){S}characters{S}of{S}(?:the{S})?description\b", [DESC], "the description's width"),
    (rf"\bfirst{S}({N}){S}of{S}the{S}line\b", [DESC], "the description's width"),
    (rf"\bdescription(?:{S}field)?{S}of{S}({N}){S}characters\b", [DESC], "the description's width"),
    (rf"\b({N})-character{S}description\b", [DESC], "the description's width"),
    (rf"\bthe{S}({N}){S}that{S}follow{S}the{S}line's{S}first{S}blank\b", [DESC], "the description's width"),
    # The input name.
    (rf"\bnames?{S}of{S}(?:more{S}than|at{S}most|up{S}to){S}({N})\b", [NAME_MOST], "the name's most characters"),
    (rf"\bfirst{S}({N}){S}are{S}kept\b", [NAME_MOST], "the name's most characters"),
    (rf"\b(?:at{S}most|limit{S}of|the){S}({N}){S}characters(?:{S}count|,{S}drive|{S}drive)", [NAME_MOST],
     "the name's most characters"),
    (rf"\bmay{S}have{S}at{S}most{S}({N}){S}characters\b", [NAME_MOST], "the name's most characters"),
    # The report's number.
    (rf"\bin{S}({N}){S}digits\b", [DIGITS], "the report's digits"),
    (rf"\b({N})-digit\b", [DIGITS], "the report's digits"),
    # Exit statuses named by what they mean.
    (rf"\bIF{S}ERRORLEVEL{S}({N}){S}GOTO{S}FAILED\b", [STATUS["run_failed"]], "the status of a run failure"),
    (rf"\bIF{S}ERRORLEVEL{S}({N}){S}GOTO{S}NOLIST\b", [STATUS["usage"]], "the status of the usage message"),
    (rf"\bERRORLEVEL{S}({N})\W*{S}before{S}\W*IF{S}ERRORLEVEL{S}({N})\b", [STATUS["run_failed"], STATUS["usage"]],
     "the statuses of a run failure and of the usage message"),
    (rf"\btest{S}({N}){S}before{S}({N})\b", [STATUS["run_failed"], STATUS["usage"]],
     "the statuses of a run failure and of the usage message"),
    (rf"\$\?{S}-eq{S}({N})\b", [STATUS["run_failed"]], "the status of a run failure"),
    (rf"\bwhole{S}listing{S}\(({N})\)", [STATUS["listed"]], "the status of a whole listing"),
    (rf"\busage{S}error{S}\(({N})\)", [STATUS["usage"]], "the status of the usage message"),
    (rf"\b(?:failed|failure)[^()]{{0,30}}\(({N})\)", [STATUS["run_failed"]], "the status of a run failure"),
    (rf"(?<![\w.])({N}):?{S}(?:listed|listing{S}written)\b", [STATUS["listed"]], "the status of a whole listing"),
    (rf"(?<![\w.])({N}):?{S}usage\b", [STATUS["usage"]], "the status of the usage message"),
    (rf"(?<![\w.])({N}):?{S}(?:a{S})?run{S}failure\b", [STATUS["run_failed"]], "the status of a run failure"),
]
PROSE = [(re.compile(pattern, re.I if "ERRORLEVEL" not in pattern and "IF" not in pattern else 0), values, what)
         for pattern, values, what in PROSE]

# A status named in a sentence, judged by what the sentence is about.
# (Not a number that starts a line of a list of sections: "8. Run failures".)
STATUS_MENTION = re.compile(rf"\b(?:exit{S}status|status|ERRORLEVEL)(?:[ \t]+|[ \t]*\n\s*(?!\d+\.\s))({N})\b"
                            rf"(?!(?:,|{S}and|{S}or){S}{N}\b)")
# Where a sentence ends: a stop and a blank or a line end ("8.3" and
# "FILES.BBS" end none), or an empty line.
SENTENCE_END = re.compile(r"[.!?:][\"')]*(?=\s)|\n\s*\n")
# A row of a table of statuses: the status alone, then what it means.
STATUS_ROW = re.compile(rf"^(?:\|{S}|\.B{S}|\s*)(\d+)(?:{S}\||\s*$|\s{{2,}})(.*)$")
# A row of a table of the record's columns: a column or two, maybe the
# width, then the field.
COLUMN_ROW = re.compile(r"^\s*(\d+)(?:\s*-\s*(\d+))?\s{2,}(?:(\d+)\s{2,})?(\S.*)$")
# The report's line as a manual shows it.
REPORT = re.compile(r"#([0-9Nn]{2,})\b")


def plain(manual, text):
    """The text as a reader sees it: roff's requests and escapes, and
    Markdown's code marks, taken out; one line for each line."""
    if manual.endswith(".1"):
        lines = []
        for line in text.splitlines():
            if line.startswith('.\\"'):
                lines.append("")
                continue
            line = line.replace("\\ ", "\\~")  # an escaped blank, kept in its word
            alternating = re.match(r"^\.(?:BR|RB|IR|RI|BI|IB) (.*)$", line)
            if alternating:  # its words joined, each in its font
                line = "".join(quoted or bare for quoted, bare in re.findall(r'"([^"]*)"|(\S+)', alternating.group(1)))
            line = re.sub(r"^\.(?:B|I|TP|PP|RS|RE|nf|fi|SH|SS|TH|IP)\b ?", ".B " if re.match(
                r"^\.B \d+\s*$", line) else "", line)
            line = line.replace("\\-", "-").replace("\\(lq", '"').replace("\\(rq", '"').replace("\\(:a", "a")
            line = re.sub(r"\\f[BIRP]|\\%|\\&|\\~", lambda m: " " if m.group(0) == "\\~" else "", line)
            lines.append(line)
        return "\n".join(lines)
    return text.replace("`", "")


def line_of(text, at):
    return text.count("\n", 0, at) + 1


def check_prose(manual, text, faults, taken):
    for pattern, values, what in PROSE:
        for found in pattern.finditer(text):
            for group, value in enumerate(values, 1):
                start = found.start(group)
                if start in taken:
                    continue
                taken.add(start)
                if number(found.group(group)) != value:
                    faults.append(f"{manual}:{line_of(text, start)}: {found.group(group)!r} as {what}"
                                  f" (\"{' '.join(found.group(0).split())}\"), where src/ gives {value}")


def meaning(words):
    """The status a text about one is about, by its words; None when it
    does not say."""
    lowered = words.lower()
    if "usage" in lowered and "failure" not in lowered:
        return "usage"
    if any(word in lowered for word in ("run failure", "failed", "delete", "run-time error")):
        return "run_failed"
    if "whole listing" in lowered or "still ends" in lowered or "listing was written" in lowered:
        return "listed"
    return None


def check_statuses(manual, text, faults, taken):
    lines = text.splitlines()
    # Tables: a status alone at the start of its row; its meaning up to the next row.
    for number_, line in enumerate(lines):
        row = STATUS_ROW.match(line)
        if not row:
            continue
        following = [row.group(2)] + lines[number_ + 1:number_ + 4]
        stop = next((k for k, later in enumerate(following[1:], 1) if STATUS_ROW.match(later) or not later.strip()),
                    len(following))
        meant = meaning(" ".join(following[:stop]))
        if meant is not None and int(row.group(1)) != STATUS[meant]:
            faults.append(f"{manual}:{number_ + 1}: status {row.group(1)} for {meant.replace('_', ' ')},"
                          f" where src/ gives {STATUS[meant]}")
    # Prose: the sentence says what the status is for.
    known = set(STATUS.values())
    for found in STATUS_MENTION.finditer(text):
        start = found.start(1)
        if start in taken:
            continue
        taken.add(start)
        ends = [found_end.end() for found_end in SENTENCE_END.finditer(text, 0, start)]
        later = SENTENCE_END.search(text, start)
        meant = meaning(text[ends[-1] if ends else 0:later.start() if later else len(text)])
        value = number(found.group(1))
        expected = STATUS[meant] if meant is not None else None
        if (expected is not None and value != expected) or (expected is None and value not in known):
            faults.append(f"{manual}:{line_of(text, start)}: status {found.group(1)}"
                          + (f" for {meant.replace('_', ' ')}, where src/ gives {expected}" if meant is not None
                             else f", which is none of src/'s ({', '.join(map(str, sorted(known)))})"))


# The fields of the record: the words that name each in a table's row,
# its first and last column, and its width.
# (A row names its field first: "13-62 tag, then description", "12 a blank".)
FIELDS = [
    (("base name", "name"), 0, NAME - 1, NAME),
    (('"."', "dot"), NAME, NAME, 1),
    (("extension",), EXT_AT, EXT_AT + EXT - 1, EXT),
    (("a blank", "blank"), DESC_AT - 1, DESC_AT - 1, 1),
    (("description", "tag", "the tag"), DESC_AT, DESC_AT + DESC - 1, DESC),
    (("cr lf", "carriage return"), SIZE - 2, SIZE - 1, 2),
]


def check_columns(manual, text, faults):
    lines = text.splitlines()
    for number_, line in enumerate(lines, 1):
        row = COLUMN_ROW.match(line)
        if not row:
            continue
        first, last, width, field = row.group(1), row.group(2), row.group(3), row.group(4).lower()
        # The row's field goes on in the lines below it, indented as far.
        for below in lines[number_:]:
            if COLUMN_ROW.match(below) or len(below) - len(below.lstrip()) < row.start(4) or not below.strip():
                break
            field += " " + below.strip().lower()
        for names, at, to, size in FIELDS:
            if not any(field.startswith(name) for name in names) and not (
                    names[0] == "extension" and "extension" in field.split(",")[0]):
                continue
            stated = (int(first), int(last) if last else int(first))
            if stated != (at, to):
                faults.append(f"{manual}:{number_}: columns {'-'.join(filter(None, (first, last)))} for {names[0]},"
                              f" where src/ gives {at}-{to}" if at != to else
                              f"{manual}:{number_}: column {first} for {names[0]}, where src/ gives {at}")
            if width and int(width) != size:
                faults.append(f"{manual}:{number_}: width {width} for {names[0]}, where src/ gives {size}")
            for cut in re.findall(r"\bto\s+(\d+)\b", field):
                if int(cut) != size:
                    faults.append(f"{manual}:{number_}: {names[0]} cut to {cut}, where src/ gives {size}")
            break


def check_reports(manual, text, faults):
    words = " ".join(WORDS.split())
    for found in REPORT.finditer(text):
        before = " ".join(text[max(0, found.start() - len(WORDS) - 20):found.start() + 1].split())
        if "error" not in before.lower() and "run" not in before.lower():
            continue
        at = line_of(text, found.start())
        if not before.endswith(words):
            faults.append(f"{manual}:{at}: the report's line shown as \"...{before[-len(words) - 4:]}\","
                          f" where src/ gives \"{WORDS}\" before the number")
        if len(found.group(1)) != DIGITS:
            faults.append(f"{manual}:{at}: the report's number shown in {len(found.group(1))} digits"
                          f" (#{found.group(1)}), where src/ gives {DIGITS}")


def main():
    faults = []
    for manual in MANUALS:
        text = plain(manual, (ROOT / manual).read_text(encoding="utf-8"))
        taken = set()
        check_prose(manual, text, faults, taken)
        check_statuses(manual, text, faults, taken)
        check_columns(manual, text, faults)
        check_reports(manual, text, faults)
    for fault in faults:
        print(fault)
    print(f"check_figures: {len(faults)} figure(s) of {len(MANUALS)} manuals differ from src/" if faults else
          f"check_figures: every figure of {len(MANUALS)} manuals is src/'s")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
