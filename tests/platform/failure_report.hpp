// The run-failure report as the tests expect it: its line, behind CR LF
// and followed by two, on standard output; behind a line break and
// followed by one on the console, where it goes when standard output
// does not take it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string failure_line(std::uint32_t number) {
    char line[32];
    std::snprintf(line, sizeof line, "Run-time error #%06u", static_cast<unsigned>(number));
    return line;
}
inline std::string output_report(std::uint32_t number) {
    return std::string("\r\n").append(failure_line(number)).append("\r\n\r\n");
}
inline std::string console_report(std::uint32_t number) {
    return std::string("\n").append(failure_line(number)).append("\n");
}
