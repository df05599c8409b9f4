// Start-up: the command tail, from the platform's arguments or as typed,
// and the run that follows.
#pragma once

#include <cstddef>

#include "text/bounded_text.hpp"

// A typed command line's text: it ends at its first carriage return or
// line feed (so neither can reach a record through the tag), at a zero
// byte, or after 255 characters.
TextRef typed_tail(const char* bytes, std::size_t count) noexcept;

// Every argument, each behind one blank, joined and ended as typed_tail
// ends a typed line.
Text command_tail(int argc, const char* const argv[]) noexcept;

// Prepares the platform with the command tail, runs the conversion and
// ends the process with its status.
[[noreturn]] void run_program(TextRef commandTail);
