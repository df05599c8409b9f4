#include "dos_session.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace dostest {

namespace {

// Attribute byte in the high half of a cell; the character is ORed into the low half.
constexpr std::uint16_t greyOnBlack = 0x0700;
// Bytes behind the video memory in a saved file: cursor row and column, mode, page, a word of
// columns, the rows byte, one byte that is not read, then words for page start, CRT port and
// equipment.
constexpr std::size_t saveTail = 14;

// SCREEN.COM's pattern (tests/dos/tools/screen.cpp makes the same): at
// word i a printable character that is never a blank, on an attribute
// from 10h to 6Fh; cells a row of 40, 80 or 132 columns apart differ.
std::uint16_t pattern_cell(std::size_t i) {
    // Characters run from 21h to 7Eh, and the attribute moves on every third cell. For i = 100:
    // 100 % 94 = 6 gives 27h, 100 / 3 = 33 gives 10h + 21h = 31h, so the cell is 3127h.
    const auto character = static_cast<unsigned>(0x21 + i % 94);
    const auto attribute = static_cast<unsigned>(0x10 + i / 3 % 0x60);
    return static_cast<std::uint16_t>(attribute << 8 | character);
}

// The word of the page's cell at row, column, wrapping in the segment as
// the machine's 16-bit offsets do.
std::size_t at(const Shape& shape, int row, int column) {
    // shape.start counts bytes while cells are words, hence the halving; 8000h words make up the
    // 64 KiB segment. With start 1000h and 80 columns, row 1, column 2 is 2048 + 80 + 2 = word
    // 2130.
    return (static_cast<std::size_t>(shape.start) / 2 + static_cast<std::size_t>(row) * shape.columns +
            static_cast<std::size_t>(column)) %
           0x8000;
}

// Gives exactly one character for each column, so the expected and actual rows line up under each
// other in a message. Anything outside 20h to 7Eh, and any cell beyond cellCount, shows as a
// question mark.
std::string row_text(const Screen& screen, int row) {
    std::string text;
    for (int column = 0; column < screen.shape.columns; ++column) {
        const std::size_t i = at(screen.shape, row, column);
        const auto c = static_cast<unsigned char>(i < cellCount ? screen.cells[i] & 0xFF : '?');
        text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return text;
}

// The digits are a minimum width: shorter values are padded with zeros, longer ones are kept
// whole.
std::string hex(unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

std::string shape_text(const Shape& shape) {
    return "mode " + hex(static_cast<unsigned>(shape.mode), 2) + "h, page " + std::to_string(shape.page) + ", " +
           std::to_string(shape.columns) + "x" + std::to_string(shape.rows) + ", page start " +
           hex(static_cast<unsigned>(shape.start), 4) + "h, CRT port " + hex(static_cast<unsigned>(shape.port), 3) +
           "h, equipment " + hex(static_cast<unsigned>(shape.equipment), 4) + "h";
}

// Two digits: DOS 8.3 names such as O07.TXT.
std::string two_digits(int number) {
    // As in hex(), the width is a minimum: 7 gives 07, but 100 gives 100, and O100.TXT still fits
    // an 8.3 name.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", number);
    return buffer;
}

// The tool and the cases' files as the batch file names them: from C:\,
// whatever the current folder.
const std::string screenTool = "C:\\SCREEN";
std::string on_c(const std::string& name) { return "C:\\" + name; }

}  // namespace

// The screen as SCREEN FILL should leave it before the program under test runs. All of the memory
// gets the pattern, not just the visible page, so that a stray write outside the page shows up in
// screen_difference().
Screen filled_screen(Cursor cursor, std::uint16_t segment, const Shape& shape) {
    Screen screen;
    for (std::size_t i = 0; i < cellCount; ++i) {
        screen.cells[i] = pattern_cell(i);
    }
    screen.cursor = cursor;
    screen.shape = shape;
    screen.segment = segment;
    return screen;
}

// Parses what SCREEN SAVE wrote. The size must match exactly; a missing file reads as empty and so
// gives nullopt too. The segment is not in the file, so the caller passes the one the case was
// saved from.
std::optional<Screen> read_saved_screen(const fs::path& file, std::uint16_t segment) {
    const std::string bytes = read_file(file);
    if (bytes.size() != memoryBytes + saveTail) {
        return std::nullopt;
    }
    // Through unsigned char first, as a plain char may be signed and bytes from 80h up would then
    // turn negative and spoil the OR in word().
    const auto byte = [&](std::size_t i) { return static_cast<int>(static_cast<unsigned char>(bytes[i])); };
    // Low byte first: the bytes 27h 31h make 3127h.
    const auto word = [&](std::size_t i) { return byte(i) | byte(i + 1) << 8; };
    Screen screen;
    for (std::size_t i = 0; i < screen.cells.size(); ++i) {
        screen.cells[i] = static_cast<std::uint16_t>(word(2 * i));
    }
    const std::size_t tail = memoryBytes;
    screen.cursor = {byte(tail), byte(tail + 1)};
    screen.shape.mode = byte(tail + 2);
    screen.shape.page = byte(tail + 3);
    screen.shape.columns = word(tail + 4);
    // The byte holds the number of the last row, so 24 means 25 rows and 49 means 50. Zero is
    // taken as no value given and counts as 25 rows.
    screen.shape.rows = byte(tail + 6) == 0 ? 25 : byte(tail + 6) + 1;
    screen.shape.start = word(tail + 8);
    screen.shape.port = word(tail + 10);
    screen.shape.equipment = word(tail + 12);
    screen.segment = segment;
    return screen;
}

// Applies to the model what writing the text should do to the real screen: cells in grey on black,
// wrapping and scrolling. Only the line feed is special; any other byte, a carriage return
// included, is stored as a cell.
void show_text(Screen& screen, std::string_view text) {
    const Shape& shape = screen.shape;
    Cursor& cursor = screen.cursor;
    // A start position outside the page is pulled to its last row or column, so that the writes
    // below begin within the page.
    cursor.row = std::min(cursor.row, shape.rows - 1);
    cursor.column = std::min(cursor.column, shape.columns - 1);
    // Goes to the start of the next row. On the last row the cursor stays there and the page
    // scrolls instead; cells outside the page are not touched.
    const auto nextRow = [&] {
        cursor.column = 0;
        if (cursor.row < shape.rows - 1) {
            ++cursor.row;
            return;
        }
        // Top to bottom, so each row is copied up before it is overwritten itself. The last row
        // has none below it and is filled with blanks.
        for (int row = 0; row < shape.rows; ++row) {
            for (int column = 0; column < shape.columns; ++column) {
                screen.cells[at(shape, row, column)] = row + 1 < shape.rows
                                                           ? screen.cells[at(shape, row + 1, column)]
                                                           : static_cast<std::uint16_t>(greyOnBlack | ' ');
            }
        }
    };
    for (const char c : text) {
        if (c == '\n') {
            nextRow();
            continue;
        }
        screen.cells[at(shape, cursor.row, cursor.column)] =
            static_cast<std::uint16_t>(greyOnBlack | static_cast<unsigned char>(c));
        // The wrap happens as soon as the last column is written, not at the next character. On 80
        // columns, 80 characters and then a line feed therefore move the cursor down two rows.
        if (++cursor.column == shape.columns) {
            nextRow();
        }
    }
}

// Returns an empty string when the two screens agree. Both are read through the expected shape, so
// a wrong page start in the actual screen shows as differing cells as well as in the shape line.
std::string screen_difference(const Screen& expected, const Screen& actual) {
    std::ostringstream out;
    const Shape& shape = expected.shape;
    // Marks the cells the page covers, so that the second pass can look at just the rest of the
    // memory.
    std::vector<bool> inPage(cellCount, false);
    for (int row = 0; row < shape.rows; ++row) {
        // One report for each row, at its first differing cell; the full row text printed with it
        // shows the others.
        bool reported = false;
        for (int column = 0; column < shape.columns; ++column) {
            const std::size_t i = at(shape, row, column);
            inPage[i] = true;
            const std::uint16_t want = expected.cells[i];
            const std::uint16_t got = actual.cells[i];
            if (want != got && !reported) {
                out << "row " << row << " from column " << column << ": expected cell " << hex(want, 4) << ", got "
                    << hex(got, 4) << "\n  expected |" << row_text(expected, row) << "|\n  actual   |"
                    << row_text(actual, row) << "|\n";
                reported = true;
            }
        }
    }
    // The first difference is enough here: one stray fill could otherwise give thousands of lines.
    for (std::size_t i = 0; i < cellCount; ++i) {
        if (!inPage[i] && expected.cells[i] != actual.cells[i]) {
            out << "outside the page, at byte offset " << hex(static_cast<unsigned>(2 * i), 4) << "h: expected "
                << hex(expected.cells[i], 4) << ", got " << hex(actual.cells[i], 4) << "\n";
            break;
        }
    }
    if (!(expected.cursor == actual.cursor)) {
        out << "cursor: expected row " << expected.cursor.row << " column " << expected.cursor.column << ", got row "
            << actual.cursor.row << " column " << actual.cursor.column << "\n";
    }
    if (!(expected.shape == actual.shape)) {
        out << "screen: expected " << shape_text(expected.shape) << ",\n        got " << shape_text(actual.shape)
            << "\n";
    }
    if (expected.segment != actual.segment) {
        out << "screen segment: expected " << hex(expected.segment, 4) << "h, got " << hex(actual.segment, 4) << "h\n";
    }
    return out.str();
}

// A file that cannot be opened reads as an empty string. A caller that must tell the two apart
// asks fs::exists() first, as Session::result() does for the output.
std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs argv[0], which must be a path because execve does not search PATH, and waits for it. Its
// output goes through run.out and run.err in scratch, which each call truncates, so two calls
// sharing a scratch folder must not overlap.
Outcome run_program(const std::vector<std::string>& argv, const fs::path& folder, const fs::path& scratch,
                    const std::vector<std::string>& environment, int limitSeconds) {
    const fs::path outFile = scratch / "run.out";
    const fs::path errFile = scratch / "run.err";
    // Built before fork: the child only makes system calls.
    std::vector<std::string> envStrings = environment;
    // Inherits the caller's variables except those set in environment. The name is compared with
    // its equals sign, so that setting HOME does not also drop a variable that merely begins with
    // HOME.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](const std::string& set) { return set.rfind(name + "=", 0) == 0; });
        if (!replaced) {
            envStrings.push_back(entry);
        }
    }
    // The pointers lead into argv and envStrings, so neither may change from here until execve.
    // The const_cast only suits the signature of execve, which does not write to the strings.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    // execve finds the end of each list by its null pointer.
    args.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(envStrings.size() + 1);
    for (const std::string& e : envStrings) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        // The files are opened before chdir, so relative scratch paths still mean the caller's
        // folder. Standard input is /dev/null, so a program that asks for input gets end of file
        // instead of waiting.
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) {
            // _exit, not exit: the child must not run the parent's exit handlers or flush its
            // copied stdio buffers. Status 120 means that the setup failed, 121 below that the
            // program could not be started.
            _exit(120);
        }
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // Returns only on failure.
        execve(args[0], args.data(), envp.data());
        _exit(121);
    }
    Outcome outcome;
    if (child < 0) {
        outcome.err = "fork failed";
        return outcome;
    }
    // A watchdog only: a program that hangs is killed, so the test fails
    // instead of holding up the whole run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    int status = 0;
    bool overran = false;
    while (true) {
        // Polls without blocking so that the deadline can be checked. An interrupted wait is tried
        // again; any other error ends the loop, as there is nothing left to wait for.
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Blocks until the killed child is reaped, so that no zombie stays and its output
            // files are final before they are read.
            waitpid(child, &status, 0);
            overran = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    outcome.out = read_file(outFile);
    outcome.err = read_file(errFile);
    if (overran) {
        outcome.err += "\n(killed after " + std::to_string(limitSeconds) + " s)";
    } else if (WIFEXITED(status)) {
        // Set only after a normal exit. For a program ended by a signal or by the watchdog, the
        // status keeps its initial value.
        outcome.status = WEXITSTATUS(status);
    }
    return outcome;
}

Session::Session(fs::path root, const fs::path& dosDir, Adapter adapter, int floppies, Dos dos)
    : root_(std::move(root)), driveC_(root_ / "C"), adapter_(adapter), floppies_(floppies), dos_(dos) {
    if (dos_ == Dos::freedos && adapter_ != Adapter::colour) {
        throw std::invalid_argument("the FreeDOS runs have qemu's standard VGA only");
    }
    fs::remove_all(root_);
    fs::create_directories(driveC_);
    fs::create_directories(root_ / "home");
    for (const char* program :
         {"FOLIAN.COM", "SCREEN.COM", "EXEC.COM", "TEXTS.COM", "STORES.COM", "MEMORY.COM", "LINES.COM"}) {
        fs::copy_file(dosDir / program, driveC_ / program);
    }
    for (int i = 0; i < floppies_; ++i) {
        const Outcome made = run_program(
            {FOLIAN_MKFS_FAT, "-C", floppy_image(static_cast<char>(first_floppy() + i)).string(), "360"}, root_, root_);
        if (made.status != 0) {
            throw std::runtime_error("mkfs.fat failed: " + made.out + made.err);
        }
    }
}

// The prefix tells the kind of file: for case 7, O07.TXT is the output, E07.TXT the error levels
// and S07.BIN the screen.
std::string Session::file_name(const char* prefix, int number, const char* ext) const {
    return prefix + two_digits(number) + ext;
}

// Queues the screen setup and hands out the case number, which is the index of the entries pushed
// here. outputOnC says whether result() should look for an output file.
int Session::begin_case(bool outputOnC, Cursor start, const Display& display) {
    const int number = static_cast<int>(outputOnC_.size());
    outputOnC_.push_back(outputOnC);
    segments_.push_back(display.segment);
    // A negative mode means the case asks for none. If an earlier case changed the mode, mode 03
    // is set again, so that a case does not depend on the one before it.
    if (display.mode >= 0) {
        batch_.push_back(screenTool + " MODE " + hex(static_cast<unsigned>(display.mode), 2));
        modeSet_ = true;
    } else if (modeSet_) {
        batch_.push_back(screenTool + " MODE 03");
        modeSet_ = false;
    }
    if (display.font8) {
        batch_.push_back(screenTool + " FONT8");
    }
    if (display.page != 0) {
        batch_.push_back(screenTool + " PAGE " + std::to_string(display.page));
    }
    // The fill comes last because setting a mode clears the screen and would wipe out the pattern
    // and the cursor position.
    batch_.push_back(screenTool + " FILL " + hex(display.segment, 4) + " " + std::to_string(start.row) + " " +
                     std::to_string(start.column));
    return number;
}

// IF ERRORLEVEL n is true for n and everything above. A level of 2 thus writes 0, 1 and 2, and
// result() takes the highest; levels above 3 are recorded as 3.
void Session::record_level(int number) {
    // The shell opens a redirection's file even when the IF is false, so
    // each level appends a line of its own and the highest one counts.
    const std::string levels = on_c(file_name("E", number, ".TXT"));
    for (int level = 0; level <= 3; ++level) {
        batch_.push_back("IF ERRORLEVEL " + std::to_string(level) + " ECHO " + std::to_string(level) + " >>" + levels);
    }
}

// The level must be recorded first: SCREEN SAVE is a program too and sets an error level of its
// own.
void Session::end_case(int number, const Display& display) {
    record_level(number);
    batch_.push_back(screenTool + " SAVE " + hex(display.segment, 4) + " " + on_c(file_name("S", number, ".BIN")));
}

// Fills and saves with nothing run between, which shows what the setup alone leaves on the screen.
// No level is recorded, so result() finds no E file for it.
int Session::add_screen_only(Cursor start, const Display& display) {
    const int number = begin_case(false, start, display);
    batch_.push_back(screenTool + " SAVE " + hex(display.segment, 4) + " " + on_c(file_name("S", number, ".BIN")));
    return number;
}

// Does not go through begin_case(), so the screen is neither set up nor saved and result() gives
// no screen. It has to push to both vectors itself to keep the numbers in step.
int Session::add_tool_case(const std::string& command) {
    const int number = static_cast<int>(outputOnC_.size());
    outputOnC_.push_back(true);
    segments_.push_back(colourSegment);
    batch_.push_back(command + " >" + on_c(file_name("O", number, ".TXT")));
    record_level(number);
    return number;
}

// An empty outTarget sends the output to the case's O file, which result() reads back. Any other
// target, a device for example, is used as it stands and no output is looked for.
int Session::add_case(const std::string& tail, Cursor start, const std::string& outTarget, const Display& display) {
    const int number = begin_case(outTarget.empty(), start, display);
    batch_.push_back("FOLIAN" + (tail.empty() ? "" : " " + tail) + " >" +
                     (outTarget.empty() ? on_c(file_name("O", number, ".TXT")) : outTarget));
    end_case(number, display);
    return number;
}

// Starts FOLIAN.COM through EXEC.COM. CLOSE1 is the one mode that gets no redirection, and so it
// has no output file to read.
int Session::add_exec_case(const std::string& mode, const std::string& tail, Cursor start, const Display& display) {
    const bool closeOutput = mode == "CLOSE1";
    const int number = begin_case(!closeOutput, start, display);
    batch_.push_back("EXEC " + mode + " FOLIAN.COM " + tail +
                     (closeOutput ? "" : " >" + on_c(file_name("O", number, ".TXT"))));
    end_case(number, display);
    return number;
}

// Runs everything queued so far in one emulator session; result() is meaningful only afterwards.
// On failure it returns false and log says why.
bool Session::run(std::string& log) {
    std::string batch = "@echo off\r\n";
    for (const std::string& line : batch_) {
        batch += line + "\r\n";
    }
    // The last command of the queue, so DONE.TXT exists only if the batch got through all the
    // cases. Both run methods test for it.
    batch += "ECHO done>C:\\DONE.TXT\r\n";
    // DOSBox's shell ends DOSBox on EXIT; under FreeDOS AUTOEXEC.BAT, which
    // called this file, ends qemu behind it.
    batch += dos_ == Dos::dosbox ? "EXIT\r\n" : "";
    write_file(driveC_ / "RUN.BAT", batch);
    return dos_ == Dos::dosbox ? run_dosbox(log) : run_freedos(log);
}

namespace {

// The time one start of DOSBox may take before it is stopped: a session
// takes under 10 seconds here, so one that hangs (a program that waits
// for a key, or never ends) fails in two minutes.
constexpr int dosboxLimitSeconds = 120;

}  // namespace

bool Session::run_dosbox(std::string& log) {
    std::string conf;
    conf += "[sdl]\nfullscreen=false\n";
    const char* machine = adapter_ == Adapter::hercules ? "hercules" : adapter_ == Adapter::ega ? "ega" : "svga_s3";
    conf += std::string("[dosbox]\nmachine=") + machine + "\n";
    conf += "[cpu]\ncycles=max\n";
    conf += "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n";
    conf += "[autoexec]\nmount c \"" + driveC_.string() + "\"\n";
    for (int i = 0; i < floppies_; ++i) {
        const char drive = static_cast<char>('A' + i);
        conf += std::string("imgmount ") + drive + " \"" + floppy_image(drive).string() + "\" -t floppy\n";
    }
    conf += "c:\nRUN.BAT\nexit\n";
    write_file(root_ / "dosbox.conf", conf);

    const Outcome dosbox = run_program(
        {FOLIAN_DOSBOX, "-conf", (root_ / "dosbox.conf").string(), "-noconsole"}, root_, root_,
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + (root_ / "home").string()}, dosboxLimitSeconds);
    write_file(root_ / "dosbox.log", dosbox.out + dosbox.err);
    if (fs::exists(driveC_ / "DONE.TXT")) {
        return true;
    }
    log = "DOSBox (status " + std::to_string(dosbox.status) + ") did not finish " + (driveC_ / "RUN.BAT").string() +
          ":\n" + dosbox.out + dosbox.err;
    return false;
}

namespace {

// The hard disk C: under qemu: 130 cylinders of 16 heads and 63 sectors
// (64 MiB), given to qemu with that geometry and formatted with it; a
// master boot record with one FAT16 partition (type 06h) from sector 2048
// to the end. With another geometry than the one qemu reports the kernel
// finds the partition but fails every read of it.
constexpr unsigned diskCylinders = 130;
constexpr unsigned diskHeads = 16;
constexpr unsigned diskSectors = 63;
// 130 * 16 * 63 = 131040 sectors, or 67092480 bytes, just under 64 MiB.
constexpr unsigned diskTotal = diskCylinders * diskHeads * diskSectors;
// In bytes 2048 * 512 = 1048576, so mtools gets the suffix @@1048576.
constexpr unsigned partitionStart = 2048;
constexpr std::size_t sectorBytes = 512;
// The partition as mtools reaches it: the image at its byte offset.
const std::string partitionOffset = "@@" + std::to_string(partitionStart * sectorBytes);

// An LBA sector as the partition table's three CHS bytes: head, then
// sector (1 to 63) with the cylinder's top two bits, then the cylinder's
// low eight.
void put_chs(std::string& at, std::size_t offset, unsigned lba) {
    // Sector 2048 is cylinder 2, head 0, sector 33, stored as 00 21 02; the last one, 131039, is
    // cylinder 129, head 15, sector 63, stored as 0F 3F 81. Sectors count from 1, hence the + 1.
    // The format has ten bits for the cylinder, so it must stay below 1024.
    const unsigned cylinder = lba / (diskHeads * diskSectors);
    const unsigned head = lba / diskSectors % diskHeads;
    const unsigned sector = lba % diskSectors + 1;
    at[offset] = static_cast<char>(head);
    at[offset + 1] = static_cast<char>((cylinder >> 2 & 0xC0) | sector);
    at[offset + 2] = static_cast<char>(cylinder & 0xFF);
}

void put_dword(std::string& at, std::size_t offset, unsigned value) {
    // Lowest byte first, whatever the host's own order: 2048 becomes 00 08 00 00.
    for (int i = 0; i < 4; ++i) {
        at[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

// Fills the first of the four partition entries, at 1BEh, and leaves the boot code zero, since the
// machine boots from the floppy. The length is 131040 - 2048 = 128992 sectors; the bytes 55 AA at
// the end mark the sector as valid.
std::string master_boot_record() {
    std::string mbr(sectorBytes, '\0');
    constexpr std::size_t entry = 0x1BE;
    put_chs(mbr, entry + 1, partitionStart);
    mbr[entry + 4] = '\x06';  // FAT16, 32 MiB or more
    put_chs(mbr, entry + 5, diskTotal - 1);
    put_dword(mbr, entry + 8, partitionStart);
    put_dword(mbr, entry + 12, diskTotal - partitionStart);
    mbr[0x1FE] = '\x55';
    mbr[0x1FF] = '\xAA';
    return mbr;
}

// The eleven bytes of QEXIT.COM: mov dx,0F4h / mov al,exitValue / out
// dx,al / mov ax,4C00h / int 21h. qemu's isa-debug-exit device at port F4h
// ends qemu with status exitValue * 2 + 1, a status qemu gives no other way.
constexpr unsigned char exitValue = 0x2A;
// 2Ah is 42, so the status is 85.
constexpr int exitStatus = exitValue * 2 + 1;
// Built from a list of characters, not a string literal, because the zero bytes in the code would
// end a literal early.
const std::string exitProgram = {'\xBA', '\xF4', '\x00', '\xB0', static_cast<char>(exitValue), '\xEE', '\xB8',
                                 '\x00', '\x4C', '\xCD', '\x21'};

// The time one boot may take, the longest lists and the full disk
// included, before qemu is stopped.
constexpr int bootLimitSeconds = 300;

std::string failed(const char* what, const Outcome& outcome) {
    return std::string(what) + " failed (status " + std::to_string(outcome.status) + "): " + outcome.out + outcome.err;
}

}  // namespace

// Does with disk images what DOSBox does with a mounted folder: prepares the boot floppy, packs
// the folder C into a hard disk image, boots qemu, then unpacks the image into the same folder, so
// that result() works alike for both. Each step that fails ends the run with its own message.
bool Session::run_freedos(std::string& log) {
    const std::vector<std::string> mtoolsEnvironment = {"MTOOLS_SKIP_CHECK=1"};
    const fs::path bootSource = FOLIAN_FREEDOS_BOOT;
    if (bootSource.empty() || !fs::is_regular_file(bootSource)) {
        log = "no FreeDOS boot floppy at \"" + bootSource.string() +
              "\" (make test-freedos takes it from ../shared/freedos/boot.img or FREEDOS_BOOT)";
        return false;
    }
    // The boot floppy is copied, never written: AUTOEXEC.BAT calls RUN.BAT
    // on C: and then QEXIT.COM, which ends qemu.
    const fs::path boot = root_ / "BOOT.IMG";
    fs::copy_file(bootSource, boot, fs::copy_options::overwrite_existing);
    // The copy takes over the source's permissions; a read-only source would otherwise make the
    // mcopy below fail.
    fs::permissions(boot, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path bootFiles = root_ / "boot";
    fs::create_directories(bootFiles);
    // CALL brings control back here when RUN.BAT ends; without it QEXIT.COM would not run and qemu
    // would sit until the time limit. The path names A: because the current drive is C: by then.
    write_file(bootFiles / "AUTOEXEC.BAT", "@ECHO OFF\r\nC:\r\nCD \\\r\nCALL RUN.BAT\r\nA:\\QEXIT.COM\r\n");
    write_file(bootFiles / "QEXIT.COM", exitProgram);
    const Outcome booted = run_program({FOLIAN_MCOPY, "-o", "-i", boot.string(), (bootFiles / "AUTOEXEC.BAT").string(),
                                        (bootFiles / "QEXIT.COM").string(), "::/"},
                                       root_, root_, mtoolsEnvironment);
    if (booted.status != 0) {
        log = failed("mcopy to the boot floppy", booted);
        return false;
    }

    // Drive C:, made from the folder C.
    const fs::path disk = root_ / "HD.IMG";
    // The order matters: write_file() truncates the image, so the boot record goes in first, and
    // resize_file() then extends it with zeros to the full disk. mkfs.fat works from the
    // partition's offset and leaves the first sector alone.
    write_file(disk, master_boot_record());
    fs::resize_file(disk, static_cast<std::uintmax_t>(diskTotal) * sectorBytes);
    // -h records the sectors ahead of the partition. The size is given in blocks of 1 KiB: 128992
    // * 512 / 1024 = 64496.
    const Outcome formatted =
        run_program({FOLIAN_MKFS_FAT, "-F", "16", "-g", std::to_string(diskHeads) + "/" + std::to_string(diskSectors),
                     "-h", std::to_string(partitionStart), "--offset=" + std::to_string(partitionStart), disk.string(),
                     std::to_string((diskTotal - partitionStart) * sectorBytes / 1024)},
                    root_, root_);
    if (formatted.status != 0) {
        log = failed("mkfs.fat", formatted);
        return false;
    }
    std::vector<std::string> copyIn = {FOLIAN_MCOPY, "-s", "-i", disk.string() + partitionOffset};
    // No shell expands a wildcard on the host side, so the entries are named one by one; -s takes
    // folders with their contents.
    for (const fs::directory_entry& entry : fs::directory_iterator(driveC_)) {
        copyIn.push_back(entry.path().string());
    }
    copyIn.emplace_back("::/");
    const Outcome copied = run_program(copyIn, root_, root_, mtoolsEnvironment);
    if (copied.status != 0) {
        log = failed("mcopy to drive C:", copied);
        return false;
    }

    // -no-reboot makes qemu exit if the guest resets, instead of booting and running the batch
    // again.
    std::vector<std::string> qemu = {FOLIAN_QEMU,
                                     "-display",
                                     "none",
                                     "-m",
                                     "16",
                                     "-nic",
                                     "none",
                                     "-no-reboot",
                                     "-boot",
                                     "a",
                                     "-drive",
                                     "file=" + boot.string() + ",format=raw,if=floppy,index=0",
                                     "-drive",
                                     "file=" + disk.string() + ",format=raw,if=none,id=hd0",
                                     "-device",
                                     "ide-hd,drive=hd0,cyls=" + std::to_string(diskCylinders) +
                                         ",heads=" + std::to_string(diskHeads) + ",secs=" + std::to_string(diskSectors),
                                     "-device",
                                     "isa-debug-exit,iobase=0xf4,iosize=0x04"};
    // The boot floppy has index 0, which is A:, so the letters from first_floppy() have to start
    // behind it: B: becomes index 1.
    for (int i = 0; i < floppies_; ++i) {
        const char drive = static_cast<char>(first_floppy() + i);
        qemu.push_back("-drive");
        qemu.push_back("file=" + floppy_image(drive).string() +
                       ",format=raw,if=floppy,index=" + std::to_string(drive - 'A'));
    }
    const Outcome ran = run_program(qemu, root_, root_, {}, bootLimitSeconds);
    write_file(root_ / "qemu.log", ran.out + ran.err);

    // What the cases left on C:, back into the folder C.
    const Outcome back =
        run_program({FOLIAN_MCOPY, "-s", "-n", "-i", disk.string() + partitionOffset, "::/*", driveC_.string() + "/"},
                    root_, root_, mtoolsEnvironment);
    if (back.status != 0) {
        log = failed("mcopy from drive C:", back);
        return false;
    }
    // Both are needed: the status shows that QEXIT.COM ended qemu, but AUTOEXEC.BAT would reach it
    // even if RUN.BAT stopped early, which only DONE.TXT rules out.
    if (ran.status == exitStatus && fs::exists(driveC_ / "DONE.TXT")) {
        return true;
    }
    log = "qemu (status " + std::to_string(ran.status) + ", " + std::to_string(exitStatus) +
          " when QEXIT.COM ends it) did not finish " + (driveC_ / "RUN.BAT").string() + ":\n" + ran.out + ran.err;
    return false;
}

// Collects the files of one case after run(). A number that was not handed out makes at() throw.
CaseResult Session::result(int number) const {
    CaseResult result;
    std::istringstream levels(read_file(driveC_ / file_name("E", number, ".TXT")));
    int level = 0;
    // Takes the highest of the recorded levels. With no E file the loop does not run and the level
    // keeps its initial value.
    while (levels >> level) {
        result.level = std::max(result.level, level);
    }
    const fs::path output = driveC_ / file_name("O", number, ".TXT");
    // The existence test keeps a program that wrote nothing apart from a case whose output file
    // was not made.
    if (outputOnC_.at(static_cast<std::size_t>(number)) && fs::exists(output)) {
        result.output = read_file(output);
    }
    // Stays empty for a case without a saved screen, such as one from add_tool_case().
    result.screen =
        read_saved_screen(driveC_ / file_name("S", number, ".BIN"), segments_.at(static_cast<std::size_t>(number)));
    return result;
}

}  // namespace dostest
