// The line reader fed any file bytes, and a source that gives any sequence
// of read sizes.
//
// Input: byte 0 gives the number k (1 to 8) of read sizes, the next 2k
// bytes the sizes (1 to 1024 each, used in turn), the rest is the file.
#include <cstdint>
#include <string>
#include <vector>

#include "check.hpp"
#include "fake_platform.hpp"
#include "io/input_file.hpp"

namespace {

using Lines = std::vector<std::string>;

constexpr char ctrlZ = '\x1A';

// The line rules, byte by byte, as plainly as they can be put.
Lines model_lines(const std::string& file) {
    const std::size_t end = std::min(file.find(ctrlZ), file.size());
    Lines lines;
    std::size_t i = 0;
    while (i < end) {
        std::string line;
        std::size_t taken = 0;
        bool visible = true;
        while (i < end) {
            const char c = file[i++];
            if (c == '\r') {
                while (i < end && file[i] == '\n') {
                    ++i;
                }
                break;
            }
            if (c == '\0') {
                visible = false;
            } else if (c != '\n' && visible) {
                line += c;
            }
            if (++taken == 255) {
                break;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

Lines read_pass(const std::string& file, std::vector<std::uint16_t> sizes) {
    fake::reset(file);
    fake::world.readSizes = std::move(sizes);
    static InputFile input;
    FUZZ_CHECK(open_input(input, "LIST.TXT"));
    Lines lines;
    Line line;
    while (!at_end(input)) {
        if (read_line(input, line)) {
            lines.emplace_back(line.data(), line.length());
        } else {
            FUZZ_CHECK(line.empty());
        }
    }
    close_input(input);
    FUZZ_CHECK(fake::world.readsAfterEnd == 0);
    const std::size_t z = file.find(ctrlZ);
    if (z != std::string::npos) {
        // The last read is the one that brought the Ctrl-Z.
        FUZZ_CHECK(fake::world.lastReadAt <= z && z < fake::world.offset);
    }
    return lines;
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
        sizes.push_back(static_cast<std::uint16_t>((data[1 + 2 * i] | data[2 + 2 * i] << 8) % 1024 + 1));
    }
    const std::string file(reinterpret_cast<const char*>(data) + 1 + 2 * k, size - 1 - 2 * k);

    const Lines whole = read_pass(file, {});
    const int wholeReads = fake::world.reads;
    const std::size_t z = file.find(ctrlZ);
    if (z == std::string::npos) {
        FUZZ_CHECK(wholeReads == static_cast<int>((file.size() + 1023) / 1024 + 1));
    } else {
        FUZZ_CHECK(wholeReads == static_cast<int>(z / 1024 + 1));
    }
    for (const std::string& line : whole) {
        FUZZ_CHECK(line.size() <= 255);
        FUZZ_CHECK(line.find_first_of(std::string("\r\n\x1A\0", 4)) == std::string::npos);
    }
    FUZZ_CHECK(whole == model_lines(file));
    FUZZ_CHECK(read_pass(file, sizes) == whole);
    return 0;
}
