// The working a child writes on la lavagna before answering, a line at a time: each line is
// checked at once against the last right line (the exercise at first), la lavagna says what to
// do about a line that is not right, and a line of one number is the child's answer.
#pragma once

#include "engine/diagnosi.h"
#include "engine/riga.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sessione {

// What la lavagna says of a line that is not right: a wrong step while the clock runs (no
// help then), a line that does not follow from the one before, a line it cannot read.
inline constexpr std::string_view kRigaNonGiusta = "Questa riga non \u00E8 giusta";
inline constexpr std::string_view kRigaNonSegue =
    "Riscrivi la riga di prima cambiando solo i calcoli che fai";
inline constexpr std::string_view kRigaIlleggibile = "Non riesco a leggere questa riga";

// One line as the child typed it, once checked.
struct RigaScritta {
    std::string testo; // as typed
    std::string prima; // the line it was checked against
    engine::EsitoRiga esito = engine::EsitoRiga::Illeggibile;
    // Of a wrong line, when its value tells the way the child went.
    std::optional<engine::Diagnosi> perche;
    std::string messaggio; // what la lavagna says of it; "" for a right line
    // A line of one number that the answer box can hold: the answer, as the box would get it.
    std::optional<std::string> risposta;

    // Written on the board under the others: a right line, or a wrong one, marked.
    bool scritta() const;
};

class Lavoro {
  public:
    // The working of the shown exercise `esercizio`, no line written yet. `spiegato`: a wrong
    // line gets the sentence of what went wrong (a game without a clock); otherwise only
    // kRigaNonGiusta.
    explicit Lavoro(std::string esercizio = {}, bool spiegato = false);

    // Checks `riga` against the last right line and, when it is right or wrong rather than
    // unreadable or unconnected, writes it under the others.
    RigaScritta scrivi(std::string_view riga);

    const std::string& esercizio() const { return esercizio_; }
    // The lines on the board, right and wrong, in the order written.
    const std::vector<RigaScritta>& righe() const { return righe_; }
    // Their texts, as the history keeps them.
    std::vector<std::string> testi() const;
    // The first wrong line among righe(), if any.
    const RigaScritta* primaSbagliata() const;
    // What the next line is checked against: the last right line, or the exercise.
    const std::string& ultimaGiusta() const { return ultimaGiusta_; }

  private:
    std::string esercizio_;
    bool spiegato_ = false;
    std::string ultimaGiusta_;
    std::vector<RigaScritta> righe_;
};

} // namespace sessione
