// Games of the history, as the tests build them.
#pragma once

#include "storico/letture.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace support {

// A game of 15 minutes (900 s) that ended at `locale` (local time, "YYYY-MM-DD HH:MM:SS",
// and `utc` seconds since 1970), with one answer per exercise text given: the first
// `esatte` of them right ("42" to 42), the others wrong ("41"), each 3.5 s.
inline storico::PartitaFinita partita(std::string nome, std::string locale, int esatte, int errate,
                                      std::vector<std::string> esercizi = {}, long long utc = 0) {
    storico::PartitaFinita p;
    p.nome = std::move(nome);
    p.fine = {utc, std::move(locale)};
    p.esatte = esatte;
    p.errate = errate;
    p.totale = esatte + errate;
    p.secondi = 900.0;
    for (std::size_t i = 0; i < esercizi.size(); ++i) {
        const bool right = i < static_cast<std::size_t>(esatte);
        p.risposte.push_back({esercizi[i], 42, right ? "42" : "41", right, 3.5});
    }
    return p;
}

} // namespace support
