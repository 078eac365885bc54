// Writes a history of many games for the benchmarks and for looking at the progress window:
//   genera_storico CARTELLA [PARTITE=10000] [RISPOSTE=500000] [NOME]
// With NOME every game is of that one name ("" for the games without a name).
#include "bench/storico_finto.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s CARTELLA [PARTITE] [RISPOSTE] [NOME]\n", argv[0]);
        return 1;
    }
    int games = 10000, answers = 500000;
    if (argc > 2)
        std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), games);
    if (argc > 3)
        std::from_chars(argv[3], argv[3] + std::strlen(argv[3]), answers);
    std::optional<std::string> name;
    if (argc > 4)
        name = argv[4];
    const auto start = std::chrono::steady_clock::now();
    const storico::Esito e = bench::generaStorico(argv[1], games, answers, 1, name);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!e.ok) {
        std::fprintf(stderr, "%s\n", e.errore.c_str());
        return 1;
    }
    std::printf("%d games, %d answers written in %.1f s\n", games, answers, s);
    return 0;
}
