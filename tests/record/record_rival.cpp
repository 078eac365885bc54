// A second copy of the game as far as the record goes: a process that loads and saves
// the record of a folder, for the tests that run several of them at once.
//
//   record_rival save <dir> <lblpunti> <lblScore> <nome>
//       waits until its standard input ends (the start signal), saves once and prints
//       the SaveResult as a number.
//   record_rival race <dir> <nome> <count> <seed>
//       waits for the start signal, then plays <count> games: each loads the record (the
//       start-up), makes a score a little above the previous one or below it, and saves
//       it with the holder "<nome>-<score>"; prints "<score> <SaveResult>" per game.
//   record_rival watch <dir> <stopfile>
//       loads the record until <stopfile> exists and checks every pair it reads: empty,
//       or a holder "<name>-<score>" beside that score, never lower than the one before.
//       Prints "reads <n> mixed <m> lower <l>"; exits with 1 when m or l is not 0.
#include "record/record.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void waitForStart() {
    char byte = 0;
    while (::read(0, &byte, 1) > 0) {
    }
}

// The text without its CR LF.
std::string line(std::string text) {
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    return text;
}

int watch(const std::string& dir, const std::string& stopFile) {
    long reads = 0, mixed = 0, lower = 0;
    long last = -1;
    for (struct stat st{}; ::stat(stopFile.c_str(), &st) != 0;) {
        const record::Record r = record::load(dir);
        ++reads;
        const std::string punti = line(r.punti);
        const std::string nome = line(r.nome);
        if (punti.empty() && nome.empty())
            continue;
        const auto dash = nome.rfind('-');
        if (dash == std::string::npos || nome.substr(dash + 1) != punti) {
            if (++mixed <= 5)
                std::fprintf(stderr, "mixed pair: \"%s\" / \"%s\"\n", punti.c_str(), nome.c_str());
            continue;
        }
        const long value = std::strtol(punti.c_str(), nullptr, 10);
        if (value < last && ++lower <= 5)
            std::fprintf(stderr, "record went down from %ld to %ld\n", last, value);
        last = value;
    }
    std::printf("reads %ld mixed %ld lower %ld\n", reads, mixed, lower);
    return mixed == 0 && lower == 0 ? 0 : 1;
}

int race(const std::string& dir, const std::string& nome, int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> step(-3, 6);
    waitForStart();
    int score = 1;
    for (int game = 0; game < count; ++game) {
        const record::Record r = record::load(dir);
        score = std::max(1, score + step(random));
        const std::string text = std::to_string(score);
        const auto outcome = record::save(dir, r.punti, text, nome + "-" + text);
        std::printf("%d %d\n", score, static_cast<int>(outcome.result));
        if (outcome.result == record::SaveResult::Failed)
            std::fprintf(stderr, "%s\n", outcome.errore.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "save" && argc == 6) {
        waitForStart();
        const auto outcome = record::save(argv[2], argv[3], argv[4], argv[5]);
        std::printf("%d\n", static_cast<int>(outcome.result));
        if (!outcome.errore.empty())
            std::fprintf(stderr, "%s\n", outcome.errore.c_str());
        return 0;
    }
    if (command == "race" && argc == 6)
        return race(argv[2], argv[3], std::atoi(argv[4]),
                    static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10)));
    if (command == "watch" && argc == 4)
        return watch(argv[2], argv[3]);
    std::fprintf(stderr, "usage: record_rival save|race|watch ...\n");
    return 2;
}
