// The one way out of the process, and the run-failure report.
#pragma once

#include <cstdint>

#include "platform/platform.hpp"

enum class ExitStatus : std::uint8_t {
    listed = 0,      // the whole listing was written
    usage = 1,       // the input could not be opened: usage message shown
    run_failed = 2,  // a run failure ended the run
};

using platform::ErrorNumber;

inline constexpr ErrorNumber failureConcatTooLong = 303;
inline constexpr ErrorNumber failureNeverOpened = 304;

// The run-failure report's line: these words, then the number in this
// many decimal digits, zero-padded.
inline constexpr char failureWords[] = "Run-time error #";
inline constexpr std::uint8_t failureDigits = 6;

// Ends the run at once: the report goes to standard output, behind any
// records already there (to the console when standard output refuses it),
// and the process exits with ExitStatus::run_failed.
[[noreturn]] void run_failure(ErrorNumber number);

// Closes any input still open and ends the process with that status.
[[noreturn]] void exit_process(ExitStatus status);
