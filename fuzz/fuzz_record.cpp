// The conversion of one delivered line, with any tag.
//
// Input: byte 0 gives the tag's length (0 to what optionTag holds), the
// next bytes the tag; the rest is a file whose first line is converted.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "check.hpp"
#include "conversion.hpp"
#include "conversion/records.hpp"
#include "platform/fake_platform.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using R = ListingRecord;
    if (size < 1) {
        return 0;
    }
    const std::size_t tagLength = std::min<std::size_t>(data[0] % (record_model::tagMost + 1), size - 1);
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
    // Its shape: the size, the separators, CR LF alone at the end, no
    // capital in name or extension, the tag first in the description.
    FUZZ_CHECK(record.size() == R::size);
    FUZZ_CHECK(record.compare(R::size - 2, 2, "\r\n") == 0);
    FUZZ_CHECK(record.find_first_of("\r\n") == R::size - 2);
    FUZZ_CHECK(record[R::extAt - 1] == '.');
    FUZZ_CHECK(record[R::descAt - 1] == ' ');
    for (const auto& [at, width] : {std::pair<std::size_t, std::size_t>{0, R::nameWidth}, {R::extAt, R::extWidth}}) {
        for (std::size_t i = at; i < at + width; ++i) {
            FUZZ_CHECK(record[i] < 'A' || record[i] > 'Z');
        }
    }
    FUZZ_CHECK(record.compare(R::descAt, tag.size(), tag) == 0);
    // Behind the tag, up to its trailing blanks, the field holds characters
    // of the window that follows the line's first blank (or begins it), in
    // order.
    const std::size_t blank = line.find(' ');
    const std::string window = line.substr(blank == std::string::npos ? 0 : blank + 1, R::descWidth);
    const std::string shown = record.substr(R::descAt + tag.size(), R::descWidth - tag.size());
    FUZZ_CHECK(window.find(shown.substr(0, shown.find_last_not_of(' ') + 1)) != std::string::npos);
    // And its every byte: the model's record of the line.
    FUZZ_CHECK(record == records::of_line(line, tag));
    return 0;
}
