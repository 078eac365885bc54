// What the charts of the progress window show, as rules kept below the window: the axes of
// whole numbers; the games of a player told apart by board, each as the share of its answers
// that were right, so that a game of 5 minutes at level Primo and one of 30 minutes at level
// Terzo are not read as one line; many games grouped by day or by weeks; the weeks with their
// gaps; which dates a game can really have.
#pragma once

#include "storico/storico.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace storico {

// One game of a player, for the chart over time; or the games of one day or of some weeks,
// when there are too many games for a point each.
struct PuntoAndamento {
    Istante fine;         // a group: its first game's moment, and its first day "YYYY-MM-DD"
    int esatte = 0;       // a group: the sum over its games
    int errate = 0;       // a group: the sum over its games
    int durataMinuti = 0; // a group: its board's
    int livello = 0;      // a group: its board's
    int partite = 1;      // the games the point stands for
};

// What each point of a chart over time stands for.
enum class Gruppo { Partita, Giorno, Settimane };

// A player's games over time in at most a few hundred points: one a game while they fit,
// else one a day and board, else one every `settimane` weeks (Monday to Sunday, by local
// time) and board; the days at impossible moments last, a point each.
struct Andamento {
    Gruppo gruppo = Gruppo::Partita;
    int settimane = 0; // with Gruppo::Settimane: the weeks of each point
    std::vector<PuntoAndamento> punti;
};

// The most points a chart over time gets.
inline constexpr int kPuntiMassimi = 300;

// One week of a player, Monday to Sunday by local time.
struct Settimana {
    std::string lunedi; // "YYYY-MM-DD"
    int partite = 0;
    double secondi = 0.0;
    // A gap: more than kSettimaneVuoteDaSole weeks without games, from `lunedi`, in one row.
    int vuote = 0;
};

// Up to this many weeks without games stand one by one between two weeks of play; a longer
// gap is one row, so that a child back after a year does not get fifty empty bars.
inline constexpr int kSettimaneVuoteDaSole = 4;

// True for a moment a game can really have ended at, given the time `adessoUtc`: not before
// the program existed (a PC with a flat clock battery says 1970) and not more than a day
// ahead of now. Other dates are kept, shown as "data non valida" and left out of time charts.
bool dataPlausibile(std::int64_t utc, std::int64_t adessoUtc);

// The days a game of the history can have been played on, as "YYYY-MM-DD": from the first
// day of the program to the day after `oggi` (a local day "YYYY-MM-DD..."; with no day there,
// to the end of time).
struct GiorniPlausibili {
    std::string primo;
    std::string ultimo;
};
GiorniPlausibili giorniPlausibili(std::string_view oggi);

// Adds a day of play (`giorno` "YYYY-MM-DD", its games and seconds of play) to `settimane`,
// the days coming in order: the day's week grows, or a new week starts after the weeks
// without games before it (a longer gap than kSettimaneVuoteDaSole weeks in one row). A
// text that is no day is passed over.
void aggiungiGiorno(std::vector<Settimana>& settimane, std::string_view giorno, int partite,
                    double secondi);

// The days of play of a player (one point a day and board, in the order of the days) as at
// most `massimo` points of as few weeks each as fit (Monday to Sunday, one point a group and
// board); the days at impossible moments, given the time `adessoUtc`, last, a point each.
Andamento perSettimane(std::vector<PuntoAndamento> giorni, int massimo, std::int64_t adessoUtc);

// An axis of whole numbers from 0 to `massimo`, a tick every `passo`.
struct Scala {
    int massimo = 1;
    int passo = 1;

    // How many ticks the axis shows, 0 and `massimo` included.
    int tacche() const { return massimo / passo + 1; }
    bool operator==(const Scala&) const = default;
};

// The axis of counts up to `valore`: a step of 1, 2 or 5 times a power of ten, the smallest
// that covers `valore` in at most `intervalli` steps, and the top at the first whole step at
// or above it (never below one step). Counts read 0, 1, 2, never 0, 0, 1, 1, 2.
Scala scalaIntera(double valore, int intervalli = 5);

// The axis of `valore` in exactly `intervalli` steps of a whole number a clock reads well (1,
// 2, 5, 10, 15, 20, 30, 60, then multiples of 60), the smallest that covers it: a second axis
// of the same chart whose ticks meet the first one's.
Scala scalaAffiancata(double valore, int intervalli);

// The share of `esatte` among `esatte` + `errate`, from 0 to 100; 0 for a game without answers.
double quotaEsatte(int esatte, int errate);

// The games of one board (one length and level) of a player, in the order played.
struct SerieTabellone {
    int durataMinuti = 0;
    int livello = 0;
    std::vector<PuntoAndamento> partite;
};

// The games of a player grouped by board, the boards in the order of their first game.
std::vector<SerieTabellone> perTabellone(const std::vector<PuntoAndamento>& partite);

} // namespace storico
