// The run-failure report as the tests expect it: its line, behind CR LF
// and followed by two, on standard output; behind a line break and
// followed by one on the console, where it goes when standard output
// does not take it. The line's words and its count of digits are the
// program's (exit.hpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "exit.hpp"

inline std::string failure_line(std::uint32_t number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*u", int{failureDigits}, static_cast<unsigned>(number));
    return std::string(failureWords).append(digits);
}
inline std::string output_report(std::uint32_t number) {
    return std::string("\r\n").append(failure_line(number)).append("\r\n\r\n");
}
inline std::string console_report(std::uint32_t number) {
    return std::string("\n").append(failure_line(number)).append("\n");
}
