// Writes a history whose names a spreadsheet could misread, and the CSV export of each
// player, for the check that LibreOffice Calc opens them right (check_calc.py):
//   csv_esempio CARTELLA
// leaves CARTELLA/storico.sqlite and CARTELLA/1.csv, 2.csv, ... one file a player.
#include "storico/letture.h"
#include "tests/desktop/esempio.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

// Sunday 15 March 2026, 10:00 UTC.
constexpr std::int64_t kInizio = 1773568800;

// An accent, a formula, a sign or an at at the start, the separator, a comma, quotes and a
// line end inside: each must stay one cell of text.
const char* const kNomi[] = {
    "Niccol\u00F2",       "=1+1",      "+39", "-Anna", "@Sole", "Rossi; Anna",
    "Bea, \"la grande\"", "due\nrighe"};

} // namespace

int main(int argc, char** argv) {
    int esito = 0;
    std::optional<storico::Letture> aperto = esempio::apri(argc, argv, esito);
    if (!aperto)
        return esito;
    storico::Letture& s = *aperto;
    int n = 0;
    for (const char* nome : kNomi) {
        ++n;
        // Two games each, the second of another length and level, with a share of right
        // answers that needs its decimal.
        for (int g = 0; g < 2; ++g) {
            storico::PartitaFinita p;
            p.nome = nome;
            p.fine = storico::istante(kInizio + 86400 * (2 * n + g));
            p.esatte = 10 + n + g;
            p.errate = 2 + g;
            p.totale = p.esatte + p.errate;
            p.durataMinuti = g == 0 ? 15 : 5;
            p.livello = g == 0 ? 3 : 1;
            p.secondi = 60.0 * p.durataMinuti - 0.4;
            if (const storico::Esito e = s.registra(p); !e.ok) {
                std::fprintf(stderr, "%s\n", e.errore.c_str());
                return 1;
            }
        }
        const std::string text = s.csv(testo::chiave(nome));
        std::ofstream out(std::filesystem::path(argv[1]) / (std::to_string(n) + ".csv"),
                          std::ios::binary);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "impossibile scrivere %d.csv\n", n);
            return 1;
        }
    }
    std::printf("%d file CSV in %s\n", n, argv[1]);
    return 0;
}
