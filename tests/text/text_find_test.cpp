// text_find against the plain model (text_model.hpp): needles of one and
// more characters at every place of haystacks of every length, each
// haystack a piece of a larger text that goes on behind it, so that a
// search that runs past its piece finds what lies there. The steps of the
// scans (a byte, a word, sixteen bytes) all meet every length and offset.
#include <gtest/gtest.h>

#include <string>

#include "text/text_ops.hpp"
#include "text_helpers.hpp"
#include "text_model.hpp"

namespace {

// Needles around the scans' steps; their characters are capitals, which
// the haystacks' filler never holds.
const std::string needles[] = {"N", "NO", "NOP", "NOPQRST", "NOPQRSTU", "NOPQRSTUVWXYZABC", "NOPQRSTUVWXYZABCD"};

// Fillers: one the needle never meets, and one of its first character,
// so that every place is a candidate that fails on the rest (for a
// needle of one character, it is found at once).
const std::string fillers[] = {".", "N"};

void expect_as_the_model(const std::string& needle, const std::string& whole, int first, int length, const char* what,
                         int place) {
    // A piece of the larger text, as text_sub gives one.
    const TextRef haystack(whole.data() + first, static_cast<std::uint8_t>(length));
    EXPECT_EQ(text_find(as_text(needle), haystack), text_model::find(needle, as_string(haystack)))
        << what << " at " << place << " of a piece of " << length << " from " << first << ", needle " << needle;
}

// The needle at every place of every piece of a larger text from offset
// first, with the filler all around; and behind the piece, from the
// characters that would still have to fit in it to the first one past it,
// where no search may find it.
TEST(TextFind, EveryPlaceOfEveryPieceOfALargerText) {
    for (const std::string& needle : needles) {
        const int n = static_cast<int>(needle.size());
        for (const std::string& filler : fillers) {
            for (const int first : {0, 3}) {
                std::string chars(textLimit, filler[0]);
                for (int length = 0; first + length <= textLimit; ++length) {
                    for (int place = 0; place + n <= textLimit - first; ++place) {
                        const bool inside = place + n <= length;
                        const bool behind = place >= length - n + 1 && place <= length;
                        if (!inside && !behind) {
                            continue;
                        }
                        const std::size_t at = static_cast<std::size_t>(first) + static_cast<std::size_t>(place);
                        chars.replace(at, needle.size(), needle);
                        expect_as_the_model(needle, chars, first, length, inside ? "inside" : "behind", place);
                        chars.replace(at, needle.size(), needle.size(), filler[0]);
                    }
                }
            }
        }
    }
}

}  // namespace
