// A short description list with the usual kinds of line: a name with an
// extension, one without, one too long for its fields, an empty line, and
// a last line with no line end. The end-to-end and DOS tests share it.
#pragma once

#include <string>

inline const std::string sampleList =
    "COMMAND.COM Command interpreter\r\n"
    "README Read this first\r\n"
    "VERYLONGNAME.TEXT A description that is much longer than fifty characters in total\r\n"
    "\r\n"
    "last.txt without a line end";
