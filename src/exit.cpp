#include "exit.hpp"

#include <cstring>

#include "output.hpp"
#include "text/characters.hpp"

namespace {

constexpr std::uint8_t wordsLength = sizeof failureWords - 1;
constexpr char lineEnd[] = {characters::cr, characters::lf};
constexpr std::uint8_t lineEndLength = sizeof lineEnd;

}  // namespace

void run_failure(ErrorNumber number) {
    // A line end, the line, two line ends.
    char report[lineEndLength + wordsLength + failureDigits + 2 * lineEndLength];
    char* const line = report + lineEndLength;
    char* const lineStop = line + wordsLength + failureDigits;
    std::memcpy(report, lineEnd, lineEndLength);
    std::memcpy(line, failureWords, wordsLength);
    for (char* digit = lineStop; digit != line + wordsLength;) {
        *--digit = static_cast<char>('0' + number % 10);
        number /= 10;
    }
    std::memcpy(lineStop, lineEnd, lineEndLength);
    std::memcpy(lineStop + lineEndLength, lineEnd, lineEndLength);

    if (platform::stdout_write(report, sizeof report) != 0) {
        console_print(TextRef(line, wordsLength + failureDigits));
        console_newline();
    }
    exit_process(ExitStatus::run_failed);
}

void exit_process(ExitStatus status) { platform::process_exit(static_cast<std::uint8_t>(status)); }
