// The stars of the path: when a step is earned, when its star comes back to be kept, and
// when an operation the child slipped on is learnt. Plain values and pure rules, so that a
// store keeps them as columns and the caller gives the day.
#pragma once

#include "percorso/tappe.h"

#include <array>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace percorso {

// A day: the days since 1970-01-01, as std::chrono::sys_days counts them.
using Giorno = int;

// The number of the calendar day `giorno`.
constexpr Giorno giornoDi(std::chrono::sys_days giorno) {
    return static_cast<Giorno>(giorno.time_since_epoch().count());
}

// ---------------------------------------------------------------- earning

// How an answer in the path went. An answer helped by "Primo passo" (the first line of the
// working shown) is neither right nor wrong.
enum class Esito { Giusta, Sbagliata, Aiutata };

// A step is earned with kGiustePerLaStella right among the last kFinestra right or wrong
// answers in it.
inline constexpr int kFinestra = 10;
inline constexpr int kGiustePerLaStella = 8;

// Where a child stands in a step.
struct Avanzamento {
    int giuste = 0;          // right answers in the window
    int contate = 0;         // answers in the window, at most kFinestra
    bool guadagnata = false; // giuste >= kGiustePerLaStella
};

// The window after `esiti`, oldest first: the last kFinestra answers right or wrong, the
// helped ones left out. A wrong answer only pushes the oldest out, so the count drops by at
// most one and never starts again from nought.
Avanzamento avanzamento(std::span<const Esito> esiti);

// The right answers of the window out of kFinestra, for the window: "6 su 10".
std::string testoAvanzamento(const Avanzamento& avanzamento);

// ---------------------------------------------------------------- keeping

// An earned star comes back twice, kPrimoRipasso and kSecondoRipasso days after it was
// earned: kEserciziDelRipasso exercises of its step, kGiustiPerTenere of them right to keep
// it bright.
inline constexpr int kPrimoRipasso = 14;
inline constexpr int kSecondoRipasso = 42;
inline constexpr int kEserciziDelRipasso = 3;
inline constexpr int kGiustiPerTenere = 2;

// How a dimmed star is called where a child reads it.
inline constexpr std::string_view kDaRipassare = "da ripassare";

// The window of a step as a store keeps it: one character an answer, oldest first.
inline constexpr char kGiustaInFinestra = 'G';
inline constexpr char kSbagliataInFinestra = 'S';

// The star of one step for one child, as plain columns.
struct StatoStella {
    std::optional<Giorno> guadagnata;    // the day it was last earned; none: never
    int ripassiSuperati = 0;             // reviews passed since then: 0, 1 or 2
    std::optional<Giorno> ultimoRipasso; // the day of the last review passed
    bool spenta = false;                 // dimmed, "da ripassare", until earned again
    std::string finestra; // the step's window: kGiustaInFinestra and kSbagliataInFinestra,
                          // oldest first, at most kFinestra; emptied when the star dims

    bool operator==(const StatoStella&) const = default;
};

// True when the star is earned and not dimmed.
bool accesa(const StatoStella& stato);

// Where the child stands in the step, from the star's window.
Avanzamento avanzamento(const StatoStella& stato);

// How a step stands for a child, in words: "stella guadagnata", "da ripassare", "6 su 10
// giuste", or "da cominciare" for a step never played.
std::string statoInParole(const StatoStella& stato);

// The seven stars in brief, a character a step: kStellaInBreve bright, kSpentaInBreve
// dimmed, kNessunaInBreve not earned; as a class server keeps them.
inline constexpr char kStellaInBreve = '*';
inline constexpr char kSpentaInBreve = 'r';
inline constexpr char kNessunaInBreve = '-';
std::string inBreve(const std::array<StatoStella, kNumeroTappe>& stelle);

// The stars in brief as a child and a teacher read them: "3 stelle, 1 da ripassare"; "nessuna
// stella" when none; "" for a text that is no brief form.
std::string breveInParole(std::string_view breve);

// The state after one answer in the step: a right or wrong one enters the window, a helped
// one changes nothing; a star not bright is earned on `oggi` (dopoGuadagno) when the window
// reaches kGiustePerLaStella. A bright star stays as it is.
StatoStella dopoRisposta(StatoStella stato, Esito esito, Giorno oggi);

// The star earned on `oggi`: bright, no review passed, the schedule of reviews from `oggi`.
StatoStella dopoGuadagno(StatoStella stato, Giorno oggi);

// Which review of a star is due.
enum class Ripasso { Nessuno, Primo, Secondo };

// The review due on `oggi`: the first from kPrimoRipasso days after the star was earned, the
// second from kSecondoRipasso days after, and never on the day the first was passed; none
// for a star not bright, or with both reviews passed.
Ripasso dovuti(const StatoStella& stato, Giorno oggi);

// The state after the review due on `oggi` got `giustiSuTre` of its kEserciziDelRipasso
// right: kGiustiPerTenere keep the star bright, fewer dim it and empty its window. A review
// that is not due changes nothing.
StatoStella dopoRipasso(StatoStella stato, int giustiSuTre, Giorno oggi);

// The step to play next: the first whose star is not bright (never earned, or dimmed); none
// when every star is bright.
std::optional<int> suggerita(const std::array<StatoStella, kNumeroTappe>& stati);

// ---------------------------------------------------------------- slipped operations

// An operation comes back until it is answered right on kGiorniDelFatto different days.
inline constexpr int kGiorniDelFatto = 3;

// An operation the diagnosis named as a slip, and the days it was answered right since.
struct FattoSbagliato {
    std::string operazione;     // as engine::Diagnosi writes it: "7x8"
    std::vector<Giorno> giorni; // different days, in order

    bool operator==(const FattoSbagliato&) const = default;
};

// True when the operation was answered right on kGiorniDelFatto different days.
bool ripassato(const FattoSbagliato& fatto);

// The operation after an exercise that holds it was answered on `oggi`: a right answer adds
// the day once; a wrong or helped one takes no day away.
FattoSbagliato dopoRisposta(FattoSbagliato fatto, bool giusta, Giorno oggi);

// The operations after the diagnosis named a slip of `operazione`: a new one joins them
// with no day, one already learnt starts again with no day, one still open stays as it is.
std::vector<FattoSbagliato> dopoSvista(std::vector<FattoSbagliato> fatti,
                                       std::string_view operazione);

} // namespace percorso
