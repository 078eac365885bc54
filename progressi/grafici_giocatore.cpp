/*
 * Fills a chart view and its companion table for each of four views: results over time, right and
 * wrong answers by kind, games and minutes per week, and the most frequent mistakes. Each function
 * takes a chart from freshChart and writes the rows into the table's model through righeDi. It
 * then builds series and axes only when there is something to draw; otherwise it leaves a title
 * that says so. The table carries the exact numbers. Two charts read their bars straight from the
 * table model through a QVBarModelMapper, so the model is filled before the mapper is attached,
 * and the column constants must match the row layout.
 */
#include "progressi/grafici_giocatore.h"

#include "progressi/vista.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QLocale>
#include <QPercentBarSeries>
#include <QTableView>
#include <QVBarModelMapper>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace grafici {

using namespace vista;

namespace {

// The column of the right answers in the table of the kinds; the wrong ones follow it.
constexpr int kColonnaEsatte = 2;
// The column of the games in the table of the weeks.
constexpr int kColonnaPartite = 1;

// An axis of shares from 0 to 100, a tick every 20, its labels written by `format`.
QValueAxis* shareAxis(QChart* chart, const QString& format) {
    // The axis is parented to the chart and dies with it; format is a printf-style label pattern,
    // so "%d %%" writes 40 as "40 %".
    auto* axis = new QValueAxis(chart);
    axis->setRange(0, 100);
    axis->setTickCount(6);
    axis->setMinorTickCount(0);
    axis->setLabelFormat(format);
    return axis;
}

} // namespace

// Games are shown either one row each or grouped by day or by weeks, and the grouping changes the
// table's headers, its description and the chart title.
void mostraAndamento(QChartView* view, QTableView* table, const storico::Andamento& andamento) {
    const auto& games = andamento.punti;
    const bool perGame = andamento.gruppo == storico::Gruppo::Partita;
    QString title = QStringLiteral("Risposte esatte su 100");
    QStringList headers{QStringLiteral("Data"),      QStringLiteral("Esatte"),
                        QStringLiteral("Sbagliate"), QStringLiteral("Esatte su 100"),
                        QStringLiteral("Minuti"),    QStringLiteral("Livello")};
    QString description = QStringLiteral("Una riga per partita: data, risposte esatte e "
                                         "sbagliate, esatte su cento, durata e livello");
    if (!perGame) {
        const bool days = andamento.gruppo == storico::Gruppo::Giorno;
        // For example, settimane 3 gives the title "Risposte esatte su 100, ogni 3 settimane".
        const QString each = days ? QStringLiteral("giorno per giorno")
                             : andamento.settimane == 1
                                 ? QStringLiteral("settimana per settimana")
                                 : QStringLiteral("ogni %1 settimane").arg(andamento.settimane);
        title = QStringLiteral("Risposte esatte su 100, %1").arg(each);
        // Grouped rows have one more column, the count of games, so the level stays the last
        // header.
        headers = QStringList{days ? QStringLiteral("Giorno") : QStringLiteral("Dal"),
                              QStringLiteral("Partite"),
                              QStringLiteral("Esatte in media"),
                              QStringLiteral("Sbagliate in media"),
                              QStringLiteral("Esatte su 100"),
                              QStringLiteral("Minuti"),
                              QStringLiteral("Livello")};
        description = QStringLiteral("Una riga %1 e per durata e livello: le partite "
                                     "giocate, le risposte esatte e sbagliate in media a "
                                     "partita, le esatte su cento")
                          .arg(days ? QStringLiteral("per giorno")
                                    : QStringLiteral("per gruppo di settimane"));
    }
    QChart* chart = freshChart(view, title);
    righeDi(table)->setHeaders(headers);
    table->setAccessibleDescription(description);
    std::vector<QStringList> rows;
    // The locale is fixed to Italian so that the averages use a decimal comma whatever the process
    // locale.
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    // A game at an impossible moment (a PC's clock gone wrong) is in the table, never on
    // the time axis, which it would stretch over decades.
    const std::int64_t now = storico::adesso().utc;
    std::vector<storico::PuntoAndamento> onAxis;
    for (int i = 0; i < static_cast<int>(games.size()); ++i) {
        const auto& g = games[static_cast<std::size_t>(i)];
        // Only games with a plausible end time are gathered for the axis, while every game still
        // gets a table row.
        const bool plausible = storico::dataPlausibile(g.fine.utc, now);
        if (plausible)
            onAxis.push_back(g);
        const QString when =
            plausible ? shortDate(g.fine.locale) : QStringLiteral("data non valida");
        // The share is rounded to a whole number for the table; the chart plots it unrounded.
        const QString share =
            QString::number(std::lround(storico::quotaEsatte(g.esatte, g.errate)));
        if (perGame) {
            rows.push_back({when, QString::number(g.esatte), QString::number(g.errate), share,
                            QString::number(g.durataMinuti), levelName(g.livello)});
        } else {
            // A group of zero games is divided as if it held one, so there is no division by zero.
            // For example, 7 right answers over 2 games show "3,5".
            const double n = std::max(g.partite, 1);
            rows.push_back({when, QString::number(g.partite),
                            italian.toString(g.esatte / n, 'f', 1),
                            italian.toString(g.errate / n, 'f', 1), share,
                            QString::number(g.durataMinuti), levelName(g.livello)});
        }
    }
    // The level is a word, not a number: read from the left.
    righeDi(table)->setRows(std::move(rows), {static_cast<int>(headers.size()) - 1});
    // The columns are sized after the rows are set, so the widths fit their text.
    table->resizeColumnsToContents();
    // With no plausible game, the chart gets no axes or series, only the no-games title.
    if (onAxis.empty()) {
        chart->setTitle(kNessunaPartita);
    } else {
        auto* xAxis = new QDateTimeAxis(chart);
        xAxis->setFormat(QStringLiteral("dd/MM/yy"));
        xAxis->setTitleText(QStringLiteral("Data"));
        // The time range comes from the earliest and latest end among the plotted games only.
        const auto [low, high] =
            std::minmax_element(onAxis.begin(), onAxis.end(), [](const auto& a, const auto& b) {
                return a.fine.utc < b.fine.utc;
            });
        // Each side is padded by 43200 s, half a day: if first and last are both T, the axis runs
        // from T−12 h to T+12 h.
        const qint64 first = low->fine.utc, last = high->fine.utc;
        // A single day still gets an axis a day wide.
        xAxis->setRange(QDateTime::fromSecsSinceEpoch(first - 43200),
                        QDateTime::fromSecsSinceEpoch(std::max(last, first) + 43200));
        // The chart's title says what the numbers are: no room is taken by the axis's.
        auto* yAxis = shareAxis(chart, QStringLiteral("%d"));
        chart->addAxis(xAxis, Qt::AlignBottom);
        chart->addAxis(yAxis, Qt::AlignLeft);
        // Greens, as the right answers in the game, told apart by their line as well.
        static const QRgb kVerdi[] = {0x00C000, 0x006B1E, 0x5FAF3A, 0x1E8C74};
        static const Qt::PenStyle kTratti[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                               Qt::DashDotLine};
        // There is one line per board, keyed by its duration and level, and each line is named for
        // the legend.
        const auto boards = storico::perTabellone(onAxis);
        for (std::size_t b = 0; b < boards.size(); ++b) {
            auto* line = new QLineSeries(chart);
            line->setName(boardShortName(boards[b].durataMinuti, boards[b].livello));
            // The x value is the end time in milliseconds since the epoch, as the date-time axis
            // expects.
            for (const auto& g : boards[b].partite)
                line->append(static_cast<qreal>(g.fine.utc) * 1000.0,
                             storico::quotaEsatte(g.esatte, g.errate));
            // Colour and dash both cycle with the board index, and there are four of each, so a
            // fifth board repeats the first board's pen.
            QPen pen(QColor::fromRgb(0xFF000000u | kVerdi[b % std::size(kVerdi)]), 2.5);
            pen.setStyle(kTratti[b % std::size(kTratti)]);
            line->setPen(pen);
            line->setPointsVisible(true);
            chart->addSeries(line);
            line->attachAxis(xAxis);
            line->attachAxis(yAxis);
        }
    }
}

// Each kind is one category and one row: kind, answers, right, wrong and share, where the wrong
// count is the answers minus the right ones.
void mostraTipi(QChartView* view, QTableView* table, const std::vector<storico::QuotaTipo>& kinds,
                bool nessunaPartita) {
    QChart* chart = freshChart(view, QStringLiteral("Esatte e sbagliate per tipo"));
    QStringList categories;
    std::vector<QStringList> rows;
    int answers = 0;
    for (const storico::QuotaTipo& q : kinds) {
        const QString kind = QString::fromUtf8(storico::nomeTipo(q.tipo));
        categories << kind;
        // The total is zero either with no games at all or with games but no answer of any kind,
        // and the nessunaPartita flag picks which title is shown.
        answers += q.risposte;
        rows.push_back({kind, QString::number(q.risposte), QString::number(q.esatte),
                        QString::number(q.risposte - q.esatte), percent(q.esatte, q.risposte)});
    }
    righeDi(table)->setRows(std::move(rows));
    table->resizeColumnsToContents();
    if (answers == 0) {
        chart->setTitle(nessunaPartita ? kNessunaPartita : kNessunaRisposta);
    } else {
        // The bars read the table's own columns "Esatte" and "Sbagliate".
        auto* series = new QPercentBarSeries(chart);
        auto* mapper = new QVBarModelMapper(series);
        // Columns 2 and 3 of the rows become the two bar sets, right first, so set 0 is coloured
        // green and set 1 red.
        mapper->setFirstBarSetColumn(kColonnaEsatte);
        mapper->setLastBarSetColumn(kColonnaEsatte + 1);
        mapper->setModel(righeDi(table));
        mapper->setSeries(series);
        series->barSets().at(0)->setColor(kVerde);
        series->barSets().at(1)->setColor(kRosso);
        chart->addSeries(series);
        auto* xAxis = new QBarCategoryAxis(chart);
        xAxis->append(categories);
        auto* yAxis = shareAxis(chart, QStringLiteral("%d %%"));
        chart->addAxis(xAxis, Qt::AlignBottom);
        chart->addAxis(yAxis, Qt::AlignLeft);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
}

// There is one category and one row per week, with a run of empty weeks folded into a single row;
// games are bars on the left axis and minutes are a line on the right.
void mostraSettimane(QChartView* view, QTableView* table,
                     const std::vector<storico::Settimana>& weeks) {
    QChart* chart = freshChart(view, QStringLiteral("Partite e minuti di ogni settimana"));
    std::vector<QStringList> rows;
    int mostGames = 0;
    double mostMinutes = 0.0;
    QStringList categories;
    for (int i = 0; i < static_cast<int>(weeks.size()); ++i) {
        const auto& w = weeks[static_cast<std::size_t>(i)];
        // A long gap is one row: "..." on the axis, its length in the table.
        const QString monday = w.vuote > 0 ? QStringLiteral("%1 (%2 settimane senza partite)")
                                                 .arg(shortDate(w.lunedi))
                                                 .arg(w.vuote)
                                           : shortDate(w.lunedi);
        // The axis shows the first five characters of the date, or an ellipsis for a gap, which
        // keeps the categories short.
        categories << (w.vuote > 0 ? QStringLiteral("…") : monday.left(5));
        mostGames = std::max(mostGames, w.partite);
        // The highest weekly games and minutes set the scales of the two axes.
        mostMinutes = std::max(mostMinutes, w.secondi / 60.0);
        rows.push_back(
            {monday, QString::number(w.partite), QString::number(std::lround(w.secondi / 60.0))});
    }
    righeDi(table)->setRows(std::move(rows));
    table->resizeColumnsToContents();
    if (weeks.empty()) {
        chart->setTitle(kNessunaPartita);
    } else {
        auto* minutes = new QLineSeries(chart);
        minutes->setName(QStringLiteral("Minuti di gioco"));
        minutes->setPen(QPen(kColoreMinuti, 3));
        minutes->setPointsVisible(true);
        // The line of the minutes as they were played, not as the table rounds them.
        for (int i = 0; i < static_cast<int>(weeks.size()); ++i)
            minutes->append(i, weeks[static_cast<std::size_t>(i)].secondi / 60.0);
        // The bars read the table's own column "Partite".
        auto* bars = new QBarSeries(chart);
        auto* mapper = new QVBarModelMapper(bars);
        // Only column 1, the games, becomes a bar set, mapped from the model that is already
        // filled.
        mapper->setFirstBarSetColumn(kColonnaPartite);
        mapper->setLastBarSetColumn(kColonnaPartite);
        mapper->setModel(righeDi(table));
        mapper->setSeries(bars);
        QBarSet* played = bars->barSets().at(0);
        played->setColor(kColorePartite);
        played->setBorderColor(kColorePartite.darker(130));
        // The line comes after the bars, so that it is drawn over them.
        chart->addSeries(bars);
        chart->addSeries(minutes);
        auto* xAxis = new QBarCategoryAxis(chart);
        xAxis->append(categories);
        auto* gamesAxis = new QValueAxis(chart);
        // The games scale ends on whole numbers, and the minutes scale is built with the same
        // number of intervals (tacche minus one), so both axes share their tick positions.
        const storico::Scala gamesScale = storico::scalaIntera(mostGames);
        wholeTicks(gamesAxis, gamesScale);
        gamesAxis->setTitleText(QStringLiteral("Partite"));
        auto* minutesAxis = new QValueAxis(chart);
        wholeTicks(minutesAxis, storico::scalaAffiancata(mostMinutes, gamesScale.tacche() - 1));
        minutesAxis->setTitleText(QStringLiteral("Minuti"));
        minutesAxis->setLinePenColor(kColoreMinuti);
        minutesAxis->setLabelsColor(kColoreMinuti);
        minutesAxis->setTitleBrush(kColoreMinuti);
        // Its ticks meet the games' lines: one grid is enough.
        minutesAxis->setGridLineVisible(false);
        chart->addAxis(xAxis, Qt::AlignBottom);
        chart->addAxis(gamesAxis, Qt::AlignLeft);
        chart->addAxis(minutesAxis, Qt::AlignRight);
        bars->attachAxis(xAxis);
        bars->attachAxis(gamesAxis);
        minutes->attachAxis(xAxis);
        minutes->attachAxis(minutesAxis);
    }
}

void mostraSbagli(QChartView* view, QTableView* table,
                  const std::vector<storico::ContoSbaglio>& mistakes) {
    // The table rows keep the given order, each holding the kind, the count, an example exercise
    // and its date.
    QChart* chart = freshChart(
        view, mistakes.empty() ? QStringLiteral("Nessuno sbaglio registrato %1").arg(latestGames())
                               : QStringLiteral("Gli sbagli più frequenti %1").arg(latestGames()));
    auto* set = new QBarSet(QStringLiteral("Risposte sbagliate"), chart);
    QStringList categories;
    std::vector<QStringList> rows;
    // Starting at 1 keeps the count axis at least 0..1 wide when there are no mistakes.
    int most = 1;
    for (const storico::ContoSbaglio& m : mistakes)
        rows.push_back({kindName(m.sbaglio), QString::number(m.risposte),
                        QString::fromUtf8(m.esercizio), QString::fromUtf8(m.data)});
    // The bars bottom up: the most frequent, the first row, on top.
    for (auto m = mistakes.rbegin(); m != mistakes.rend(); ++m) {
        categories << kindName(m->sbaglio);
        *set << m->risposte;
        most = std::max(most, m->risposte);
    }
    // The example exercise is read from the left.
    righeDi(table)->setRows(std::move(rows), {2});
    auto* series = new QHorizontalBarSeries(chart);
    series->append(set);
    chart->addSeries(series);
    auto* kindsAxis = new QBarCategoryAxis(chart);
    kindsAxis->append(categories);
    auto* countAxis = new QValueAxis(chart);
    countAxis->setRange(0, most);
    // For example, a most of 4 gives ticks 0 to 4, one per answer; above 10, the axis picks round
    // ticks itself.
    countAxis->setLabelFormat(QStringLiteral("%d"));
    // A tick a wrong answer while they are few, so that no label repeats a whole number.
    if (most <= 10)
        countAxis->setTickCount(most + 1);
    else
        countAxis->applyNiceNumbers();
    countAxis->setTitleText(QStringLiteral("Risposte sbagliate"));
    chart->addAxis(kindsAxis, Qt::AlignLeft);
    chart->addAxis(countAxis, Qt::AlignBottom);
    series->attachAxis(kindsAxis);
    series->attachAxis(countAxis);
    table->resizeColumnsToContents();
}

} // namespace grafici
