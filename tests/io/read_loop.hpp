// The reader's read loop for its tests and its fuzzer: a whole file read
// through the stand-in file services as the conversion run reads it, with
// what the reader must keep to along the way (the end flag set in time,
// nothing read after the end) checked in one place. What went wrong comes
// back as text, so that a test and a fuzzer can each report it in their
// own way.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../platform/fake_platform.hpp"
#include "io/input_file.hpp"
#include "line_model.hpp"

namespace read_loop {

struct Run {
    std::vector<line_model::Call> calls;  // each read_line's outcome, in order
    std::string faults;                   // one line for each rule broken; empty when none is
};

// read_line while at_end gives 0, on a file that is open: each call's
// outcome. One call more than the input has bytes means that the end flag
// is never set: the loop stops there with that fault.
inline void read_rest(InputFile& file, std::size_t inputBytes, Run& run) {
    Line line;
    while (!at_end(file)) {
        if (run.calls.size() > inputBytes) {
            run.faults += "more calls than bytes: the end flag is never set\n";
            return;
        }
        line_model::Call call;
        call.delivered = read_line(file, line);
        call.text.assign(line.data(), line.length());
        call.endFlag = at_end(file);
        if (!call.delivered && !call.text.empty()) {
            run.faults += "a call that delivered nothing left the text [" + call.text + "]\n";
        }
        run.calls.push_back(std::move(call));
    }
}

// Opens the stand-in's file holding content, reads it whole, with reads of
// at most the sizes given (cycled; none: whole blocks), and closes it;
// then no read may have followed the end, nor the read that brought a
// Ctrl-Z. file is reset by open_input: a file used before will do.
inline Run read_whole(InputFile& file, const std::string& content, std::vector<std::uint16_t> readSizes = {}) {
    fake::reset(content);
    fake::world.readSizes = std::move(readSizes);
    Run run;
    if (!open_input(file, "LIST.TXT")) {
        run.faults += "the file did not open\n";
        return run;
    }
    read_rest(file, line_model::input_end(content), run);
    close_input(file);
    if (fake::world.readsAfterEnd != 0) {
        run.faults += std::to_string(fake::world.readsAfterEnd) + " reads after the end\n";
    }
    const std::size_t z = content.find(line_model::ctrlZ);
    if (z != std::string::npos && (z < fake::world.lastReadAt || z >= fake::world.offset)) {
        run.faults += "a read after the one that brought the Ctrl-Z\n";
    }
    return run;
}

}  // namespace read_loop
