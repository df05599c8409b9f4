// Listing records as the tests expect them, on std::string, built from the
// record's layout: its size, a record shown up to its last character that
// is not a blank, and the record that the model gives for a line.
#pragma once

#include <cstddef>
#include <string>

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

}  // namespace records
