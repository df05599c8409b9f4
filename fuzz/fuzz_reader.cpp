// The line reader fed any file bytes, and a source that gives any sequence
// of read sizes, against the plain model of its line rules.
//
// Input: byte 0 gives the number k (1 to 8) of read sizes, the next 2k
// bytes the sizes (1 to 1024 each, used in turn), the rest is the file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "check.hpp"
#include "io/input_file.hpp"
#include "io/line_model.hpp"
#include "io/read_loop.hpp"
#include "platform/fake_platform.hpp"

namespace {

using Calls = std::vector<line_model::Call>;

Calls read_pass(const std::string& file, std::vector<std::uint16_t> sizes) {
    static InputFile input;
    read_loop::Run run = read_loop::read_whole(input, file, std::move(sizes));
    if (!run.faults.empty()) {
        std::fputs(run.faults.c_str(), stderr);
    }
    FUZZ_CHECK(run.faults.empty());
    return std::move(run.calls);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t k = data[0] % 8 + 1;
    if (size < 1 + 2 * k) {
        return 0;
    }
    std::vector<std::uint16_t> sizes;
    for (std::size_t i = 0; i < k; ++i) {
        sizes.push_back(static_cast<std::uint16_t>((data[1 + 2 * i] | data[2 + 2 * i] << 8) % blockSize + 1));
    }
    const std::string file(reinterpret_cast<const char*>(data) + 1 + 2 * k, size - 1 - 2 * k);

    const Calls whole = read_pass(file, {});
    const int wholeReads = fake::world.reads;
    const std::size_t z = file.find(line_model::ctrlZ);
    if (z == std::string::npos) {
        FUZZ_CHECK(wholeReads == static_cast<int>((file.size() + blockSize - 1) / blockSize + 1));
    } else {
        FUZZ_CHECK(wholeReads == static_cast<int>(z / blockSize + 1));
    }
    for (const line_model::Call& call : whole) {
        FUZZ_CHECK(call.text.size() <= textLimit);
        // No byte that stops a run is delivered in a line.
        for (const line_scan::StopByte& stop : line_scan::stopBytes) {
            FUZZ_CHECK(call.text.find(stop.byte) == std::string::npos);
        }
    }
    FUZZ_CHECK(whole == line_model::read_calls(file));
    FUZZ_CHECK(read_pass(file, sizes) == whole);
    return 0;
}
