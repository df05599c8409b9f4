// The bytes that have a meaning of their own to the text operations, the
// line reader or the record: each named once, here.
#pragma once

namespace characters {

inline constexpr char blank = ' ';     // 20h: the trims, the fill, the separator
inline constexpr char tab = '\t';      // 09h: dropped by the left trim only
inline constexpr char cr = '\r';       // 0Dh: ends a line; the record's next to last byte
inline constexpr char lf = '\n';       // 0Ah: after a CR, part of the line end; the record's last byte
inline constexpr char ctrlZ = '\x1A';  // 1Ah: ends the input
inline constexpr char nul = '\0';      // 00h: ends what a text shows

}  // namespace characters
