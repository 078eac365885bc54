// The check of a line of working.
//
// Both lines are read into pieces of the shown form. The new line follows the one before when
// the one before's pieces cut into consecutive runs, each kept as it is or, being a whole
// expression by itself, replaced by one number. A dynamic programme over (piece of the line
// before, piece of the new line) decides it; a state carries two marks: reached by some
// cutting, and reached by a cutting whose every replaced run is worth its number exactly. The
// runs that are whole expressions, and their values, are found by one scan from each start a
// cutting reaches, so that a transition costs a look-up.
//
// Each piece of the new line stands for at least one piece of the line before, so a state
// (i, j) lies at most n - m pieces ahead of the diagonal: the work is bounded by that slack,
// which is small between two lines of a working and large only when many steps are taken at
// once on a short line.
//
// Choices where the rule leaves room:
// - A replaced run is at least an operation or a pair of brackets: a single number is never
//   replaced, so a number copied wrong ("7+3" to "8+3") does not follow, rather than being a
//   wrong step.
// - No sign stands before a number: "-2" is no line. The board writes whole numbers; a step
//   that goes below zero is a step no drill asks for.
// - A division by zero or a value past 64-bit fractions gives no value. A run without a value is
//   worth no number, so a line that replaces it is never right; a line without a value that
//   follows is wrong, with nothing to explain it; and nothing is right after a line before
//   without a value, since no value equals it.
// - A line before that is itself no expression has nothing that follows it: a readable line
//   after it does not follow.
// - The same line again, read the same way ("3x4" after "3*4"), does not follow: it is no step.
// - A wrong line whose value happens to be right ("2+3+4+5" to "6+8") is still wrong; its
//   explanation is the diagnosis of a right answer, Nessuno.
#include "engine/riga.h"

#include "engine/forma.h"
#include "engine/frazione.h"
#include "testo/numeri.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

std::string rigaLetta(std::string_view riga) {
    std::string letta;
    letta.reserve(riga.size());
    for (const char c : riga) {
        if (c == ' ')
            continue;
        letta += c == '*' || c == 'X' ? 'x' : c == '/' ? ':' : c;
    }
    if (!letta.empty() && letta.front() == '=')
        letta.erase(0, 1);
    return letta;
}
namespace {

using Tipo = PezzoMostrato::Tipo;
using Valore = std::optional<Frazione>;

struct Pezzo {
    Tipo tipo = Tipo::Altro;
    std::string_view testo; // in the line as read
    Valore valore;          // a number's own; none for one past 64 bits
};

char chiusaDi(char aperta) {
    return aperta == '(' ? ')' : aperta == '[' ? ']' : '}';
}

bool soloCifre(std::string_view testo) {
    for (const char c : testo)
        if (!cifra(c))
            return false;
    return true;
}

Valore valoreNumero(std::string_view cifre) {
    std::int64_t n = 0;
    const char* fine = cifre.data() + cifre.size();
    const auto [letto, ec] = std::from_chars(cifre.data(), fine, n);
    if (ec != std::errc() || letto != fine)
        return std::nullopt;
    return Frazione{n, 1};
}

// The pieces of a line as read, viewing into it; none when it is no expression: an operand
// (a number or a bracketed expression), then a sign and an operand as many times as written.
std::optional<std::vector<Pezzo>> leggiPezzi(std::string_view letta) {
    std::vector<Pezzo> pezzi;
    std::vector<char> attese; // the closing bracket each open one waits for
    bool operando = true;     // an operand is wanted next
    for (const PezzoMostrato& p : pezziMostrati(letta)) {
        const char c = p.testo.front();
        if (operando && p.tipo == Tipo::Numero && soloCifre(p.testo)) {
            pezzi.push_back({Tipo::Numero, p.testo, valoreNumero(p.testo)});
            operando = false;
        } else if (operando && p.tipo == Tipo::Apre) {
            attese.push_back(chiusaDi(c));
            pezzi.push_back({Tipo::Apre, p.testo, {}});
        } else if (!operando && p.tipo == Tipo::Segno) {
            pezzi.push_back({Tipo::Segno, p.testo, {}});
            operando = true;
        } else if (!operando && p.tipo == Tipo::Chiude && !attese.empty() && attese.back() == c) {
            attese.pop_back();
            pezzi.push_back({Tipo::Chiude, p.testo, {}});
        } else {
            return std::nullopt;
        }
        if (pezzi.size() > kMaxPezziRiga)
            return std::nullopt;
    }
    if (operando || !attese.empty()) // the empty line too
        return std::nullopt;
    return pezzi;
}

// An expression worked out as its pieces come, each level's products and quotients before its
// sums, so that every prefix that closes an expression has its value at once.
class Calcolo {
  public:
    // Starts a new expression.
    void inizia() {
        livelli_.assign(1, Livello{});
        chiusa_ = false;
    }

    // Takes the next piece, which must fit the grammar; false for a bracket that closes one
    // opened before the start, where no expression from the start can go on.
    bool prendi(const Pezzo& p) {
        switch (p.tipo) {
        case Tipo::Numero:
            fattore(p.valore);
            chiusa_ = true;
            return true;
        case Tipo::Apre:
            livelli_.emplace_back();
            chiusa_ = false;
            return true;
        case Tipo::Chiude: {
            if (livelli_.size() == 1)
                return false;
            const Valore v = valore();
            livelli_.pop_back();
            fattore(v);
            chiusa_ = true;
            return true;
        }
        default: {
            Livello& l = livelli_.back();
            const char c = p.testo.front();
            if (moltiplicativo(c)) {
                l.per = c;
            } else {
                l.somma = conto(l.piu, l.somma, l.termine);
                l.piu = c;
            }
            chiusa_ = false;
            return true;
        }
        }
    }

    // True when the pieces taken so far are a whole expression.
    bool intera() const { return chiusa_ && livelli_.size() == 1; }

    // The value of the innermost open level as taken so far; the whole value when intera().
    Valore valore() const {
        const Livello& l = livelli_.back();
        return conto(l.piu, l.somma, l.termine);
    }

  private:
    struct Livello {
        Valore somma = Frazione{}; // the terms before the current one
        Valore termine;            // the current term, its products and quotients so far
        char piu = '+';            // the sign before the current term
        char per = 0;              // the sign waiting for the next factor, if any
    };

    static Valore conto(char segno, Valore a, Valore b) {
        if (!a || !b)
            return std::nullopt;
        return applica(segno, *a, *b);
    }

    void fattore(Valore v) {
        Livello& l = livelli_.back();
        l.termine = l.per != 0 ? conto(l.per, l.termine, v) : v;
        l.per = 0;
    }

    std::vector<Livello> livelli_{1};
    bool chiusa_ = false;
};

Valore valoreDi(const std::vector<Pezzo>& pezzi) {
    Calcolo calcolo;
    for (const Pezzo& p : pezzi)
        calcolo.prendi(p);
    return calcolo.valore();
}

// A run of the line before that is a whole expression: where it ends, and what it is worth.
struct Corsa {
    std::size_t fine = 0;
    Valore valore;
};

// The runs of a line that are whole expressions of at least two pieces and at most `lunghe`,
// found for a start the first time it is asked for: a cutting reaches few of the starts when
// many steps are taken at once.
class Corse {
  public:
    // The runs of `pezzi` (which must outlive this), none of more than `lunghe` pieces.
    Corse(const std::vector<Pezzo>& pezzi, std::size_t lunghe)
        : pezzi_(pezzi), lunghe_(lunghe), dove_(pezzi.size(), kDaTrovare) {}

    // The runs from `inizio`, shortest first.
    std::span<const Corsa> da(std::size_t inizio) {
        if (dove_[inizio].primo == kDaTrovare.primo)
            trova(inizio);
        return std::span<const Corsa>(corse_).subspan(dove_[inizio].primo, dove_[inizio].quante);
    }

  private:
    struct Dove {
        std::size_t primo = 0;
        std::size_t quante = 0;
    };
    static constexpr Dove kDaTrovare{static_cast<std::size_t>(-1), 0};

    void trova(std::size_t inizio) {
        dove_[inizio] = {corse_.size(), 0};
        const Tipo t = pezzi_[inizio].tipo;
        if (t != Tipo::Numero && t != Tipo::Apre)
            return;
        calcolo_.inizia();
        const std::size_t ultimo = std::min(pezzi_.size(), inizio + lunghe_);
        for (std::size_t k = inizio; k < ultimo; ++k) {
            if (!calcolo_.prendi(pezzi_[k]))
                break;
            if (k > inizio && calcolo_.intera())
                corse_.push_back({k + 1, calcolo_.valore()});
        }
        dove_[inizio].quante = corse_.size() - dove_[inizio].primo;
    }

    const std::vector<Pezzo>& pezzi_;
    std::size_t lunghe_;
    std::vector<Dove> dove_;
    std::vector<Corsa> corse_;
    Calcolo calcolo_;
};

bool stesso(const Pezzo& a, const Pezzo& b) {
    return a.tipo == b.tipo && a.testo == b.testo;
}

constexpr std::uint8_t kRaggiunto = 1; // by some cutting
constexpr std::uint8_t kEsatto = 2;    // by a cutting whose replaced runs are worth their numbers

// The marks of the end state: how `dopo` may come from `prima` (both readable).
std::uint8_t taglio(const std::vector<Pezzo>& prima, const std::vector<Pezzo>& dopo) {
    const std::size_t n = prima.size();
    const std::size_t m = dopo.size();
    if (m > n)
        return 0;
    // State (i, j) is kept at (j, i - j): i - j never exceeds the slack.
    const std::size_t gioco = n - m;
    Corse corse(prima, gioco + 1);
    std::vector<std::uint8_t> stati((m + 1) * (gioco + 1), 0);
    const auto stato = [&](std::size_t j, std::size_t s) -> std::uint8_t& {
        return stati[j * (gioco + 1) + s];
    };
    stato(0, 0) = kRaggiunto | kEsatto;
    for (std::size_t j = 0; j < m; ++j) {
        const Pezzo& nuovo = dopo[j];
        for (std::size_t s = 0; s <= gioco; ++s) {
            const std::uint8_t segni = stato(j, s);
            if (segni == 0)
                continue;
            const std::size_t i = j + s;
            if (stesso(prima[i], nuovo))
                stato(j + 1, s) |= segni;
            if (nuovo.tipo != Tipo::Numero)
                continue;
            for (const Corsa& corsa : corse.da(i)) {
                if (corsa.fine - (j + 1) > gioco)
                    break; // the rest of the new line would stand for too few pieces
                const bool vale = (segni & kEsatto) != 0 && corsa.valore && nuovo.valore &&
                                  *corsa.valore == *nuovo.valore;
                stato(j + 1, corsa.fine - j - 1) |= vale ? kRaggiunto | kEsatto : kRaggiunto;
            }
        }
    }
    return stato(m, gioco);
}

} // namespace

ControlloRiga controllaRiga(std::string_view prima, std::string_view riga) {
    const std::string letta = rigaLetta(riga);
    const std::optional<std::vector<Pezzo>> dopo = leggiPezzi(letta);
    if (!dopo)
        return {EsitoRiga::Illeggibile, std::nullopt};
    const std::string primaLetta = rigaLetta(prima);
    const std::optional<std::vector<Pezzo>> davanti = leggiPezzi(primaLetta);
    if (!davanti || letta == primaLetta)
        return {EsitoRiga::NonSegue, std::nullopt};
    const std::uint8_t segni = taglio(*davanti, *dopo);
    if ((segni & kRaggiunto) == 0)
        return {EsitoRiga::NonSegue, std::nullopt};
    const Valore valore = valoreDi(*dopo);
    const Valore atteso = valoreDi(*davanti);
    if ((segni & kEsatto) != 0 && valore && atteso && *valore == *atteso)
        return {EsitoRiga::Giusta, std::nullopt};
    if (!valore || !valore->intera() || valore->num < 0)
        return {EsitoRiga::Sbagliata, std::nullopt};
    return {EsitoRiga::Sbagliata, diagnosi(primaLetta, testo::numero(valore->num))};
}

std::optional<long long> valoreIntero(std::string_view riga) {
    // The pieces look into the line read: it lives as long as they do.
    const std::string letta = rigaLetta(riga);
    const std::optional<std::vector<Pezzo>> pezzi = leggiPezzi(letta);
    if (!pezzi)
        return std::nullopt;
    const Valore valore = valoreDi(*pezzi);
    if (!valore || !valore->intera() || valore->num < 0)
        return std::nullopt;
    return valore->num;
}

} // namespace engine
