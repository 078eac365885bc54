// The four charts of a player's page, each drawn with its table of the same numbers below it
// for those who cannot see the chart.
#pragma once

#include "storico/letture.h"

#include <vector>

class QChartView;
class QTableView;

namespace grafici {

// Games over time: one line a board, each game (or each group of games, past a few
// hundred) as its share of right answers, so that games of another length or level are
// neither mixed nor compared by their counts.
void mostraAndamento(QChartView* view, QTableView* table, const storico::Andamento& andamento);

// Right and wrong answers per kind of exercise, each bar the whole of that kind. With
// `nessunaPartita` the player has no game at all (else the chart says there is no answer yet).
void mostraTipi(QChartView* view, QTableView* table, const std::vector<storico::QuotaTipo>& kinds,
                bool nessunaPartita);

// Games and time per week: the games as bars on the left axis, the minutes as a line
// drawn over them on an axis of their own on the right, whose ticks meet the games'.
void mostraSettimane(QChartView* view, QTableView* table,
                     const std::vector<storico::Settimana>& weeks);

// The kinds of mistake of the latest games. Bars lie across, so that a teacher's long
// names of the kinds read whole; the most frequent is the top bar and the first row.
void mostraSbagli(QChartView* view, QTableView* table,
                  const std::vector<storico::ContoSbaglio>& mistakes);

} // namespace grafici
