// The floor for folian: the same system calls and no conversion. Reads the
// file in blocks of the reader's size and writes one fixed record, of the listing
// record's size, for each CR in it, one write a record.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "conversion.hpp"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    if (fd < 0) {
        return 1;
    }
    char record[ListingRecord::size];
    std::memset(record, ' ', sizeof record);
    record[sizeof record - 2] = '\r';
    record[sizeof record - 1] = '\n';
    char block[blockSize];
    ssize_t got = 0;
    while ((got = read(fd, block, sizeof block)) > 0) {
        const char* at = block;
        const char* end = block + got;
        while ((at = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)))) != nullptr) {
            if (write(STDOUT_FILENO, record, sizeof record) != sizeof record) {
                return 1;
            }
            ++at;
        }
    }
    return got < 0 ? 1 : 0;
}
