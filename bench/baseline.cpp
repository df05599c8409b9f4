// The floor for folian: the same system calls and no conversion. Reads the
// file in 1024-byte blocks and writes one fixed 65-byte record for each
// CR in it, one write a record.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    if (fd < 0) {
        return 1;
    }
    char record[65];
    std::memset(record, ' ', sizeof record);
    record[63] = '\r';
    record[64] = '\n';
    char block[1024];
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
