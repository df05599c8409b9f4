// Listing records as the tests expect them, on std::string, built from the
// record's layout: its size, a record shown up to its last character that
// is not a blank, and the record that the model gives for a line; and the
// usage message, whose banner names the record's size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "record_model.hpp"

namespace records {

inline constexpr std::size_t size = ListingRecord::size;

// The record whose characters up to the last one that is not a blank are
// shown: blanks to the end of the description field, then CR LF. A text
// longer than that field's end stays whole, and so is no record.
inline std::string shown(const std::string& text) {
    const std::size_t fieldsEnd = size - 2;
    return text + std::string(text.size() < fieldsEnd ? fieldsEnd - text.size() : 0, ' ') + "\r\n";
}

// The record of a line with a tag, as the model builds it.
inline std::string of_line(const std::string& line, const std::string& tag = "") {
    const record_model::Record record = record_model::record_of({line.data(), line.size()}, {tag.data(), tag.size()});
    return {record.bytes, size};
}

// The usage message of a build of the version given, each of its three
// lines behind lineEnd (the console's line end), and one at its end.
inline std::string usage_message(std::string_view version, const std::string& lineEnd = "\n") {
    return lineEnd + "folian " + std::string(version) + ": turns a file-description list into " + std::to_string(size) +
           "-byte listing records" + lineEnd + "    Usage: folian inpfile [ > outfile ] [/xxx]" + lineEnd;
}

}  // namespace records
