// A stand-in for the platform layer, linked into the unit tests: one
// scripted input file, captured standard output and console, and a
// process exit that throws instead of ending the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "failure_report.hpp"
#include "platform/platform.hpp"

namespace fake {

// Thrown by platform::process_exit.
struct Exit {
    std::uint8_t status;
};

struct World {
    // The one file there is, and how it behaves.
    std::string fileName = "LIST.TXT";
    std::string content;
    std::vector<std::uint16_t> readSizes;  // most bytes per read, cycled; empty: as many as asked
    int failingRead = 0;                   // this read (from 1) fails; 0: none does
    platform::ErrorNumber readError = 5;
    platform::ErrorNumber closeError = 0;
    int failingWrite = 0;         // this write to standard output (from 1) fails
    bool laterWritesFail = true;  // and so does every write after it
    platform::ErrorNumber writeError = 28;

    // What happened.
    std::size_t offset = 0;      // bytes of content read so far
    std::size_t lastReadAt = 0;  // the offset the last read began at
    bool open = false;
    bool metEnd = false;  // a read gave 0 bytes
    int opens = 0;        // names asked to open, whether they opened or not
    int reads = 0;
    int readsAfterEnd = 0;
    int closes = 0;
    int closedOnExit = 0;
    int writes = 0;
    std::string out;
    std::string console;
};

extern World world;

// A fresh world with that file content.
void reset(const std::string& content = "");

// Runs the program as main does, with that command tail; gives the exit status.
std::uint8_t run_program(const std::string& commandTail);

// Whether use(), run in a fresh world, ends the run with the run failure
// 303 of a join of 255 characters or more: its report alone on standard
// output, and exit status 2.
template <class Use>
bool fails_with_303(Use use) {
    reset();
    try {
        use();
        return false;
    } catch (const Exit& exit) {
        return exit.status == 2 && world.out == output_report(failureConcatTooLong);
    }
}

}  // namespace fake
