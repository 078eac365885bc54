#include "percorso/tappe.h"

#include "engine/forma.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <set>

namespace percorso {

namespace {

// What the exercises of a step may hold.
struct Forma {
    std::string_view segni; // the signs it may use
    int minimo = 1;         // operations
    int massimo = 1;
    // Each non-empty entry: at least one of its signs must stand in the exercise.
    std::array<std::string_view, 2> richiesti{};
    char parentesi = 0; // the outermost bracket it must hold: 0 none, '(', '[' or '{'
};

// Steps 6 and 7 take the game's own exercises, whose length the game decides.
constexpr int kSenzaLimite = 1000;

constexpr std::array<Forma, kNumeroTappe> kForme{{
    {"+-x", 2, 3, {"x", "+-"}, 0},
    {"+-", 2, 4, {"-", ""}, 0},
    {"x:", 2, 3, {":", ""}, 0},
    {"+-x:", 3, 5, {"x:", "+-"}, 0},
    {"+-x:", 3, 6, {"", ""}, '('},
    {"+-x:", 1, kSenzaLimite, {"", ""}, '['},
    {"+-x:", 1, kSenzaLimite, {"", ""}, '{'},
}};

// Mixed into the worksheets' seeds so that their sequences are neither the game's sheets'
// nor those of small seeds used elsewhere.
constexpr std::uint64_t kSale = 0x7A99'E000'0000'0000ULL;

// Redraws of a worksheet's exercise that came out as one already on it: a step holds
// thousands of exercises, so the bound only keeps a broken source from looping for ever.
constexpr int kRidisegniMassimi = 1000;

bool numeroDiTappa(int k) {
    return k >= 1 && k <= kNumeroTappe;
}

std::size_t indice(int k) {
    return static_cast<std::size_t>(k - 1);
}

std::string numero(long long valore) {
    char buffer[24];
    const auto [fine, errore] = std::to_chars(buffer, buffer + sizeof buffer, valore);
    (void)errore; // 24 characters hold every long long
    return std::string(buffer, fine);
}

// A draw from 1 to n, as a long long for the values of a chain.
long long tra1E(generator::RandomSource& random, long long n) {
    return generator::drawFrom1To(random, static_cast<int>(n));
}

// ---------------------------------------------------------------- the operation to hold

struct Fatto {
    long long a = 0;
    char segno = 0; // as shown: '+', '-', 'x' or ':'
    long long b = 0;
    std::string testo;
};

std::optional<long long> numeroDa(std::string_view testo) {
    long long valore = 0;
    const auto [fine, errore] = std::from_chars(testo.data(), testo.data() + testo.size(), valore);
    if (testo.empty() || errore != std::errc() || fine != testo.data() + testo.size() ||
        valore < 0 || valore > kFattoMassimo)
        return std::nullopt;
    return valore;
}

// The operation as the diagnosis writes it. Only that writing is taken ("07x8" is not),
// since the operation is found again by its name among the working's.
std::optional<Fatto> leggiFatto(std::string_view testo) {
    const std::size_t i = testo.find_first_of("+-x:");
    if (i == std::string_view::npos || i == 0)
        return std::nullopt;
    const std::optional<long long> a = numeroDa(testo.substr(0, i));
    const std::optional<long long> b = numeroDa(testo.substr(i + 1));
    if (!a || !b)
        return std::nullopt;
    Fatto fatto{*a, testo[i], *b, std::string(testo)};
    if (numero(*a) + fatto.segno + numero(*b) != testo)
        return std::nullopt;
    if ((fatto.segno == '-' && *a < *b) || (fatto.segno == ':' && (*b == 0 || *a % *b != 0)))
        return std::nullopt;
    return fatto;
}

// ---------------------------------------------------------------- the check

bool verifica(int k, std::string_view testo, const Fatto* fatto) {
    if (!numeroDiTappa(k) || testo.empty() ||
        testo.find_first_not_of("0123456789+-x:()[]{}") != std::string_view::npos)
        return false;
    const Forma& f = kForme[indice(k)];
    // The cheap checks of the text come first: most candidates thrown away fail one of them,
    // without a working.
    int segni = 0;
    std::array<int, 3> aperte{}; // round, square, curly
    for (const char c : testo) {
        if (engine::segno(c)) {
            if (f.segni.find(c) == std::string_view::npos)
                return false;
            ++segni;
        }
        const std::size_t quale = std::string_view("([{").find(c);
        if (quale != std::string_view::npos)
            ++aperte[quale];
    }
    if (segni < f.minimo || segni > f.massimo)
        return false;
    for (const std::string_view richiesto : f.richiesti)
        if (!richiesto.empty() && testo.find_first_of(richiesto) == std::string_view::npos)
            return false;
    const bool parentesi = f.parentesi == 0     ? aperte == std::array<int, 3>{0, 0, 0}
                           : f.parentesi == '(' ? aperte[0] > 0 && aperte[1] + aperte[2] == 0
                           : f.parentesi == '[' ? aperte[1] > 0 && aperte[2] == 0
                                                : aperte[2] > 0;
    if (!parentesi)
        return false;
    const std::optional<std::vector<engine::Calcolo>> calcoli = engine::calcoliGiusti(testo);
    // As many operations as signs: no sign is a number's own minus.
    if (!calcoli || calcoli->size() != static_cast<std::size_t>(segni) ||
        !std::all_of(calcoli->begin(), calcoli->end(),
                     [](const engine::Calcolo& c) { return c.naturale; }))
        return false;
    if (fatto && std::none_of(calcoli->begin(), calcoli->end(), [fatto](const engine::Calcolo& c) {
            return c.operazione == fatto->testo;
        }))
        return false;
    return engine::distingue(kTappe[indice(k)].regola, testo);
}

// ---------------------------------------------------------------- steps 1 to 5

// The bare shape of a chain: its signs, and which of its operands are groups.
struct Catena {
    std::string segni;       // as shown, one fewer than the operands
    std::vector<int> gruppi; // for each operand: -1 a number, else its group in `sotto`
    std::vector<Catena> sotto;
};

// Two numbers of a chain written as given: the operation to hold.
struct Fisso {
    const Catena* catena = nullptr;
    std::size_t posto = 0; // the left operand; the right one follows it
    long long a = 0;
    long long b = 0;
};

char segnoACaso(std::string_view segni, generator::RandomSource& random) {
    return segni[static_cast<std::size_t>(
        generator::drawFrom1To(random, static_cast<int>(segni.size())) - 1)];
}

Catena catenaACaso(int operazioni, std::string_view segni, generator::RandomSource& random) {
    Catena c;
    for (int i = 0; i < operazioni; ++i)
        c.segni += segnoACaso(segni, random);
    c.gruppi.assign(static_cast<std::size_t>(operazioni) + 1, -1);
    return c;
}

// A chain of steps 1 to 4: its length and its signs, each sign as likely as the others.
Catena schemaPiatto(const Forma& f, generator::RandomSource& random) {
    const int operazioni = f.minimo + generator::drawFrom1To(random, f.massimo - f.minimo + 1) - 1;
    return catenaACaso(operazioni, f.segni, random);
}

// A chain of step 5: one or two round groups of one or two operations each, side by side
// in a chain of its own, 3 to 6 operations in all; none when the draw leaves the outer chain
// without an operation, which would leave its brackets nothing to change.
std::optional<Catena> schemaTonde(const Forma& f, generator::RandomSource& random) {
    const int tutte = f.minimo + generator::drawFrom1To(random, f.massimo - f.minimo + 1) - 1;
    const int quanti = generator::drawFrom1To(random, 2);
    std::vector<Catena> sotto;
    int fuori = tutte;
    for (int g = 0; g < quanti; ++g) {
        const int dentro = generator::drawFrom1To(random, 2);
        sotto.push_back(catenaACaso(dentro, f.segni, random));
        fuori -= dentro;
    }
    if (fuori < 1)
        return std::nullopt;
    Catena c = catenaACaso(fuori, f.segni, random);
    c.sotto = std::move(sotto);
    // The groups take distinct places among the operands, the first group leftmost.
    std::vector<int> posti(c.gruppi.size());
    for (std::size_t i = 0; i < posti.size(); ++i)
        posti[i] = static_cast<int>(i);
    std::vector<int> scelti;
    for (int g = 0; g < quanti; ++g) {
        const auto i = static_cast<std::size_t>(
            generator::drawFrom1To(random, static_cast<int>(posti.size())) - 1);
        scelti.push_back(posti[i]);
        posti.erase(posti.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::sort(scelti.begin(), scelti.end());
    for (std::size_t g = 0; g < scelti.size(); ++g)
        c.gruppi[static_cast<std::size_t>(scelti[g])] = static_cast<int>(g);
    return c;
}

// The places of a chain (and of its groups) where the operation can stand so that the right
// working does it as written: a product or a quotient begins a run of "x" and ":"; a sum or
// a difference begins the chain, between two numbers, before any product.
void postiPer(const Catena& c, char segno, std::vector<Fisso>& posti) {
    for (const Catena& g : c.sotto)
        postiPer(g, segno, posti);
    const std::size_t n = c.gruppi.size();
    const auto numeri = [&c](std::size_t j) { return c.gruppi[j] < 0 && c.gruppi[j + 1] < 0; };
    if (!engine::moltiplicativo(segno)) {
        if (n >= 2 && c.segni[0] == segno && numeri(0) &&
            (n == 2 || !engine::moltiplicativo(c.segni[1])))
            posti.push_back({&c, 0});
        return;
    }
    for (std::size_t j = 0; j + 1 < n; ++j)
        if (c.segni[j] == segno && numeri(j) && (j == 0 || !engine::moltiplicativo(c.segni[j - 1])))
            posti.push_back({&c, j});
}

struct Scritto {
    std::string testo;
    long long valore = 0;
};

// The chain with its numbers drawn, worked out as school works it: its groups first, then
// each run of "x" and ":" from left to right, then "+" and "-" from left to right. The numbers
// are the game's: 1 to kNumeroMassimo, and a dividend written as a number is its divisor
// times 1 to kQuozienteMassimo, as the game writes its divisions. A division is always
// exact and a difference never below zero; a draw that cannot be made so gives none. A
// number taken away is drawn no larger than what it is taken from, and a divisor among those
// of the value it divides: fewer draws are thrown away.
std::optional<Scritto> scrivi(const Catena& c, generator::RandomSource& random,
                              const Fisso& fisso) {
    std::vector<Scritto> gruppi;
    for (const Catena& g : c.sotto) {
        std::optional<Scritto> s = scrivi(g, random, fisso);
        if (!s)
            return std::nullopt;
        gruppi.push_back({"(" + s->testo + ")", s->valore});
    }
    const std::size_t n = c.gruppi.size();
    std::vector<std::optional<long long>> noti(n);
    for (std::size_t j = 0; j < n; ++j)
        if (c.gruppi[j] >= 0)
            noti[j] = gruppi[static_cast<std::size_t>(c.gruppi[j])].valore;
    if (fisso.catena == &c) {
        noti[fisso.posto] = fisso.a;
        noti[fisso.posto + 1] = fisso.b;
    }
    std::vector<long long> valori(n);
    const auto prendi = [&](std::size_t j) {
        valori[j] = noti[j] ? *noti[j] : tra1E(random, generator::kNumeroMassimo);
        return valori[j];
    };

    long long totale = 0;
    for (std::size_t i = 0; i < n;) {
        std::size_t fine = i + 1;
        while (fine < n && engine::moltiplicativo(c.segni[fine - 1]))
            ++fine;
        // A group worth 0 or 1 in a product or a quotient turns the run into a riddle about
        // 0 and 1 rather than about the brackets.
        for (std::size_t j = i; fine > i + 1 && j < fine; ++j)
            if (c.gruppi[j] >= 0 && *noti[j] < 2)
                return std::nullopt;
        const char prima = i == 0 ? '+' : c.segni[i - 1];
        long long v = 0;
        std::size_t j = i + 1;
        if (prima == '-' && fine == i + 1 && !noti[i]) {
            if (totale < 1)
                return std::nullopt;
            v = valori[i] = tra1E(random, std::min<long long>(totale, generator::kNumeroMassimo));
        } else if (fine > i + 1 && c.segni[i] == ':' && !noti[i] &&
                   (!noti[i + 1] ||
                    (*noti[i + 1] >= 1 && *noti[i + 1] <= generator::kNumeroMassimo))) {
            // A drawn divisor is never 1: dividing by 1 teaches nothing of dividing.
            long long divisore = 0;
            if (noti[i + 1])
                divisore = prendi(i + 1);
            else
                divisore = valori[i + 1] = 1 + tra1E(random, generator::kNumeroMassimo - 1);
            v = tra1E(random, generator::kQuozienteMassimo);
            valori[i] = v * divisore;
            j = i + 2;
        } else {
            v = prendi(i);
        }
        for (; j < fine; ++j) {
            if (c.segni[j - 1] == 'x') {
                v *= prendi(j);
                continue;
            }
            if (!noti[j]) {
                // The divisor is one of those of the value so far, so the quotient is whole;
                // 1 only when no other one fits.
                std::vector<int> divisori;
                for (int d = 2; d <= generator::kNumeroMassimo; ++d)
                    if (v % d == 0)
                        divisori.push_back(d);
                valori[j] = divisori.empty() ? 1 : generator::drawAmong(random, divisori);
            } else {
                valori[j] = *noti[j];
            }
            if (valori[j] == 0 || v % valori[j] != 0)
                return std::nullopt;
            v /= valori[j];
        }
        totale = prima == '+' ? totale + v : totale - v;
        if (totale < 0)
            return std::nullopt;
        i = fine;
    }

    Scritto s;
    s.valore = totale;
    for (std::size_t j = 0; j < n; ++j) {
        if (j > 0)
            s.testo += c.segni[j - 1];
        s.testo += c.gruppi[j] >= 0 ? gruppi[static_cast<std::size_t>(c.gruppi[j])].testo
                                    : numero(valori[j]);
    }
    return s;
}

std::optional<std::string> costruito(int k, generator::RandomSource& random, const Fatto* fatto) {
    const Forma& f = kForme[indice(k)];
    std::optional<Catena> c = k == 5 ? schemaTonde(f, random) : schemaPiatto(f, random);
    if (!c)
        return std::nullopt;
    Fisso fisso;
    if (fatto) {
        std::vector<Fisso> posti;
        postiPer(*c, fatto->segno, posti);
        if (posti.empty())
            return std::nullopt;
        fisso = posti[static_cast<std::size_t>(
            generator::drawFrom1To(random, static_cast<int>(posti.size())) - 1)];
        fisso.a = fatto->a;
        fisso.b = fatto->b;
    }
    std::optional<Scritto> s = scrivi(*c, random, fisso);
    if (!s)
        return std::nullopt;
    return std::move(s->testo);
}

// ---------------------------------------------------------------- steps 6 and 7

char segnoCalcolabile(char segno) {
    return segno == 'x' ? '*' : segno == ':' ? '/' : segno;
}

// The game's own exercise at Secondo with a square pair (step 6) or at Terzo with a curly
// pair (step 7); an operation to hold takes the place of one of its two round groups, which
// the working does first and as written.
std::optional<std::string> delGioco(int k, generator::RandomSource& random, const Fatto* fatto) {
    generator::Draws d = generator::drawExercise(random, k == 6 ? generator::Livello::Secondo
                                                                : generator::Livello::Terzo);
    if (k == 6 ? d.modello < 3 : d.modello != 2)
        return std::nullopt;
    if (fatto) {
        const bool primo = generator::drawFrom1To(random, 2) == 1;
        (primo ? d.N5 : d.N7) = static_cast<int>(fatto->a);
        (primo ? d.N6 : d.N8) = static_cast<int>(fatto->b);
        d.op[primo ? 4 : 5] = segnoCalcolabile(fatto->segno);
    }
    return generator::exerciseOf(d).Label2;
}

// ---------------------------------------------------------------- the draw

std::optional<Estratto> estrai(int k, generator::RandomSource& random, const Fatto* fatto,
                               int candidati) {
    for (int scartati = 0; scartati < candidati; ++scartati) {
        std::optional<std::string> testo =
            k >= 6 ? delGioco(k, random, fatto) : costruito(k, random, fatto);
        if (testo && verifica(k, *testo, fatto))
            return Estratto{std::move(*testo), scartati};
    }
    return std::nullopt;
}

} // namespace

std::optional<Tappa> tappa(int k) {
    if (!numeroDiTappa(k))
        return std::nullopt;
    return kTappe[indice(k)];
}

bool dellaTappa(int k, std::string_view testo) {
    return verifica(k, testo, nullptr);
}

Estratto esercizioContato(int k, generator::RandomSource& random) {
    if (!numeroDiTappa(k))
        return {};
    std::optional<Estratto> estratto = estrai(k, random, nullptr, kCandidatiMassimi);
    if (!estratto)
        return {std::string(kTappe[indice(k)].esempio), kCandidatiMassimi};
    return std::move(*estratto);
}

std::string esercizio(int k, generator::RandomSource& random) {
    return esercizioContato(k, random).testo;
}

std::vector<std::string> esercizi(int k, int codice, int quantita) {
    std::vector<std::string> lista;
    if (!numeroDiTappa(k) || quantita <= 0)
        return lista;
    // The seed is the step and the code alone: the same code gives the same list anywhere,
    // and the length only says where to stop.
    generator::UniformRandom random(kSale ^ (static_cast<std::uint64_t>(k) << 32) ^
                                    static_cast<std::uint64_t>(static_cast<std::uint32_t>(codice)));
    std::set<std::string> visti;
    lista.reserve(static_cast<std::size_t>(quantita));
    for (int i = 0; i < quantita; ++i) {
        std::string testo;
        for (int prova = 0; prova <= kRidisegniMassimi; ++prova) {
            testo = esercizio(k, random);
            if (!visti.contains(testo))
                break;
        }
        visti.insert(testo);
        lista.push_back(std::move(testo));
    }
    return lista;
}

bool fattoAdatto(int k, std::string_view operazione) {
    if (!numeroDiTappa(k))
        return false;
    const std::optional<Fatto> fatto = leggiFatto(operazione);
    return fatto && kForme[indice(k)].segni.find(fatto->segno) != std::string_view::npos;
}

EsercizioConFatto esercizioConFatto(int k, std::string_view operazione,
                                    generator::RandomSource& random) {
    if (fattoAdatto(k, operazione)) {
        const std::optional<Fatto> fatto = leggiFatto(operazione);
        if (std::optional<Estratto> e = estrai(k, random, &*fatto, kCandidatiConFatto))
            return {std::move(e->testo), true};
    }
    return {esercizio(k, random), false};
}

} // namespace percorso
