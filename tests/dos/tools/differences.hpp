// The report of TEXTS.COM and STORES.COM: each case that differs from the
// plain loop as a line on standard output (the first few), counted.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "machine.hpp"

namespace {

constexpr std::uint8_t differs = 1;
constexpr std::uint16_t linesMost = 20;  // lines of differences shown at most

constinit char line[160] = {};
constinit std::uint16_t lineLength = 0;
constinit std::uint16_t differences = 0;

void put(const char* text) noexcept {
    while (*text != '\0') {
        line[lineLength++] = *text++;
    }
}

void put_number(unsigned value) noexcept {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) {
        line[lineLength++] = digits[--n];
    }
}

void end_line() noexcept {
    put("\r\n");
    static_cast<void>(dos::write(dos::standardOutput, line, lineLength));
    lineLength = 0;
}

// One difference from the plain loop, with the numbers that say which:
// shown while there are few.
void differ(const char* what, std::initializer_list<unsigned> values) noexcept {
    if (differences++ >= linesMost) {
        return;
    }
    put(what);
    put(":");
    for (const unsigned value : values) {
        put(" ");
        put_number(value);
    }
    end_line();
}

}  // namespace
