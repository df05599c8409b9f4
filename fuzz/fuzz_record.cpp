// The conversion of one delivered line, with any tag.
//
// Input: byte 0 gives the tag's length (0 to 4), the next bytes the tag;
// the rest is a file whose first line is converted.
#include <cstdint>
#include <cstring>
#include <string>

#include "check.hpp"
#include "conversion.hpp"
#include "fake_platform.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t tagLength = std::min<std::size_t>(data[0] % 5, size - 1);
    // A tag comes from the command tail, which holds no line break.
    std::string tag;
    for (std::size_t i = 0; i < tagLength; ++i) {
        const char c = static_cast<char>(data[1 + i]);
        if (c != '\r' && c != '\n' && c != '\0') {
            tag += c;
        }
    }
    fake::reset(std::string(reinterpret_cast<const char*>(data) + 1 + tagLength, size - 1 - tagLength));
    FUZZ_CHECK(open_input(inputFile, "LIST.TXT"));
    if (!read_line(inputFile, lineText)) {
        return 0;
    }
    optionTag = text_bytes(tag.data(), tag.size());
    const std::string line(lineText.data(), lineText.length());
    convert_line();

    const std::string record(recordText.data(), recordText.length());
    FUZZ_CHECK(record.size() == ListingRecord::size);
    FUZZ_CHECK(record.compare(63, 2, "\r\n") == 0);
    FUZZ_CHECK(record.find_first_of("\r\n") == 63);
    FUZZ_CHECK(record[8] == '.');
    FUZZ_CHECK(record[12] == ' ');
    for (std::size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11}) {
        FUZZ_CHECK(record[i] < 'A' || record[i] > 'Z');
    }
    FUZZ_CHECK(record.compare(13, tag.size(), tag) == 0);
    // Behind the tag, up to its trailing blanks, the field holds characters
    // of the 50 that follow the line's first blank (or begin it), in order.
    const std::size_t blank = line.find(' ');
    const std::string window = line.substr(blank == std::string::npos ? 0 : blank + 1, ListingRecord::descWidth);
    const std::string shown = record.substr(13 + tag.size(), ListingRecord::descWidth - tag.size());
    FUZZ_CHECK(window.find(shown.substr(0, shown.find_last_not_of(' ') + 1)) != std::string::npos);
    return 0;
}
