// One session of the path: which exercise comes next and what each answer does. First the
// wrong exercises of the child's last timed game, as they were; then the exercises of the
// step played, with the reviews of the stars that are due and the operations the child
// slipped on mixed in.
#pragma once

#include "generator/generator.h"
#include "percorso/stelle.h"
#include "percorso/tappe.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace percorso {

// What an exercise of the session is for.
enum class Scopo {
    Ripasso,      // a wrong exercise of the last timed game, again
    Tappa,        // an exercise of the step played
    RipassoTappa, // one of the exercises that keep the star of an earned step
    Fatto,        // an exercise of the step played that holds an operation slipped on
};

// The next exercise and what it is for.
struct Proposta {
    std::string testo; // in the shown form
    Scopo scopo = Scopo::Tappa;
    int tappa = 0;     // the step played, or the step reviewed; 0 for Ripasso
    std::string fatto; // Fatto: the operation it holds, as the diagnosis wrote it
};

// What one answer changed, for the window to say.
struct Dopo {
    int tappaGuadagnata = 0;   // the step played, when its star was just earned; 0 none
    int tappaRipassata = 0;    // a review was just decided: its step; 0 none
    bool stellaTenuta = false; // ... and its star stays bright (false: it dimmed)
    std::string fattoImparato; // an operation just answered right on its last day
};

// Among the exercises of the step, counted from 1 after the timed game's: the second of
// every kCiclo is a review while one is due, the last of every kCiclo an operation slipped
// on (else a review), the others the step's own.
inline constexpr int kCiclo = 4;

class Piano {
  public:
    // The session of step `tappa` (1 to kNumeroTappe; another number plays step 1) on day
    // `oggi`, with the child's seven stars, the texts of the wrong exercises of the last
    // timed game, and the operations slipped on that are still open. The reviews due are
    // those that dovuti gives on `oggi`.
    Piano(int tappa, std::array<StatoStella, kNumeroTappe> stelle, std::vector<std::string> ripasso,
          std::vector<FattoSbagliato> fatti, Giorno oggi);

    // The next exercise, drawn from `random` where it is drawn; an answer is for the last
    // one given.
    Proposta prossimo(generator::RandomSource& random);

    // Records the answer to the last exercise given: an exercise of the step enters its
    // window (and may earn its star), a review counts towards its three and is decided at the
    // third, an operation slipped on gains the day when right. Nothing without an exercise
    // given, or a second time for the same one.
    Dopo registra(Esito esito);

    // The step played.
    int tappa() const { return tappa_; }
    // The seven stars as they stand now, for the store.
    const std::array<StatoStella, kNumeroTappe>& stelle() const { return stelle_; }
    // The operations slipped on as they stand now, those just learnt too, for the store.
    const std::vector<FattoSbagliato>& fatti() const { return fatti_; }
    // Where the child stands in the step played.
    Avanzamento avanzamento() const;
    // The steps whose review is not decided yet, in order.
    std::vector<int> ripassiInSospeso() const;

  private:
    struct RipassoDovuto {
        int tappa = 0;
        int risposte = 0;
        int giuste = 0;
    };

    RipassoDovuto* ripassoInSospeso();
    // The open operation to hold next that fits the step, was not answered right today and
    // has not failed to find a place in an exercise this session.
    FattoSbagliato* fattoDaProporre();
    StatoStella& stella(int k) { return stelle_[static_cast<std::size_t>(k - 1)]; }

    int tappa_;
    std::array<StatoStella, kNumeroTappe> stelle_;
    std::vector<std::string> ripasso_;
    std::vector<FattoSbagliato> fatti_;
    Giorno oggi_;
    std::vector<RipassoDovuto> dovuti_;
    std::size_t ripassoDato_ = 0; // the timed game's exercises given so far
    int dati_ = 0;                // the step's exercises given so far, reviews included
    std::size_t prossimoFatto_ = 0;
    std::vector<std::string> senzaPosto_;
    std::optional<Proposta> inAttesa_;
};

// The words a child reads when a star is earned: "Evviva! Hai guadagnato la stella della
// tappa 3!"
std::string fraseStellaGuadagnata(int tappa);
// The words when a review keeps a star bright.
std::string fraseStellaTenuta(int tappa);
// The words when a review dims a star.
std::string fraseStellaSpenta(int tappa);
// The words when an operation slipped on is learnt: "Evviva! Ormai 7x8 lo sai!"
std::string fraseFattoImparato(std::string_view operazione);
// Every sentence an answer calls for, in the order above.
std::vector<std::string> frasi(const Dopo& dopo);
// A line above the exercise that says what it is for: "Tappa 3", "Ripasso della tappa 2",
// ...
std::string didascalia(const Proposta& proposta);

} // namespace percorso
