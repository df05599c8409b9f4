// The platform layer for Linux and other POSIX systems.
//
// Names: the name handed to file_open is upper-cased, but POSIX names are
// case-sensitive. A name opens the file whatever the case it is stored in:
// the spelling the user typed wins, else the first of the names that differ
// from it only in case, in byte order. A folder is not a file, so where the
// typed spelling is a folder, the others are tried, and folders skipped.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/platform.hpp"
#include "record_write.hpp"

namespace {

// The command tail as typed, before any upper-casing.
char typedTail[textLimit + 1];
std::uint8_t typedLength = 0;

// Files open now, closed on the way out. folian opens one at a time.
constexpr int maxOpen = 4;
int openFiles[maxOpen] = {-1, -1, -1, -1};

void track(int fd) noexcept {
    for (int& slot : openFiles) {
        if (slot < 0) {
            slot = fd;
            return;
        }
    }
}

void untrack(int fd) noexcept {
    for (int& slot : openFiles) {
        if (slot == fd) {
            slot = -1;
        }
    }
}

char ascii_upper(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_ignoring_case(const char* a, const char* b, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
        if (ascii_upper(a[i]) != ascii_upper(b[i])) {
            return false;
        }
    }
    return true;
}

// The name as the user typed it: the piece of the typed tail whose
// upper-cased form is name. The name itself when there is none.
void typed_spelling(TextRef name, char* path) noexcept {
    std::memcpy(path, name.chars, name.length);
    path[name.length] = '\0';
    for (int at = 0; at + name.length <= typedLength; ++at) {
        if (equal_ignoring_case(typedTail + at, name.chars, name.length)) {
            std::memcpy(path, typedTail + at, name.length);
            return;
        }
    }
}

bool is_folder(const char* path) noexcept {
    struct stat status {};
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// Replaces path by the first entry of the current directory, in byte
// order, whose name differs from it only in case and that is not a
// folder. False when none is.
bool case_variant(char* path) noexcept {
    DIR* dir = opendir(".");
    if (dir == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(path);
    char best[textLimit + 1];
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        if (std::strlen(entry->d_name) == length && equal_ignoring_case(entry->d_name, path, length) &&
            (!found || std::strcmp(entry->d_name, best) < 0) && !is_folder(entry->d_name)) {
            std::memcpy(best, entry->d_name, length + 1);
            found = true;
        }
    }
    closedir(dir);
    if (found) {
        std::memcpy(path, best, length + 1);
    }
    return found;
}

// Opens path for reading; a directory is not a file. -1 on failure, errno set.
int open_readable(const char* path) noexcept {
    int fd = -1;
    do {
        fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return -1;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(fd);
        errno = EISDIR;
        return -1;
    }
    // With standard output or the console closed, the file would get
    // their descriptor and take their writes; keep it above them.
    if (fd <= STDERR_FILENO) {
        const int high = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(fd);
        fd = high;
    }
    return fd;
}

platform::ErrorNumber error_number() noexcept { return static_cast<platform::ErrorNumber>(errno); }

// Waits until a descriptor set to non-blocking by someone else takes bytes.
void wait_writable(int fd) noexcept {
    pollfd ready{fd, POLLOUT, 0};
    while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
}

// Writes the rest of count bytes after a first write that gave put; 0, or
// the error number of the write that failed.
[[gnu::noinline]] platform::ErrorNumber write_rest(int fd, const char* bytes, std::uint16_t count,
                                                   ssize_t put) noexcept {
    for (;;) {
        if (put >= 0) {
            bytes += put;
            count = static_cast<std::uint16_t>(count - put);
            if (count == 0) {
                return 0;
            }
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wait_writable(fd);
        } else if (errno != EINTR) {
            return error_number();
        }
        put = write(fd, bytes, count);
    }
}

// Writes all count bytes; 0, or the error number of the write that failed.
// The usual case is one write: the system takes the whole record at once.
platform::ErrorNumber write_all(int fd, const char* bytes, std::uint16_t count) noexcept {
    if (count == 0) {
        return 0;
    }
    const ssize_t put = write(fd, bytes, count);
    return put == count ? 0 : write_rest(fd, bytes, count, put);
}

}  // namespace

namespace platform {

void start(TextRef commandTail) noexcept {
    std::memcpy(typedTail, commandTail.chars, commandTail.length);
    typedLength = commandTail.length;
    // A reader that goes away ends the run quietly, as with other filters,
    // even when the parent left SIGPIPE ignored.
    std::signal(SIGPIPE, SIG_DFL);
}

bool file_open(TextRef name, FileHandle& handle) noexcept {
    if (name.length == 0) {
        return false;
    }
    char path[textLimit + 1];
    typed_spelling(name, path);
    int fd = open_readable(path);
    if (fd < 0 && (errno == ENOENT || errno == EISDIR) && case_variant(path)) {
        fd = open_readable(path);
    }
    if (fd < 0) {
        return false;
    }
    track(fd);
    handle = fd;
    return true;
}

ReadResult file_read(FileHandle handle, char* buffer, std::uint16_t size) noexcept {
    for (;;) {
        const ssize_t got = read(handle, buffer, size);
        if (got >= 0) {
            return {static_cast<std::uint16_t>(got), 0};
        }
        if (errno != EINTR) {
            return {0, error_number()};
        }
    }
}

ErrorNumber file_close(FileHandle handle) noexcept {
    const int fd = handle;
    untrack(fd);
    // On Linux the descriptor is released even when close is interrupted.
    if (close(fd) != 0 && errno != EINTR) {
        return error_number();
    }
    return 0;
}

ErrorNumber stdout_write_rest(const char* bytes, std::uint16_t count, ssize_t put) noexcept {
    return write_rest(STDOUT_FILENO, bytes, count, put);
}

ErrorNumber stdout_write(const char* bytes, std::uint16_t count) noexcept {
    return write_all(STDOUT_FILENO, bytes, count);
}

void console_write(const char* bytes, std::uint16_t count) noexcept {
    static_cast<void>(write_all(STDERR_FILENO, bytes, count));
}

void process_exit(std::uint8_t status) {
    for (int& slot : openFiles) {
        if (slot >= 0) {
            close(slot);
            slot = -1;
        }
    }
    std::exit(status);
}

}  // namespace platform
