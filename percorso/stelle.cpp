/*
 * Implements the star rules over plain values: each answer passes through entra into a window
 * string of kGiustaInFinestra and kSbagliataInFinestra characters, conta turns a window into an
 * Avanzamento, and dopoRisposta earns the star through dopoGuadagno once the count reaches
 * kGiustePerLaStella. dovuti reads the earning day and the reviews passed to say which review is
 * due, and dopoRipasso acts only when dovuti says one is due on the same day. Every function takes
 * its state by value or const reference and returns the new state, leaving storage to the caller.
 */
#include "percorso/stelle.h"

#include <algorithm>
#include <utility>

namespace percorso {

namespace {

// The window after one more answer: a helped one stays out, and past kFinestra the oldest
// leaves.
void entra(std::string& finestra, Esito esito) {
    // A helped answer neither adds to the count nor pushes the oldest answer out.
    if (esito == Esito::Aiutata)
        return;
    finestra += esito == Esito::Giusta ? kGiustaInFinestra : kSbagliataInFinestra;
    // With ten answers kept, an eleventh makes the size 11, so one character is erased from the
    // front and the newest ten remain.
    if (finestra.size() > static_cast<std::size_t>(kFinestra))
        finestra.erase(0, finestra.size() - static_cast<std::size_t>(kFinestra));
}

Avanzamento conta(std::string_view finestra) {
    Avanzamento a;
    a.contate = static_cast<int>(finestra.size());
    // Only right answers count towards the star, while contate counts right and wrong alike.
    a.giuste = static_cast<int>(std::count(finestra.begin(), finestra.end(), kGiustaInFinestra));
    a.guadagnata = a.giuste >= kGiustePerLaStella;
    return a;
}

} // namespace

Avanzamento avanzamento(std::span<const Esito> esiti) {
    std::string finestra;
    for (const Esito esito : esiti)
        entra(finestra, esito);
    return conta(finestra);
}

std::string testoAvanzamento(const Avanzamento& avanzamento) {
    return std::to_string(avanzamento.giuste) + " su " + std::to_string(kFinestra);
}

std::string statoInParole(const StatoStella& stato) {
    if (accesa(stato))
        return "stella guadagnata";
    // Checked after accesa: a dimmed star says "da ripassare" until dopoGuadagno clears spenta,
    // whatever its window holds.
    if (stato.spenta)
        return std::string(kDaRipassare);
    if (stato.finestra.empty())
        return "da cominciare";
    return testoAvanzamento(avanzamento(stato)) + " giuste";
}

std::string inBreve(const std::array<StatoStella, kNumeroTappe>& stelle) {
    std::string out;
    for (const StatoStella& s : stelle)
        out += accesa(s) ? kStellaInBreve : s.spenta ? kSpentaInBreve : kNessunaInBreve;
    return out;
}

std::string breveInParole(std::string_view breve) {
    // Anything but exactly one character per step, each of the three brief characters, gives the
    // empty text.
    if (breve.size() != kNumeroTappe)
        return {};
    int stelle = 0;
    int spente = 0;
    for (const char c : breve) {
        if (c == kStellaInBreve)
            ++stelle;
        else if (c == kSpentaInBreve)
            ++spente;
        else if (c != kNessunaInBreve)
            return {};
    }
    // For example, "**r----" has two stars and one dimmed, giving "2 stelle, 1 da ripassare".
    std::string out = stelle == 0   ? std::string("nessuna stella")
                      : stelle == 1 ? std::string("1 stella")
                                    : std::to_string(stelle) + " stelle";
    if (spente > 0)
        out += ", " + std::to_string(spente) + " da ripassare";
    return out;
}

bool accesa(const StatoStella& stato) {
    return stato.guadagnata && !stato.spenta;
}

Avanzamento avanzamento(const StatoStella& stato) {
    // A window written by hand or by an older program may be longer: its last answers count.
    const std::string_view finestra = stato.finestra;
    // A window of 12 characters gives fuori 2, so only its last 10 answers are counted.
    const std::size_t fuori = finestra.size() > static_cast<std::size_t>(kFinestra)
                                  ? finestra.size() - static_cast<std::size_t>(kFinestra)
                                  : 0;
    return conta(finestra.substr(fuori));
}

StatoStella dopoRisposta(StatoStella stato, Esito esito, Giorno oggi) {
    entra(stato.finestra, esito);
    // A bright star's window still grows, but it is not earned again, which would restart its
    // review schedule.
    if (!accesa(stato) && avanzamento(stato).guadagnata)
        return dopoGuadagno(std::move(stato), oggi);
    return stato;
}

StatoStella dopoGuadagno(StatoStella stato, Giorno oggi) {
    stato.guadagnata = oggi;
    stato.ripassiSuperati = 0;
    stato.ultimoRipasso.reset();
    stato.spenta = false;
    return stato;
}

Ripasso dovuti(const StatoStella& stato, Giorno oggi) {
    if (!accesa(stato))
        return Ripasso::Nessuno;
    const Giorno da = *stato.guadagnata;
    // A star earned on day 100 has its first review due from day 114 and its second from day 142.
    if (stato.ripassiSuperati == 0 && oggi >= da + kPrimoRipasso)
        return Ripasso::Primo;
    // A star whose first review came late must not take its second the same day.
    if (stato.ripassiSuperati == 1 && oggi >= da + kSecondoRipasso &&
        (!stato.ultimoRipasso || oggi > *stato.ultimoRipasso))
        return Ripasso::Secondo;
    return Ripasso::Nessuno;
}

StatoStella dopoRipasso(StatoStella stato, int giustiSuTre, Giorno oggi) {
    // This also leaves unchanged a star not bright or with both reviews passed, since dovuti gives
    // Nessuno for those.
    if (dovuti(stato, oggi) == Ripasso::Nessuno)
        return stato;
    // Two right out of three keep the star; one or none dims it.
    if (giustiSuTre >= kGiustiPerTenere) {
        ++stato.ripassiSuperati;
        stato.ultimoRipasso = oggi;
        return stato;
    }
    // Earned again only from answers given after it dimmed: the old window would give the
    // star back at the first right answer.
    stato.spenta = true;
    stato.finestra.clear();
    return stato;
}

std::optional<int> suggerita(const std::array<StatoStella, kNumeroTappe>& stati) {
    for (std::size_t i = 0; i < stati.size(); ++i)
        if (!accesa(stati[i]))
            return static_cast<int>(i) + 1;
    return std::nullopt;
}

bool ripassato(const FattoSbagliato& fatto) {
    return fatto.giorni.size() >= static_cast<std::size_t>(kGiorniDelFatto);
}

FattoSbagliato dopoRisposta(FattoSbagliato fatto, bool giusta, Giorno oggi) {
    if (!giusta)
        return fatto;
    // giorni stays sorted: lower_bound finds where oggi belongs, and a day already present, such
    // as 5 in {3, 5}, is not added twice.
    const auto dove = std::lower_bound(fatto.giorni.begin(), fatto.giorni.end(), oggi);
    if (dove == fatto.giorni.end() || *dove != oggi)
        fatto.giorni.insert(dove, oggi);
    return fatto;
}

std::vector<FattoSbagliato> dopoSvista(std::vector<FattoSbagliato> fatti,
                                       std::string_view operazione) {
    const auto dove = std::find_if(fatti.begin(), fatti.end(), [operazione](const auto& f) {
        return f.operazione == operazione;
    });
    // An operation not yet listed joins with no days; a learnt one restarts from none.
    if (dove == fatti.end())
        fatti.push_back({std::string(operazione), {}});
    else if (ripassato(*dove))
        dove->giorni.clear();
    return fatti;
}

} // namespace percorso
