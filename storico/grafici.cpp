/*
 * Turns a player's games into what the progress charts draw, working on local days parsed from
 * "YYYY-MM-DD" text into chrono days and on weeks that start on Monday. dataPlausibile bounds a
 * UTC moment; aggiungiGiorno builds weekly rows one day at a time, perSettimane merges day points
 * into groups of weeks per board so they fit a limit, scalaIntera and scalaAffiancata choose axis
 * ticks, and perTabellone splits games into series by board. No state is kept between calls, but
 * aggiungiGiorno and perSettimane expect their days in order.
 */
#include "storico/grafici.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

namespace storico {

namespace {

// No game ended before the program existed: 2024-01-01 00:00 UTC.
constexpr std::int64_t kPrimoGiorno = 1704067200;
// A PC's clock may run a little ahead of another's; a day more than now is no real moment.
constexpr std::int64_t kTolleranzaFutura = 86400;

// The day of "YYYY-MM-DD..."; nothing when the text is no date.
std::optional<std::chrono::sys_days> dayOf(std::string_view s) {
    int y = 0;
    unsigned m = 0, d = 0;
    // from_chars must use up exactly each piece's width, so "2024-1-05" fails; date.ok() then
    // rejects a day that does not exist, such as "2024-02-30".
    if (s.size() < 10 || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    if (std::from_chars(s.data(), s.data() + 4, y).ptr != s.data() + 4 ||
        std::from_chars(s.data() + 5, s.data() + 7, m).ptr != s.data() + 7 ||
        std::from_chars(s.data() + 8, s.data() + 10, d).ptr != s.data() + 10)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{m},
                                           std::chrono::day{d}};
    if (!date.ok())
        return std::nullopt;
    return std::chrono::sys_days{date};
}

// "YYYY-MM-DD" of a day.
std::string textOf(std::chrono::sys_days day) {
    const std::chrono::year_month_day date{day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buf;
}

// The Monday that begins the week of `day`: a week runs Monday to Sunday.
std::chrono::sys_days mondayOf(std::chrono::sys_days day) {
    // Weekday subtraction wraps modulo 7: for a Sunday it gives 6 days, so the Monday six days
    // earlier.
    return day - (std::chrono::weekday{day} - std::chrono::Monday);
}

} // namespace

bool dataPlausibile(std::int64_t utc, std::int64_t adessoUtc) {
    return utc >= kPrimoGiorno && utc <= adessoUtc + kTolleranzaFutura;
}

GiorniPlausibili giorniPlausibili(std::string_view oggi) {
    const auto day = dayOf(oggi);
    // primo is the UTC day of kPrimoGiorno; ultimo for oggi "2025-03-31..." is "2025-04-01".
    return {textOf(std::chrono::floor<std::chrono::days>(
                std::chrono::sys_seconds{std::chrono::seconds{kPrimoGiorno}})),
            day ? textOf(*day + std::chrono::days{1}) : "9999-12-31"};
}

void aggiungiGiorno(std::vector<Settimana>& settimane, std::string_view giorno, int partite,
                    double secondi) {
    const auto day = dayOf(giorno);
    if (!day)
        return;
    const std::chrono::sys_days monday = mondayOf(*day);
    // The last row's week is found by parsing its lunedi back; a gap row is never last, since the
    // week after it is always added.
    const auto week = settimane.empty() ? std::nullopt : dayOf(settimane.back().lunedi);
    if (week && monday == *week) {
        settimane.back().partite += partite;
        settimane.back().secondi += secondi;
        return;
    }
    // The weeks without games are there too, so that a chart over time shows the gaps; a
    // long gap is one row.
    if (week) {
        const auto first = *week + std::chrono::weeks{1};
        const auto gap = std::chrono::duration_cast<std::chrono::weeks>(monday - first).count();
        // Example: last week 2024-01-01 and a day in the week of 2024-02-19: first is 2024-01-08
        // and gap 6, above the limit, so one row from 2024-01-08 with vuote 6; a gap of 3 gives
        // three empty rows.
        if (gap > kSettimaneVuoteDaSole)
            settimane.push_back({textOf(first), 0, 0.0, static_cast<int>(gap)});
        else
            for (auto empty = first; empty < monday; empty += std::chrono::weeks{1})
                settimane.push_back({textOf(empty), 0, 0.0});
    }
    settimane.push_back({textOf(monday), partite, secondi});
}

Andamento perSettimane(std::vector<PuntoAndamento> giorni, int massimo, std::int64_t adessoUtc) {
    // A limit below 1 is taken as 1.
    massimo = std::max(massimo, 1);
    // A point every few weeks for each board, as few weeks as keep the points
    // within reach. A day at an impossible moment (a PC's clock gone wrong) stays a point of
    // its own, after the others, and stretches no group.
    Andamento out;
    out.gruppo = Gruppo::Giorno;
    std::vector<PuntoAndamento> plausible, odd;
    std::vector<std::pair<int, int>> boards;
    for (PuntoAndamento& d : giorni) {
        // A day whose local text is no date is set aside too, since it has no week to fall in.
        if (!dataPlausibile(d.fine.utc, adessoUtc) || !dayOf(d.fine.locale)) {
            odd.push_back(std::move(d));
            continue;
        }
        const std::pair board{d.durataMinuti, d.livello};
        if (std::find(boards.begin(), boards.end(), board) == boards.end())
            boards.push_back(board);
        plausible.push_back(std::move(d));
    }
    if (plausible.empty()) {
        out.punti = std::move(odd);
        return out;
    }
    // The span of weeks runs from the Monday of the first plausible day to that of the last, both
    // included, which holds only when the days come in order.
    const std::chrono::sys_days start = mondayOf(*dayOf(plausible.front().fine.locale));
    const long long weeks =
        (mondayOf(*dayOf(plausible.back().fine.locale)) - start).count() / 7 + 1;
    const long long room = std::max<long long>(
        static_cast<long long>(massimo) - static_cast<long long>(odd.size()), 1);
    const long long lines = static_cast<long long>(boards.size());
    // The group length is the least number of weeks that keeps weeks times boards within room: 100
    // weeks, 3 boards and room 300 give 1; with 2 odd days room is 298 and it gives 2.
    const long long span = (weeks * lines + room - 1) / room;
    out.gruppo = Gruppo::Settimane;
    out.settimane = static_cast<int>(span);
    std::size_t groupBegin = 0; // the first point of the group being added up
    for (const PuntoAndamento& d : plausible) {
        const auto day = *dayOf(d.fine.locale);
        // The week index is floored to a multiple of span: with span 2, the sixth week (index 5)
        // falls in the group starting at index 4.
        const std::chrono::sys_days groupStart =
            start + std::chrono::weeks{((day - start).count() / 7) / span * span};
        const std::string label = textOf(groupStart);
        // The board is searched only from the first point of the current group, so the same board
        // in different groups stays apart; this holds because one group's days are contiguous.
        if (out.punti.empty() || out.punti.back().fine.locale != label)
            groupBegin = out.punti.size();
        auto point =
            std::find_if(out.punti.begin() + static_cast<std::ptrdiff_t>(groupBegin),
                         out.punti.end(), [&](const PuntoAndamento& p) {
                             return p.durataMinuti == d.durataMinuti && p.livello == d.livello;
                         });
        if (point == out.punti.end()) {
            // A new point carries the first game's UTC moment and the group's Monday as its text,
            // with counts at 0 to be added up.
            out.punti.push_back({{d.fine.utc, label}, 0, 0, d.durataMinuti, d.livello, 0});
            point = out.punti.end() - 1;
        }
        point->esatte += d.esatte;
        point->errate += d.errate;
        point->partite += d.partite;
    }
    out.punti.insert(out.punti.end(), std::make_move_iterator(odd.begin()),
                     std::make_move_iterator(odd.end()));
    return out;
}

Scala scalaIntera(double valore, int intervalli) {
    intervalli = std::max(1, intervalli);
    // Example: 37 in 5 intervals tries steps 1, 2 and 5 (37, 19, 8 steps), then 10 fits in 4
    // steps, giving top 40 and step 10.
    const double top = std::max(1.0, std::ceil(valore));
    for (long long power = 1;; power *= 10) {
        for (const long long factor : {1, 2, 5}) {
            const long long step = factor * power;
            const long long steps = static_cast<long long>(std::ceil(top / step));
            if (steps <= intervalli)
                return {static_cast<int>(std::max(1LL, steps) * step), static_cast<int>(step)};
        }
    }
}

Scala scalaAffiancata(double valore, int intervalli) {
    intervalli = std::max(1, intervalli);
    const double top = std::max(1.0, std::ceil(valore));
    static constexpr int kPassi[] = {1, 2, 5, 10, 15, 20, 30, 60};
    // Example: 70 in 4 intervals passes 1, 2, 5, 10 and 15 (60), takes 20 and gives 80; 500 in 4
    // exceeds 60 times 4, so hours is 3 and the axis is 720 by 180.
    for (const int step : kPassi)
        if (static_cast<double>(step) * intervalli >= top)
            return {step * intervalli, step};
    const int hours = static_cast<int>(std::ceil(top / (60.0 * intervalli)));
    return {60 * hours * intervalli, 60 * hours};
}

double quotaEsatte(int esatte, int errate) {
    const int totale = esatte + errate;
    // Example: 2 right and 1 wrong give about 66.7.
    return totale > 0 ? 100.0 * esatte / totale : 0.0;
}

std::vector<SerieTabellone> perTabellone(const std::vector<PuntoAndamento>& partite) {
    std::vector<SerieTabellone> out;
    for (const PuntoAndamento& p : partite) {
        // A linear search keeps the boards in order of first appearance and each board's games in
        // the order given.
        auto it = std::find_if(out.begin(), out.end(), [&](const SerieTabellone& s) {
            return s.durataMinuti == p.durataMinuti && s.livello == p.livello;
        });
        if (it == out.end())
            it = out.insert(out.end(), SerieTabellone{p.durataMinuti, p.livello, {}});
        it->partite.push_back(p);
    }
    return out;
}

} // namespace storico
