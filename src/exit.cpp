#include "exit.hpp"

#include <cstring>

#include "output.hpp"

namespace {

constexpr char reportWords[] = "Run-time error #";
constexpr std::uint8_t wordsLength = sizeof reportWords - 1;
constexpr std::uint8_t digits = 6;

}  // namespace

void run_failure(ErrorNumber number) {
    // CR LF, the line, CR LF CR LF.
    char report[2 + wordsLength + digits + 4] = {'\r', '\n'};
    std::memcpy(report + 2, reportWords, wordsLength);
    char* digit = report + 2 + wordsLength + digits;
    for (std::uint8_t i = 0; i < digits; ++i) {
        *--digit = static_cast<char>('0' + number % 10);
        number /= 10;
    }
    std::memcpy(report + 2 + wordsLength + digits, "\r\n\r\n", 4);

    if (platform::stdout_write(report, sizeof report) != 0) {
        console_print(TextRef(report + 2, wordsLength + digits));
        console_newline();
    }
    exit_process(ExitStatus::run_failed);
}

void exit_process(ExitStatus status) { platform::process_exit(static_cast<std::uint8_t>(status)); }
