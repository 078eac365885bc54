// The mistake diagnosis.
//
// An exercise is read into a flat line of pieces (numbers, signs, brackets), and a reading
// works it out as la lavagna does: line by line, each innermost group takes one step, and a
// group that comes down to one number loses its brackets; with no group left, the whole line
// takes one step. A reading is the list of phases a step may be: the right one does the
// products and quotients, else the sums; a wrong one does them in another order. So one
// machine gives the right working, every wrong reading, and the lines of each.
//
// The numbers are exact fractions of 64-bit integers (engine/frazione.h): an overflow or a
// division by zero ends a working, and a working that ends so explains nothing.
#include "engine/diagnosi.h"

#include "engine/engine.h"
#include "engine/forma.h"
#include "engine/frazione.h"
#include "testo/numeri.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <span>
#include <utility>

namespace engine {
namespace {

// ---------------------------------------------------------------- numbers as written

// The whole number of a text that is all digits, after an optional "-".
std::optional<std::int64_t> leggiIntero(std::string_view testo) {
    const std::string_view cifre = !testo.empty() && testo[0] == '-' ? testo.substr(1) : testo;
    if (cifre.empty() || !std::all_of(cifre.begin(), cifre.end(), cifra))
        return std::nullopt;
    std::int64_t valore = 0;
    const auto [fine, ec] = std::from_chars(testo.data(), testo.data() + testo.size(), valore);
    if (ec != std::errc() || fine != testo.data() + testo.size() || valore == kMinimo)
        return std::nullopt;
    return valore;
}

// A number of a line: [-] digits [. digits], exactly.
std::optional<Frazione> leggiNumero(std::string_view testo) {
    const bool negativo = !testo.empty() && testo[0] == '-';
    std::int64_t num = 0;
    std::int64_t den = 1;
    bool punto = false;
    bool cifre = false;
    for (std::size_t i = negativo ? 1 : 0; i < testo.size(); ++i) {
        const char c = testo[i];
        if (c == '.' && !punto) {
            punto = true;
            continue;
        }
        if (!cifra(c))
            return std::nullopt;
        cifre = true;
        if (__builtin_mul_overflow(num, 10, &num) || __builtin_add_overflow(num, c - '0', &num) ||
            (punto && __builtin_mul_overflow(den, 10, &den)))
            return std::nullopt;
    }
    if (!cifre)
        return std::nullopt;
    return frazione(negativo ? -num : num, den);
}

// A value as the engine writes it: the fields of a slip show what la lavagna would show.
std::string comeMotore(Frazione f) {
    return numberText(static_cast<double>(f.num) / static_cast<double>(f.den));
}

// An operation as a slip of it is named, in the shown signs: "7x8".
std::string nomeOperazione(Frazione a, char segno, Frazione b) {
    return comeMotore(a) + segno + comeMotore(b);
}

// A value as a line of the working shows it: a whole number in full; else as the engine
// writes it when that is exact, or else as the quotient in round brackets, so that every line
// is exact arithmetic.
std::string inRiga(Frazione f) {
    if (f.intera())
        return testo::numero(f.num);
    std::string testo = comeMotore(f);
    if (leggiNumero(testo) == f)
        return testo;
    return "(" + testo::numero(f.num) + ":" + testo::numero(f.den) + ")";
}

// ---------------------------------------------------------------- lines

// A piece of a line is one of the shown form's: a number, a sign or a bracket.
using Tipo = PezzoMostrato::Tipo;

struct Pezzo {
    Tipo tipo = Tipo::Numero;
    char carattere = 0; // the sign or the bracket as shown
    Frazione valore;
    int origine = -1; // the operation that gave the number; -1 for a number of the exercise
};

using Riga = std::vector<Pezzo>;

// The pieces of a shown exercise: an operand (a number, a number with "-", or a group), then
// a sign and an operand as many times as written; blanks are skipped. Any other text, an
// empty group, or brackets that do not pair give none: brackets pair by nesting, whatever
// their shapes, as the engine pairs them.
std::optional<Riga> analizza(std::string_view testo) {
    using T = PezzoMostrato::Tipo;
    const std::vector<PezzoMostrato> pezzi = pezziMostrati(testo);
    Riga riga;
    int aperte = 0;
    bool operando = true; // an operand is wanted next
    for (std::size_t i = 0; i < pezzi.size(); ++i) {
        const PezzoMostrato& p = pezzi[i];
        const char c = p.testo.front();
        // A "-" right before a number where an operand is wanted is the number's own.
        const bool meno = operando && c == '-' && i + 1 < pezzi.size() &&
                          pezzi[i + 1].tipo == T::Numero && cifra(pezzi[i + 1].testo.front());
        if (p.tipo == T::Spazio) {
            continue;
        } else if (operando && p.tipo == T::Apre) {
            riga.push_back({Tipo::Apre, c, {}, -1});
            ++aperte;
        } else if (meno || (operando && p.tipo == T::Numero && cifra(c))) {
            const std::string_view numero =
                meno ? testo.substr(static_cast<std::size_t>(p.testo.data() - testo.data()),
                                    pezzi[i + 1].testo.size() + 1)
                     : p.testo;
            i += meno ? 1 : 0;
            const std::optional<Frazione> valore = leggiNumero(numero);
            if (!valore)
                return std::nullopt;
            riga.push_back({Tipo::Numero, 0, *valore, -1});
            operando = false;
        } else if (!operando && p.tipo == T::Chiude && aperte > 0) {
            riga.push_back({Tipo::Chiude, c, {}, -1});
            --aperte;
        } else if (!operando && p.tipo == T::Segno) {
            riga.push_back({Tipo::Segno, c, {}, -1});
            operando = true;
        } else {
            return std::nullopt;
        }
    }
    if (operando || aperte != 0)
        return std::nullopt;
    return riga;
}

// The text of a line, as la lavagna writes it.
std::string scrivi(const Riga& riga) {
    std::string testo;
    for (const Pezzo& pezzo : riga) {
        if (pezzo.tipo == Tipo::Numero)
            testo += inRiga(pezzo.valore);
        else
            testo += pezzo.carattere;
    }
    return testo;
}

// ---------------------------------------------------------------- readings

// What one step of a bracket-free run may do: combine, left to right, the pairs of some
// signs. Testa takes only the run of signs of one level that the line begins with.
enum class Fase : std::uint8_t { Moltiplicazioni, Addizioni, Per, Diviso, Piu, Meno, Testa };

// A way of working an exercise: a step does the first of its phases that finds a pair.
struct Lettura {
    std::array<Fase, 3> fasi{};
    std::size_t quante = 0;
    bool senzaParentesi = false;
};

constexpr Lettura kGiusta{{Fase::Moltiplicazioni, Fase::Addizioni}, 2};

// The wrong readings, in the order they are tried.
constexpr std::array<std::pair<Sbaglio, Lettura>, 5> kLetture{{
    {Sbaglio::SinistraADestra, {{Fase::Testa}, 1}},
    {Sbaglio::PiuPrimaDelPer, {{Fase::Addizioni, Fase::Moltiplicazioni}, 2}},
    {Sbaglio::PerPrimaDelDiviso, {{Fase::Per, Fase::Diviso, Fase::Addizioni}, 3}},
    {Sbaglio::PiuPrimaDelMeno, {{Fase::Moltiplicazioni, Fase::Piu, Fase::Meno}, 3}},
    {Sbaglio::SenzaParentesi, {{Fase::Moltiplicazioni, Fase::Addizioni}, 2, true}},
}};

// True when a phase other than Testa combines the pairs of sign `c`.
bool prende(Fase fase, char c) {
    switch (fase) {
    case Fase::Moltiplicazioni:
        return moltiplicativo(c);
    case Fase::Addizioni:
        return !moltiplicativo(c);
    case Fase::Per:
        return c == 'x' || c == '*';
    case Fase::Diviso:
        return c == ':' || c == '/';
    case Fase::Piu:
        return c == '+';
    case Fase::Meno:
        return c == '-';
    case Fase::Testa:
        break;
    }
    return false;
}

// One elementary operation of a working, as la lavagna numbers them: line by line, left to
// right within a line.
struct Operazione {
    int sinistra = -1; // the operations that gave the operands; -1 for a number of the exercise
    int destra = -1;
    Frazione a;
    Frazione b;
    Frazione risultato;
    char segno = 0;
};

struct Lavoro {
    std::vector<Operazione>* operazioni = nullptr; // kept when asked
    std::vector<std::string>* righe = nullptr;     // written when asked
    int svista = -1; // the operation whose result is replaced by `scritto`
    Frazione scritto;
    int fatte = 0; // operations worked so far
};

// Appends the run (numbers and signs, no brackets) to `out` with the pairs `fase` takes
// combined, left to right. After a slip the rest of its chain waits for the next line, so
// that the line shows the value written.
EsitoPasso riduci(std::span<const Pezzo> corsa, Fase fase, Lavoro& lavoro, Riga& out) {
    out.push_back(corsa[0]);
    EsitoPasso esito = EsitoPasso::Nessuno;
    const bool testaMoltiplicativa = corsa.size() > 1 && moltiplicativo(corsa[1].carattere);
    bool inTesta = true;
    bool fermo = false;
    for (std::size_t i = 1; i + 1 < corsa.size(); i += 2) {
        const Pezzo& s = corsa[i];
        const Pezzo& numero = corsa[i + 1];
        const bool presa = fase == Fase::Testa
                               ? inTesta && moltiplicativo(s.carattere) == testaMoltiplicativa
                               : prende(fase, s.carattere);
        if (!presa) {
            inTesta = false;
            fermo = false;
        }
        if (!presa || fermo) {
            out.push_back(s);
            out.push_back(numero);
            continue;
        }
        Pezzo& sinistra = out.back();
        std::optional<Frazione> valore = applica(s.carattere, sinistra.valore, numero.valore);
        if (!valore)
            return EsitoPasso::Fallito;
        const int indice = lavoro.fatte++;
        if (indice == lavoro.svista) {
            valore = lavoro.scritto;
            fermo = true;
        }
        if (lavoro.operazioni)
            lavoro.operazioni->push_back({sinistra.origine, numero.origine, sinistra.valore,
                                          numero.valore, *valore, s.carattere});
        sinistra.valore = *valore;
        sinistra.origine = indice;
        esito = EsitoPasso::Fatto;
    }
    return esito;
}

// One step of a bracket-free run, appended to `out`: the first phase that finds a pair.
EsitoPasso passoCorsa(std::span<const Pezzo> corsa, const Lettura& lettura, Lavoro& lavoro,
                      Riga& out) {
    const std::size_t prima = out.size();
    for (std::size_t f = 0; f < lettura.quante; ++f) {
        const EsitoPasso esito = riduci(corsa, lettura.fasi[f], lavoro, out);
        if (esito != EsitoPasso::Nessuno)
            return esito;
        out.resize(prima);
    }
    out.insert(out.end(), corsa.begin(), corsa.end());
    return EsitoPasso::Nessuno;
}

bool dentro(const Pezzo& pezzo) {
    return pezzo.tipo == Tipo::Numero || pezzo.tipo == Tipo::Segno;
}

// The next line: every innermost group takes one step and loses its brackets when it comes
// down to one number; with no group left, the whole line takes one step.
EsitoPasso passo(const Riga& riga, Riga& nuova, const Lettura& lettura, Lavoro& lavoro) {
    nuova.clear();
    bool gruppi = false;
    for (std::size_t i = 0; i < riga.size();) {
        if (riga[i].tipo != Tipo::Apre) {
            nuova.push_back(riga[i++]);
            continue;
        }
        gruppi = true;
        std::size_t j = i + 1;
        while (j < riga.size() && dentro(riga[j]))
            ++j;
        if (j == riga.size() || riga[j].tipo != Tipo::Chiude) {
            nuova.push_back(riga[i++]);
            continue;
        }
        const std::size_t prima = nuova.size();
        nuova.push_back(riga[i]);
        const std::span<const Pezzo> corsa(riga.data() + i + 1, j - i - 1);
        const EsitoPasso esito = passoCorsa(corsa, lettura, lavoro, nuova);
        if (esito == EsitoPasso::Fallito)
            return esito;
        if (nuova.size() == prima + 2) {
            nuova[prima] = nuova[prima + 1];
            nuova.pop_back();
        } else if (esito == EsitoPasso::Nessuno) {
            return EsitoPasso::Fallito; // a group no phase can work: no reading leaves one
        } else {
            nuova.push_back(riga[j]);
        }
        i = j + 1;
    }
    if (gruppi)
        return EsitoPasso::Fatto;
    nuova.clear();
    return passoCorsa(riga, lettura, lavoro, nuova);
}

// The value of `riga` worked out by `lettura`; none when the working overflows or divides
// by zero. The lines after the first are appended to `lavoro.righe` when it is given.
std::optional<Frazione> lavora(Riga riga, const Lettura& lettura, Lavoro& lavoro) {
    if (lettura.senzaParentesi) {
        std::erase_if(riga, [](const Pezzo& p) { return !dentro(p); });
        if (lavoro.righe)
            lavoro.righe->push_back(scrivi(riga));
    }
    Riga nuova;
    while (riga.size() != 1) {
        if (passo(riga, nuova, lettura, lavoro) != EsitoPasso::Fatto)
            return std::nullopt;
        std::swap(riga, nuova);
        if (lavoro.righe) {
            std::string testo = scrivi(riga);
            if (testo != lavoro.righe->back())
                lavoro.righe->push_back(std::move(testo));
        }
    }
    return riga.front().valore;
}

// The lines of a working by `lettura`, the exercise as shown first.
std::vector<std::string> percorso(std::string_view esercizio, const Riga& riga,
                                  const Lettura& lettura, Lavoro lavoro) {
    std::vector<std::string> righe{std::string(esercizio)};
    lavoro.righe = &righe;
    lavora(riga, lettura, lavoro);
    return righe;
}

// ---------------------------------------------------------------- the other two kinds

// True when `giusto` with two adjacent, different digits swapped is `risposta`; a swap that
// puts a zero first gives no number as a child writes it.
bool cifreScambiate(Frazione giusto, std::int64_t risposta) {
    if (!giusto.intera())
        return false;
    std::string cifre = testo::numero(giusto.num < 0 ? -giusto.num : giusto.num);
    for (std::size_t i = 0; i + 1 < cifre.size(); ++i) {
        if (cifre[i] == cifre[i + 1] || (i == 0 && cifre[1] == '0'))
            continue;
        std::swap(cifre[i], cifre[i + 1]);
        const std::optional<std::int64_t> valore = leggiIntero(cifre);
        std::swap(cifre[i], cifre[i + 1]);
        if (valore && (giusto.num < 0 ? -*valore : *valore) == risposta)
            return true;
    }
    return false;
}

struct Svista {
    Frazione distanza; // |scritto - the right result|
    std::size_t operazione = 0;
    std::int64_t scritto = 0;
};

// The operand of `op` that changes (the left one when `sinistra`) as it must be for `op` to
// give `t`; none when no value does, as in a product by zero.
std::optional<Frazione> disfa(const Operazione& op, bool sinistra, Frazione t) {
    switch (op.segno) {
    case '+':
        return applica('-', t, sinistra ? op.b : op.a);
    case '-':
        return sinistra ? applica('+', t, op.b) : applica('-', op.a, t);
    case 'x':
    case '*':
        return applica(':', t, sinistra ? op.b : op.a);
    default:
        return sinistra ? applica('x', t, op.b) : applica(':', op.a, t);
    }
}

// The slips of the right working that may end in `risposta`: for each operation the one
// value that could, the later operations on its way to the answer undone one by one, when it
// is a whole number >= 0 at most 10 from the right result. The smallest change first, then
// the earliest operation. An operation has no second value that leads to the answer (each
// later operation turns one value into one value), so no two slips need the smaller value to
// tell them apart.
std::vector<Svista> sviste(const std::vector<Operazione>& operazioni, Frazione risposta) {
    std::vector<std::size_t> padre(operazioni.size(), operazioni.size());
    for (std::size_t j = 0; j < operazioni.size(); ++j) {
        for (const int figlio : {operazioni[j].sinistra, operazioni[j].destra})
            if (figlio >= 0)
                padre[static_cast<std::size_t>(figlio)] = j;
    }
    std::vector<Svista> lista;
    std::vector<std::size_t> via;
    for (std::size_t k = 0; k < operazioni.size(); ++k) {
        via.clear();
        for (std::size_t j = k; j < operazioni.size(); j = padre[j])
            via.push_back(j);
        if (via.back() + 1 != operazioni.size())
            continue; // never: every result is used on the way to the last one
        std::optional<Frazione> t = risposta;
        for (std::size_t i = via.size() - 1; i > 0 && t; --i) {
            const Operazione& op = operazioni[via[i]];
            t = disfa(op, op.sinistra == static_cast<int>(via[i - 1]), *t);
        }
        if (!t || !t->intera() || t->num < 0)
            continue;
        const Frazione r = operazioni[k].risultato;
        std::optional<Frazione> d = somma(*t, {-r.num, r.den});
        if (!d || d->num == 0)
            continue;
        d->num = d->num < 0 ? -d->num : d->num;
        if (!minore({10, 1}, *d))
            lista.push_back({*d, k, t->num});
    }
    std::stable_sort(lista.begin(), lista.end(), [](const Svista& x, const Svista& y) {
        return minore(x.distanza, y.distanza);
    });
    return lista;
}

// True when the right working with operation `k` giving `scritto` ends in `risposta`, every
// result that follows from it whole and not negative. `valori` and `cambiati` are scratch,
// one per operation.
bool portaA(const std::vector<Operazione>& operazioni, std::size_t k, std::int64_t scritto,
            std::int64_t risposta, std::vector<Frazione>& valori, std::vector<char>& cambiati) {
    std::fill(cambiati.begin(), cambiati.end(), 0);
    valori[k] = {scritto, 1};
    cambiati[k] = 1;
    for (std::size_t j = k + 1; j < operazioni.size(); ++j) {
        const Operazione& op = operazioni[j];
        const bool s = op.sinistra >= 0 && cambiati[static_cast<std::size_t>(op.sinistra)];
        const bool d = op.destra >= 0 && cambiati[static_cast<std::size_t>(op.destra)];
        if (!s && !d)
            continue;
        const std::optional<Frazione> v =
            applica(op.segno, s ? valori[static_cast<std::size_t>(op.sinistra)] : op.a,
                    d ? valori[static_cast<std::size_t>(op.destra)] : op.b);
        if (!v || !v->intera() || v->num < 0)
            return false;
        valori[j] = *v;
        cambiati[j] = 1;
    }
    return cambiati.back() && valori.back() == Frazione{risposta, 1};
}

// Past this many signs an exercise is no drill of the game: only the right value is told,
// and the searches, which grow with the square of the length, are not made.
constexpr std::size_t kMaxSegni = 256;

std::size_t quantiSegni(const Riga& riga) {
    return static_cast<std::size_t>(std::count_if(
        riga.begin(), riga.end(), [](const Pezzo& p) { return p.tipo == Tipo::Segno; }));
}

// The way `sbaglio` works an exercise; none for a kind that is no way of working.
const Lettura* letturaDi(Sbaglio sbaglio) {
    if (sbaglio == Sbaglio::Nessuno)
        return &kGiusta;
    for (const auto& [regola, lettura] : kLetture)
        if (regola == sbaglio)
            return &lettura;
    return nullptr;
}

// The exact value of a shown exercise worked out the way `sbaglio` goes.
std::optional<Frazione> valoreLetto(Sbaglio sbaglio, std::string_view esercizio) {
    const Lettura* lettura = letturaDi(sbaglio);
    if (!lettura)
        return std::nullopt;
    const std::optional<Riga> riga = analizza(esercizio);
    if (!riga || quantiSegni(*riga) > kMaxSegni)
        return std::nullopt;
    Lavoro lavoro;
    return lavora(*riga, *lettura, lavoro);
}

constexpr std::array<std::string_view, 9> kChiavi{"nessuno",
                                                  "sinistra-a-destra",
                                                  "piu-prima-del-per",
                                                  "per-prima-del-diviso",
                                                  "piu-prima-del-meno",
                                                  "senza-parentesi",
                                                  "cifre-scambiate",
                                                  "svista",
                                                  "ignoto"};

// A teacher's words for each kind, in the order of Sbaglio.
constexpr std::array<std::string_view, 9> kNomi{"Nessuno sbaglio",
                                                "Da sinistra a destra",
                                                "Addizioni prima delle moltiplicazioni",
                                                "Moltiplicazioni prima delle divisioni",
                                                "Addizioni prima delle sottrazioni",
                                                "Parentesi ignorate",
                                                "Cifre scambiate",
                                                "Svista in un calcolo",
                                                "Non riconosciuto"};

} // namespace

Diagnosi diagnosi(std::string_view esercizio, std::string_view risposta) {
    Diagnosi esito;
    const std::optional<std::int64_t> numero = leggiIntero(risposta);
    if (!numero)
        return esito;
    const std::string valore = risolvi(formaCalcolabile(esercizio));
    if (!isNumber(valore))
        return esito;
    const std::optional<Riga> riga = analizza(esercizio);
    if (!riga || quantiSegni(*riga) > kMaxSegni) {
        // A text the engine reads but no drill writes: right or not, nothing more.
        if (readNumber(valore) == static_cast<double>(*numero))
            esito.sbaglio = Sbaglio::Nessuno;
        return esito;
    }

    std::vector<Operazione> operazioni;
    Lavoro giusto;
    giusto.operazioni = &operazioni;
    const std::optional<Frazione> destra = lavora(*riga, kGiusta, giusto);
    if (!destra)
        return esito;
    const Frazione obiettivo{*numero, 1};
    if (*destra == obiettivo) {
        esito.sbaglio = Sbaglio::Nessuno;
        return esito;
    }

    for (const auto& [sbaglio, lettura] : kLetture) {
        Lavoro lavoro;
        if (lavora(*riga, lettura, lavoro) == obiettivo) {
            esito.sbaglio = sbaglio;
            esito.percorso = percorso(esercizio, *riga, lettura, {});
            return esito;
        }
    }

    if (cifreScambiate(*destra, *numero)) {
        esito.sbaglio = Sbaglio::CifreScambiate;
        return esito;
    }

    std::vector<Frazione> valori(operazioni.size());
    std::vector<char> cambiati(operazioni.size());
    for (const Svista& c : sviste(operazioni, obiettivo)) {
        const std::size_t k = c.operazione;
        if (!portaA(operazioni, k, c.scritto, *numero, valori, cambiati))
            continue;
        const Operazione& op = operazioni[k];
        esito.sbaglio = Sbaglio::Svista;
        esito.operazione = nomeOperazione(op.a, op.segno, op.b);
        esito.giusto = comeMotore(op.risultato);
        esito.scritto = testo::numero(c.scritto);
        Lavoro lavoro;
        lavoro.svista = static_cast<int>(k);
        lavoro.scritto = {c.scritto, 1};
        esito.percorso = percorso(esercizio, *riga, kGiusta, lavoro);
        return esito;
    }
    return esito;
}

std::string_view chiave(Sbaglio sbaglio) {
    const auto i = static_cast<std::size_t>(sbaglio);
    return i < kChiavi.size() ? kChiavi[i] : kChiavi.back();
}

std::optional<Sbaglio> sbaglioDaChiave(std::string_view testo) {
    const auto trovata = std::find(kChiavi.begin(), kChiavi.end(), testo);
    if (trovata == kChiavi.end())
        return std::nullopt;
    return static_cast<Sbaglio>(trovata - kChiavi.begin());
}

std::string_view nome(Sbaglio sbaglio) {
    const auto i = static_cast<std::size_t>(sbaglio);
    return i < kNomi.size() ? kNomi[i] : kNomi.back();
}

bool regolaDiOrdine(Sbaglio sbaglio) {
    return sbaglio != Sbaglio::Nessuno && letturaDi(sbaglio) != nullptr;
}

std::optional<double> valoreSecondo(Sbaglio sbaglio, std::string_view esercizio) {
    const std::optional<Frazione> valore = valoreLetto(sbaglio, esercizio);
    if (!valore)
        return std::nullopt;
    return static_cast<double>(valore->num) / static_cast<double>(valore->den);
}

bool distingue(Sbaglio sbaglio, std::string_view esercizio) {
    if (!regolaDiOrdine(sbaglio))
        return false;
    // Fractions, not doubles: two readings a hair apart must not count as one.
    const std::optional<Frazione> giusto = valoreLetto(Sbaglio::Nessuno, esercizio);
    const std::optional<Frazione> sbagliato = valoreLetto(sbaglio, esercizio);
    return giusto && sbagliato && *giusto != *sbagliato;
}

std::optional<std::vector<Calcolo>> calcoliGiusti(std::string_view esercizio) {
    const std::optional<Riga> riga = analizza(esercizio);
    if (!riga || quantiSegni(*riga) > kMaxSegni)
        return std::nullopt;
    std::vector<Operazione> operazioni;
    Lavoro lavoro;
    lavoro.operazioni = &operazioni;
    if (!lavora(*riga, kGiusta, lavoro))
        return std::nullopt;
    std::vector<Calcolo> lista;
    lista.reserve(operazioni.size());
    for (const Operazione& op : operazioni)
        lista.push_back({nomeOperazione(op.a, op.segno, op.b), comeMotore(op.risultato),
                         op.risultato.intera() && op.risultato.num >= 0});
    return lista;
}

} // namespace engine
