// folian: reads a file-description list and writes one 65-byte listing
// record a line to standard output.
#include "startup.hpp"

int main(int argc, char* argv[]) { run_program(command_tail(argc, argv)); }
