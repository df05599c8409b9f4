// folian: reads a file-description list and writes one 65-byte listing
// record a line to standard output.
#include "conversion.hpp"
#include "exit.hpp"
#include "platform/platform.hpp"
#include "startup.hpp"

int main(int argc, char* argv[]) {
    const Text tail = command_tail(argc, argv);
    platform::start(tail);
    exit_process(run_conversion(tail));
}
