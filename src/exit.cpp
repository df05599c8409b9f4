#include "exit.hpp"

#include <cstring>

#include "output.hpp"
#include "text/characters.hpp"

namespace {

constexpr char reportWords[] = "Run-time error #";
constexpr std::uint8_t wordsLength = sizeof reportWords - 1;
constexpr std::uint8_t digits = 6;
constexpr char lineEnd[] = {characters::cr, characters::lf};
constexpr std::uint8_t lineEndLength = sizeof lineEnd;

}  // namespace

void run_failure(ErrorNumber number) {
    // A line end, the line, two line ends.
    char report[lineEndLength + wordsLength + digits + 2 * lineEndLength];
    char* const line = report + lineEndLength;
    char* const lineStop = line + wordsLength + digits;
    std::memcpy(report, lineEnd, lineEndLength);
    std::memcpy(line, reportWords, wordsLength);
    for (char* digit = lineStop; digit != line + wordsLength;) {
        *--digit = static_cast<char>('0' + number % 10);
        number /= 10;
    }
    std::memcpy(lineStop, lineEnd, lineEndLength);
    std::memcpy(lineStop + lineEndLength, lineEnd, lineEndLength);

    if (platform::stdout_write(report, sizeof report) != 0) {
        console_print(TextRef(line, wordsLength + digits));
        console_newline();
    }
    exit_process(ExitStatus::run_failed);
}

void exit_process(ExitStatus status) { platform::process_exit(static_cast<std::uint8_t>(status)); }
