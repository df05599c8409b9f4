// text_find reads no byte past its haystack or its needle: each is placed
// so that its last character is the last byte before a page that can't be
// read, and a search that reads one byte further ends the test with a
// fault. A TextRef's characters are all there is to read: a piece of a
// larger text, as text_sub gives one, has bytes behind it that belong to
// the text, but a text's storage may end right behind its characters too
// (a BoundedText of N characters holds N + 1 bytes, the last its zero
// byte, and a piece of it may end one before that). Built where there are
// mmap and mprotect.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "text/text_ops.hpp"
#include "text_model.hpp"

namespace {

// Two readable pages, each followed by one that can't be read.
class GuardedPages {
public:
    GuardedPages() : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
        void* const at = mmap(nullptr, 4 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) {
            return;
        }
        base_ = static_cast<char*>(at);
        if (mprotect(base_ + page_, page_, PROT_NONE) != 0 || mprotect(base_ + 3 * page_, page_, PROT_NONE) != 0) {
            munmap(base_, 4 * page_);
            base_ = nullptr;
        }
    }
    GuardedPages(const GuardedPages&) = delete;
    GuardedPages& operator=(const GuardedPages&) = delete;
    ~GuardedPages() {
        if (base_ != nullptr) {
            munmap(base_, 4 * page_);
        }
    }

    [[nodiscard]] bool ready() const { return base_ != nullptr; }

    // chars copied to end right before guard 0 or 1: a TextRef of them.
    TextRef before_guard(int guard, const std::string& chars) {
        char* const end = base_ + (2 * guard + 1) * page_;
        char* const at = end - chars.size();
        std::copy(chars.begin(), chars.end(), at);
        return {at, static_cast<std::uint8_t>(chars.size())};
    }

private:
    std::size_t page_;
    char* base_ = nullptr;
};

// Haystacks of every length whose last byte is the last readable one;
// needles of one and more characters, themselves ending at a guard, that
// are missing (the whole haystack is searched), that stand at the very end,
// and whose first character alone ends the haystack.
TEST(TextFindGuard, ReadsNoBytePastItsHaystackOrItsNeedle) {
    GuardedPages pages;
    ASSERT_TRUE(pages.ready());
    for (const std::string needle : {"N", "NO", "NOPQRST", "NOPQRSTU", "NOPQRSTUVWXYZABC", "NOPQRSTUVWXYZABCD"}) {
        const TextRef guardedNeedle = pages.before_guard(1, needle);
        for (int length = 0; length <= textLimit; ++length) {
            for (int last = 0; last < 3; ++last) {
                std::string chars(static_cast<std::size_t>(length), '.');
                if (last == 1 && needle.size() <= chars.size()) {
                    chars.replace(chars.size() - needle.size(), needle.size(), needle);
                }
                if (last == 2 && !chars.empty()) {
                    chars.back() = needle[0];
                }
                const TextRef haystack = pages.before_guard(0, chars);
                EXPECT_EQ(text_find(guardedNeedle, haystack), text_model::find(needle, chars))
                    << "needle " << needle << " in a haystack of " << length;
            }
        }
    }
}

}  // namespace
