// Writes a large, realistic description list: names with and without
// extensions, some longer than 8.3, descriptions of mixed length, some
// lines longer than 255 bytes, CR LF line ends. The same every time.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

const char* const words[] = {
    "archive", "utility",         "for",    "the",     "DOS",    "shareware", "version",    "editor", "file",
    "viewer",  "Telix",           "script", "with",    "source", "game",      "demo",       "VGA",    "driver",
    "update",  "fixes",           "and",    "manual",  "(C)",    "1994",      "registered", "BBS",    "door",
    "ZIP",     "self-extracting", "mouse",  "support", "fast",   "small",     "2.0"};

std::string name(std::mt19937& random) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    std::string n;
    const int length = 1 + static_cast<int>(random() % 8) + (random() % 20 == 0 ? 6 : 0);
    for (int i = 0; i < length; ++i) {
        n += letters[random() % (sizeof letters - 1)];
    }
    return n;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_list lines outfile\n");
        return 2;
    }
    const long lines = std::strtol(argv[1], nullptr, 10);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    std::mt19937 random(1994);
    std::string line;
    for (long i = 0; i < lines; ++i) {
        line = name(random);
        if (random() % 10 < 7) {
            line += '.';
            line += name(random).substr(0, 1 + random() % 3 + (random() % 30 == 0 ? 2 : 0));
        }
        // Mostly short descriptions, a few missing, one line in 200 long
        // (a few of those past 255 bytes, which folian cuts in two).
        const unsigned roll = random() % 1000;
        const std::size_t target = roll < 50 ? 0 : roll < 995 ? 10 + random() % 60 : 150 + random() % 200;
        if (target > 0) {
            line += random() % 8 == 0 ? "    " : " ";
        }
        while (line.size() < target) {
            line += words[random() % (sizeof words / sizeof words[0])];
            line += ' ';
        }
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
