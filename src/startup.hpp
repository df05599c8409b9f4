// Start-up: the command tail from the program's arguments.
#pragma once

#include "text/bounded_text.hpp"

// Every argument, each behind one blank, joined and cut to 255 characters;
// the tail ends at its first carriage return or line feed, as a typed
// command line does (so neither can reach a record through the tag).
Text command_tail(int argc, const char* const argv[]) noexcept;
