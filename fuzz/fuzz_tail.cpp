// The splitting of any command tail, whether taken as one text or formed
// from arguments (the input split at its zero bytes).
#include <cstdint>
#include <string>
#include <vector>

#include "check.hpp"
#include "conversion.hpp"
#include "startup.hpp"

namespace {

bool holds_lower_case(TextRef text) {
    for (std::uint8_t i = 0; i < text.length; ++i) {
        if (text.chars[i] >= 'a' && text.chars[i] <= 'z') {
            return true;
        }
    }
    return false;
}

// The most characters of the input name.
constexpr std::uint8_t nameMost = decltype(inputName)::capacity;

void check_split(TextRef tail) {
    const bool wholeName = split_command_tail(tail);
    FUZZ_CHECK(wholeName || inputName.length() == nameMost);
    FUZZ_CHECK(optionTag.empty() || optionTag[static_cast<std::uint8_t>(optionTag.length() - 1)] == ' ');
    FUZZ_CHECK(inputName.length() <= nameMost);
    FUZZ_CHECK(!holds_lower_case(optionTag) && !holds_lower_case(inputName));
    if (!inputName.empty()) {
        FUZZ_CHECK(inputName[0] != ' ' && inputName[0] != '\t');
        // Trimmed before it is cut, so only a cut name may end in a blank.
        FUZZ_CHECK(inputName.length() == nameMost ||
                   inputName[static_cast<std::uint8_t>(inputName.length() - 1)] != ' ');
    }
    FUZZ_CHECK(std::string(inputName.data()).find('/') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* bytes = reinterpret_cast<const char*>(data);
    check_split(text_bytes(bytes, size));

    const std::string all(bytes, size);
    std::vector<std::string> args;
    std::size_t from = 0;
    // The bound is inclusive, so an empty input still gives one empty argument. With "a", a zero
    // byte and "b" the size is 3: from goes 0, 2, 4, and 4 ends the loop.
    while (from <= all.size() && args.size() < 64) {
        const std::size_t zero = std::min(all.find('\0', from), all.size());
        args.push_back(all.substr(from, zero - from));
        from = zero + 1;
    }
    std::vector<const char*> argv{"folian"};
    for (const std::string& arg : args) {
        // These pointers lead into the strings of args, which must stay unchanged until
        // command_tail has returned.
        argv.push_back(arg.c_str());
    }
    const Text tail = command_tail(static_cast<int>(argv.size()), argv.data());
    // Only a tail formed from arguments is held to this; the raw bytes split above may contain CR
    // or LF.
    FUZZ_CHECK(std::string(tail.data()).find_first_of("\r\n") == std::string::npos);
    check_split(tail);
    const std::string tag(optionTag.data());
    const std::string name(inputName.data());
    FUZZ_CHECK(tag.find_first_of("\r\n") == std::string::npos && name.find_first_of("\r\n") == std::string::npos);
    return 0;
}
