// The window "I miei progressi" offscreen, over a real history file: what the classifica and
// the player's pages show, that the chart and its table carry the same numbers, the export
// and the deletion (answered by the test, and once through the real box), a name for every
// control; and the game's menu entry, which starts the window's own program.
#include "gioco/programma.h"
#include "gioco/tavola.h"
#include "progressi/progressi.h"
#include "progressi/unica.h"
#include "storico/letture.h"
#include "support/domanda.h"
#include "support/fakes.h"
#include "support/partite.h"
#include "support/sql.h"
#include "support/tabelle.h"

#include <QAbstractBarSeries>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPercentBarSeries>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

QStringList column(QTableView* t, int c) {
    return support::colonna(t, c);
}

QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

class ProgressiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        storico::Letture s = storico::Letture::apri(folder());
        ASSERT_TRUE(s.pronto()) << s.errore();
        // Eleven games on the standard board by three players, one on a short board.
        const int scores[] = {30, 12, 45, 8, 27, 33, 19, 41, 22, 16, 38};
        const char* names[] = {" Sole", "Luna", "SOLE", "",     "Luna", "sole",
                               "Luna",  "Luna", "  ",   "Luna", "Luna"};
        for (int i = 0; i < 11; ++i) {
            const std::string day = "2026-03-" + std::to_string(10 + i) + " 10:00:00";
            ASSERT_TRUE(
                s.registra(support::partita(names[i], day, scores[i], 2,
                                            {"7x{[4+3x2+(6+5)+(8-4)]+8}", "7+[6:3x2+(9-5)+(8-4)]"},
                                            1773136800LL + 86400LL * i))
                    .ok);
        }
        storico::PartitaFinita corto =
            support::partita("Corto", "2026-03-30 09:00:00", 99, 0, {}, 1774854000);
        corto.durataMinuti = 5;
        corto.livello = 1;
        ASSERT_TRUE(s.registra(corto).ok);
    }

    std::string folder() const { return dir_.path().toStdString(); }

    // The window with its questions answered by the test.
    std::unique_ptr<Progressi> open() {
        auto w = std::make_unique<Progressi>(dir_.path());
        w->setConferma([this](QWidget*, const QString& nome) {
            asked << nome;
            return answer;
        });
        w->setSceltaFile([this](QWidget*, const QString& suggested) {
            suggestions << suggested;
            return exportTo;
        });
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }

    void pick(Progressi& w, const QString& player) {
        auto* box = w.findChild<QComboBox*>("giocatore");
        const int at = box->findData(player);
        ASSERT_GE(at, 0) << player.toStdString();
        box->setCurrentIndex(at);
    }

    QTemporaryDir dir_;
    QStringList asked;
    bool answer = false;
    QStringList suggestions;
    QString exportTo;
};

TEST_F(ProgressiTest, ShowsTheClassificaOfTheStandardBoardFirstAndEveryBoardPlayed) {
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "I miei progressi");
    EXPECT_EQ(w->objectName(), "Progressi");
    EXPECT_TRUE(w->isWindow());

    auto* boards = w->findChild<QComboBox*>("tabellone");
    ASSERT_NE(boards, nullptr);
    // Each board by its length and what its level holds.
    EXPECT_EQ(items(boards),
              (QStringList{"15 minuti, Terzo: parentesi tonde, quadre e graffe (la partita "
                           "normale)",
                           "5 minuti, Primo: solo parentesi tonde, numeri piccoli"}));
    auto* table = w->findChild<QTableView*>("classifica");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(column(table, 0).size(), 10);
    EXPECT_EQ(column(table, 1).mid(0, 4), (QStringList{"SOLE", "Luna", "Luna", "sole"}));
    EXPECT_EQ(column(table, 2),
              (QStringList{"45", "41", "38", "33", "30", "27", "22", "19", "16", "12"}));
    EXPECT_EQ(column(table, 3)[0], "12/03/2026");
    EXPECT_EQ(column(table, 1)[6], "Senza nome");
    EXPECT_FALSE(w->findChild<QLabel*>("classificaVuota")->isVisible());

    boards->setCurrentIndex(1);
    EXPECT_EQ(column(table, 1), QStringList{"Corto"});
    EXPECT_EQ(column(table, 2), QStringList{"99"});
}

TEST_F(ProgressiTest, AnEmptyHistoryShowsTheStandardBoardEmptyAndNoPlayer) {
    QTemporaryDir empty;
    Progressi w(empty.path());
    w.show();
    EXPECT_EQ(items(w.findChild<QComboBox*>("tabellone")),
              QStringList{"15 minuti, Terzo: parentesi tonde, quadre e graffe (la partita "
                          "normale)"});
    EXPECT_EQ(support::righe(w.findChild<QTableView*>("classifica")), 0);
    EXPECT_TRUE(w.findChild<QLabel*>("classificaVuota")->isVisible());
    EXPECT_EQ(w.findChild<QComboBox*>("giocatore")->count(), 0);
    EXPECT_FALSE(w.findChild<QPushButton*>("cancella")->isEnabled());
    EXPECT_FALSE(w.findChild<QPushButton*>("esporta")->isEnabled());
}

TEST_F(ProgressiTest, PlayersAreGroupedAndEachChartHasItsNumbersInATable) {
    auto w = open();
    auto* players = w->findChild<QComboBox*>("giocatore");
    // Sorted by name, the empty name last.
    EXPECT_EQ(items(players), (QStringList{"Corto (1 partita)", "Luna (6 partite)",
                                           "sole (3 partite)", "Senza nome (2 partite)"}));
    pick(*w, "sole");

    auto* games = w->findChild<QTableView*>("andamentoTabella");
    EXPECT_EQ(column(games, 0), (QStringList{"10/03/2026", "12/03/2026", "15/03/2026"}));
    EXPECT_EQ(column(games, 1), (QStringList{"30", "45", "33"}));
    EXPECT_EQ(column(games, 2), (QStringList{"2", "2", "2"}));
    // 30 of 32, 45 of 47, 33 of 35 right.
    EXPECT_EQ(column(games, 3), (QStringList{"94", "96", "94"}));
    EXPECT_EQ(column(games, 5), (QStringList{"Terzo", "Terzo", "Terzo"})) << "the level's name";
    const auto series = w->findChild<QChartView*>("andamentoGrafico")->chart()->series();
    ASSERT_EQ(series.size(), 1) << "one board played";
    auto* right = qobject_cast<QLineSeries*>(series[0]);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->name(), "15 minuti, Terzo");
    ASSERT_EQ(right->count(), 3);
    EXPECT_DOUBLE_EQ(right->at(1).y(), 100.0 * 45 / 47);

    auto* kinds = w->findChild<QTableView*>("tipiTabella");
    EXPECT_EQ(column(kinds, 0), (QStringList{"( )", "[ ]", "{ }", "x", ":"}));
    EXPECT_EQ(column(kinds, 1), (QStringList{"6", "6", "3", "6", "3"}));
    EXPECT_EQ(column(kinds, 2), (QStringList{"6", "6", "3", "6", "3"}));
    EXPECT_EQ(column(kinds, 4), (QStringList{"100 %", "100 %", "100 %", "100 %", "100 %"}));
    const auto bars = w->findChild<QChartView*>("tipiGrafico")->chart()->series();
    ASSERT_EQ(bars.size(), 1);
    auto* shares = qobject_cast<QPercentBarSeries*>(bars[0]);
    ASSERT_NE(shares, nullptr) << "each kind's bar is the whole of its answers";
    ASSERT_EQ(shares->count(), 2);
    QBarSet* set = shares->barSets().at(0);
    ASSERT_EQ(set->count(), 5);
    EXPECT_EQ(set->at(2), 3.0);
    EXPECT_EQ(shares->barSets().at(1)->at(2), 0.0);

    // 2026-03-09 and 2026-03-16 are Mondays.
    auto* weeks = w->findChild<QTableView*>("settimaneTabella");
    EXPECT_EQ(column(weeks, 0), (QStringList{"09/03/2026"}));
    EXPECT_EQ(column(weeks, 1), (QStringList{"3"}));
    EXPECT_EQ(column(weeks, 2), (QStringList{"45"}));
    pick(*w, "luna");
    EXPECT_EQ(column(weeks, 0), (QStringList{"09/03/2026", "16/03/2026"}));
    EXPECT_EQ(column(weeks, 1), (QStringList{"2", "4"}));
    EXPECT_EQ(support::righe(w->findChild<QTableView*>("andamentoTabella")), 6);
}

// A PC whose clock battery went flat saves a game in 1970: it stays in the table, shown as
// "data non valida", and stretches neither the time axis nor the weeks over decades.
TEST_F(ProgressiTest, AnImpossibleDateIsKeptButLeftOutOfTheTimeCharts) {
    {
        storico::Letture s = storico::Letture::apri(folder());
        ASSERT_TRUE(s.registra(support::partita("Sole", "1970-01-01 01:00:00", 5, 1, {}, 3600)).ok);
    }
    auto w = open();
    pick(*w, "sole");
    auto* games = w->findChild<QTableView*>("andamentoTabella");
    EXPECT_EQ(column(games, 0),
              (QStringList{"data non valida", "10/03/2026", "12/03/2026", "15/03/2026"}));
    const auto series = w->findChild<QChartView*>("andamentoGrafico")->chart()->series();
    ASSERT_EQ(series.size(), 1); // one board
    EXPECT_EQ(qobject_cast<QLineSeries*>(series[0])->count(), 3);
    const auto axes = w->findChild<QChartView*>("andamentoGrafico")->chart()->axes(Qt::Horizontal);
    ASSERT_EQ(axes.size(), 1);
    auto* time = qobject_cast<QDateTimeAxis*>(axes[0]);
    ASSERT_NE(time, nullptr);
    EXPECT_GE(time->min().date().year(), 2026);
    EXPECT_EQ(column(w->findChild<QTableView*>("settimaneTabella"), 0),
              (QStringList{"09/03/2026"}));
}

// A game of `nome` that ended at `utc` with the wrong answers given, each with its kind.
storico::PartitaFinita
withMistakes(const std::string& nome, long long utc,
             const std::vector<std::tuple<std::string, std::string, engine::Sbaglio>>& sbagliate) {
    storico::PartitaFinita p = support::partita(nome, "2026-04-01 10:00:00", 0,
                                                static_cast<int>(sbagliate.size()), {}, utc);
    for (const auto& [esercizio, data, sbaglio] : sbagliate)
        p.risposte.push_back({esercizio, 0, data, false, 2.0, sbaglio});
    return p;
}

TEST_F(ProgressiTest, TheMistakesMostMadeAreNamedForATeacherWithAnExampleEach) {
    using engine::Sbaglio;
    {
        storico::Letture s = storico::Letture::apri(folder());
        for (const auto& p : {withMistakes("Sole", 1775100000,
                                           {{"6+2x5", "40", Sbaglio::SinistraADestra},
                                            {"10-2+3", "5", Sbaglio::PiuPrimaDelMeno},
                                            {"2x(3+4)", "10", Sbaglio::SenzaParentesi}}),
                              withMistakes("Sole", 1775000000,
                                           {{"2+3x4", "20", Sbaglio::SinistraADestra},
                                            {"7x8", "54", Sbaglio::Svista}}),
                              withMistakes("Luna", 1775000000,
                                           {{"1+2", "7", Sbaglio::Ignoto},
                                            {"1+3", "8", Sbaglio::Ignoto},
                                            {"8:4x2", "1", Sbaglio::PerPrimaDelDiviso}})})
            ASSERT_TRUE(s.registra(p).ok) << s.errore();
    }
    auto w = open();

    // The class: each child's most frequent kind, a known one before what nothing explains.
    auto* classe = w->findChild<QTableView*>("sbagliClasse");
    ASSERT_NE(classe, nullptr);
    EXPECT_EQ(column(classe, 0), (QStringList{"Luna", "Sole"}));
    EXPECT_EQ(column(classe, 1),
              (QStringList{"Moltiplicazioni prima delle divisioni", "Da sinistra a destra"}));
    EXPECT_EQ(column(classe, 2), (QStringList{"1", "2"}));
    EXPECT_EQ(column(classe, 3), (QStringList{"3", "5"}));

    pick(*w, "sole");
    auto* table = w->findChild<QTableView*>("sbagliTabella");
    ASSERT_NE(table, nullptr);
    const QStringList kinds{"Da sinistra a destra", "Addizioni prima delle sottrazioni",
                            "Parentesi ignorate", "Svista in un calcolo"};
    EXPECT_EQ(column(table, 0), kinds);
    EXPECT_EQ(column(table, 1), (QStringList{"2", "1", "1", "1"}));
    // The example is the latest, whatever order the games were kept in.
    EXPECT_EQ(column(table, 2), (QStringList{"6+2x5", "10-2+3", "2x(3+4)", "7x8"}));
    EXPECT_EQ(column(table, 3), (QStringList{"40", "5", "10", "54"}));

    // The chart: the same kinds and numbers, the most frequent the top bar (the last category).
    QChart* chart = w->findChild<QChartView*>("sbagliGrafico")->chart();
    EXPECT_EQ(chart->title(), "Gli sbagli più frequenti nelle ultime 20 partite");
    ASSERT_EQ(chart->series().size(), 1);
    auto* series = qobject_cast<QHorizontalBarSeries*>(chart->series()[0]);
    ASSERT_NE(series, nullptr);
    QBarSet* set = series->barSets().at(0);
    auto* axis = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
    ASSERT_NE(axis, nullptr);
    QStringList bottomUp = axis->categories();
    std::reverse(bottomUp.begin(), bottomUp.end());
    EXPECT_EQ(bottomUp, column(table, 0));
    ASSERT_EQ(set->count(), support::righe(table));
    for (int i = 0; i < set->count(); ++i)
        EXPECT_EQ(QString::number(set->at(set->count() - 1 - i)), support::cella(table, i, 1)) << i;

    // A player with no mistake kept: an empty table and a title that says so.
    pick(*w, "corto");
    EXPECT_EQ(support::righe(table), 0);
    QChart* empty = w->findChild<QChartView*>("sbagliGrafico")->chart();
    EXPECT_EQ(empty->title(), "Nessuno sbaglio registrato nelle ultime 20 partite");
    EXPECT_EQ(qobject_cast<QHorizontalBarSeries*>(empty->series()[0])->barSets()[0]->count(), 0);
}

// A wrong answer the child worked out line by line on la lavagna: their lines beside the
// right working, one row an answer, the latest first.
TEST_F(ProgressiTest, TheWorkingAChildWroteIsShownBesideTheRightOne) {
    {
        storico::Letture s = storico::Letture::apri(folder());
        storico::PartitaFinita p = support::partita("Sole", "2026-03-02 10:00:00", 0, 1, {}, 100);
        p.risposte.push_back(
            {"9-3+2", 8, "4", false, 3.0, engine::Sbaglio::PiuPrimaDelMeno, {"9-5", "= 4"}});
        ASSERT_TRUE(s.registra(p).ok) << s.errore();
    }
    auto w = open();
    pick(*w, "sole");
    auto* table = w->findChild<QTableView*>("lavoriTabella");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->accessibleName(), "Tabella dei passaggi scritti");
    ASSERT_EQ(support::righe(table), 1);
    EXPECT_EQ(support::cella(table, 0, 0), "9-3+2");
    EXPECT_EQ(support::cella(table, 0, 1), "4");
    EXPECT_EQ(support::cella(table, 0, 2), "9-5 = 4");
    EXPECT_EQ(support::cella(table, 0, 3), "8"); // a chain of + and - is one step
    EXPECT_EQ(support::cella(table, 0, 4), "Addizioni prima delle sottrazioni");
    // The mistakes' table names its first column for what it holds.
    auto* mistakes = w->findChild<QTableView*>("sbagliTabella");
    EXPECT_EQ(mistakes->model()->headerData(0, Qt::Horizontal).toString(), "Tipo di sbaglio");
    pick(*w, "corto");
    EXPECT_EQ(support::righe(table), 0);
}

// A child's stars of the path, a row a step: earned with its day, dimmed "da ripassare", the
// progress of a step begun, the others still to begin.
TEST_F(ProgressiTest, AChildsStarsOfThePathAreShownStepByStep) {
    {
        storico::Letture s = storico::Letture::apri(folder());
        storico::PartitaFinita p = support::partita("Sole", "2026-03-02 10:00:00", 8, 0, {}, 100);
        p.durataMinuti = 0;
        p.livello = 0;
        p.tappa = 3;
        storico::StatoPercorso path;
        path.stelle[0] = percorso::dopoGuadagno({}, 20514); // 2026-03-02
        path.stelle[1].spenta = true;
        path.stelle[2].finestra = "GGSGGG";
        p.percorso = path;
        ASSERT_TRUE(s.registra(p).ok) << s.errore();
    }
    auto w = open();
    pick(*w, "sole");
    auto* table = w->findChild<QTableView*>("stelleTabella");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(support::righe(table), 7);
    EXPECT_EQ(column(table, 2),
              (QStringList{"stella guadagnata", "da ripassare", "5 su 10 giuste", "da cominciare",
                           "da cominciare", "da cominciare", "da cominciare"}));
    EXPECT_EQ(support::cella(table, 0, 3), "02/03/2026");
    EXPECT_TRUE(support::cella(table, 2, 0).startsWith("3. "))
        << support::cella(table, 2, 0).toStdString();
}

// True when every tick of `axis` falls on a whole number.
bool wholeTicks(const QValueAxis* axis) {
    if (axis->min() != 0 || axis->tickCount() < 2)
        return false;
    const double step = axis->max() / (axis->tickCount() - 1);
    return step >= 1 && step == std::floor(step) && axis->labelFormat() == "%d";
}

// How far two colours are apart, the largest difference of their channels.
int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// Right answers green and wrong red as in the game, games of another board on a line of
// their own, counts on whole ticks, and the minutes drawn over the games of each week.
TEST_F(ProgressiTest, ChartsTellRightFromWrongAndBoardsApartOnWholeTicks) {
    {
        storico::Letture s = storico::Letture::apri(folder());
        storico::PartitaFinita corta = support::partita("Luna", "2026-03-21 10:00:00", 9, 3,
                                                        {"7+[6:3x2+(9-5)+(8-4)]"}, 1774087200);
        corta.durataMinuti = 5;
        corta.livello = 1;
        corta.secondi = 300;
        ASSERT_TRUE(s.registra(corta).ok);
    }
    auto w = open();
    pick(*w, "luna");

    const auto lines = w->findChild<QChartView*>("andamentoGrafico")->chart()->series();
    ASSERT_EQ(lines.size(), 2) << "a line a board";
    EXPECT_EQ(lines[0]->name(), "15 minuti, Terzo");
    EXPECT_EQ(lines[1]->name(), "5 minuti, Primo");
    auto* shorter = qobject_cast<QLineSeries*>(lines[1]);
    ASSERT_EQ(shorter->count(), 1);
    EXPECT_DOUBLE_EQ(shorter->at(0).y(), 75.0) << "9 right of 12, as a share";
    for (auto* line : lines) {
        const QColor c = qobject_cast<QLineSeries*>(line)->pen().color();
        EXPECT_GT(c.green(), std::max(c.red(), c.blue())) << "green, as right answers";
    }
    EXPECT_NE(qobject_cast<QLineSeries*>(lines[0])->pen().style(), shorter->pen().style());
    EXPECT_EQ(column(w->findChild<QTableView*>("andamentoTabella"), 5).last(), "Primo");

    const auto kinds = w->findChild<QChartView*>("tipiGrafico")->chart()->series();
    ASSERT_EQ(kinds.size(), 1);
    const auto sets = qobject_cast<QAbstractBarSeries*>(kinds[0])->barSets();
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0]->label(), "Esatte");
    EXPECT_EQ(sets[0]->color(), QColor(0x00, 0xC0, 0x00));
    EXPECT_EQ(sets[1]->label(), "Sbagliate");
    EXPECT_EQ(sets[1]->color(), QColor(0xFF, 0x00, 0x00));

    QChartView* view = w->findChild<QChartView*>("settimaneGrafico");
    QChart* weeks = view->chart();
    for (QAbstractAxis* axis : weeks->axes(Qt::Vertical)) {
        auto* values = qobject_cast<QValueAxis*>(axis);
        ASSERT_NE(values, nullptr);
        EXPECT_TRUE(wholeTicks(values))
            << axis->titleText().toStdString() << ": 0 to " << values->max() << " in "
            << values->tickCount() << " ticks, " << values->labelFormat().toStdString();
    }
    ASSERT_EQ(weeks->axes(Qt::Vertical).size(), 2);
    auto* gamesAxis = qobject_cast<QValueAxis*>(weeks->axes(Qt::Vertical, weeks->series()[0])[0]);
    EXPECT_EQ(gamesAxis->max(), 5) << "2 and 5 games";
    EXPECT_EQ(gamesAxis->tickCount(), 6);
    auto* minutes = qobject_cast<QLineSeries*>(weeks->series().value(1));
    ASSERT_NE(minutes, nullptr) << "the minutes, added after the bars";
    auto* minutesAxis = qobject_cast<QValueAxis*>(weeks->axes(Qt::Vertical, minutes)[0]);
    EXPECT_EQ(weeks->axes(Qt::Vertical, minutes)[0]->alignment(), Qt::AlignRight);
    EXPECT_EQ(minutesAxis->tickCount(), gamesAxis->tickCount()) << "their ticks meet";
    EXPECT_GE(minutesAxis->max(), 65);

    // Drawn: each point of the minutes shows in the line's colour, over the bar below it.
    w->findChild<QTabWidget*>("grafici")->setCurrentWidget(view->parentWidget());
    QApplication::processEvents();
    const QImage picture = view->viewport()->grab().toImage();
    const QColor line = minutes->pen().color();
    for (int i = 0; i < minutes->count(); ++i) {
        const QPointF at = weeks->mapToPosition(minutes->at(i), minutes);
        const QPoint pixel = view->mapFromScene(weeks->mapToScene(at)) * picture.devicePixelRatio();
        // Just below the point, where the bar of that week lies too.
        const QColor seen = picture.pixelColor(pixel + QPoint(0, 3));
        EXPECT_LE(distance(seen, line), 40) << "week " << i << ": " << seen.name().toStdString()
                                            << " where the line is " << line.name().toStdString();
    }
}

// An empty history: a short sentence in each chart, and no axes reading 01/01/70.
TEST_F(ProgressiTest, ChartsOfAnEmptyHistorySaySoInASentence) {
    QTemporaryDir empty;
    Progressi w(empty.path());
    w.show();
    // The player's page is drawn when its tab is shown.
    w.findChild<QTabWidget*>("schede")->setCurrentIndex(1);
    for (const char* chart : {"andamentoGrafico", "tipiGrafico", "settimaneGrafico"}) {
        QChart* c = w.findChild<QChartView*>(chart)->chart();
        EXPECT_TRUE(c->series().isEmpty()) << chart;
        EXPECT_TRUE(c->axes().isEmpty()) << chart;
        EXPECT_TRUE(c->title().startsWith("Nessuna partita ancora")) << chart;
    }
}

TEST_F(ProgressiTest, ExportsThePlayersGamesToTheChosenFile) {
    auto w = open();
    pick(*w, "sole");
    exportTo = dir_.filePath("sole.csv");
    EXPECT_TRUE(w->findChild<QPushButton*>("esporta")->isEnabled());
    w->findChild<QPushButton*>("esporta")->click();
    ASSERT_EQ(suggestions.size(), 1);
    EXPECT_TRUE(suggestions[0].endsWith("partite di sole.csv")) << suggestions[0].toStdString();

    QFile file(dir_.filePath("sole.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    storico::Letture s = storico::Letture::apri(folder());
    EXPECT_EQ(bytes.toStdString(), s.csv("sole"));
    EXPECT_EQ(bytes.count("\r\n"), 4); // the header and three games
    EXPECT_TRUE(w->findChild<QLabel*>("stato")->text().contains("sole.csv"));

    // Giving up in the dialog writes nothing.
    exportTo.clear();
    EXPECT_FALSE(w->esporta());
    // A file that cannot be written says so and keeps the window going.
    exportTo = dir_.filePath("nessuna/cartella/x.csv");
    EXPECT_FALSE(w->esporta());
    EXPECT_TRUE(w->findChild<QLabel*>("stato")->text().startsWith("Il file"));
}

TEST_F(ProgressiTest, TheSuggestedFileNameIsSafeAndAChosenNameKeepsItsExtension) {
    {
        storico::Letture s = storico::Letture::apri(folder());
        ASSERT_TRUE(s.registra(support::partita("../Niccol\u00F2/\u202Evsc.exe\n",
                                                "2026-04-01 10:00:00", 5, 1, {}, 1775030400))
                        .ok);
    }
    auto w = open();
    pick(*w, QString::fromUtf8(testo::chiave("../Niccol\u00F2/\u202Evsc.exe\n")));
    exportTo = dir_.filePath("senza estensione");
    ASSERT_TRUE(w->esporta());
    ASSERT_EQ(suggestions.size(), 1);
    EXPECT_EQ(QFileInfo(suggestions[0]).fileName(),
              QStringLiteral("partite di ..-Niccol\u00F2-vsc.exe.csv"));
    EXPECT_TRUE(QFile::exists(dir_.filePath("senza estensione.csv")));
    EXPECT_FALSE(QFile::exists(dir_.filePath("senza estensione")));
}

TEST_F(ProgressiTest, DeletesAPlayersHistoryOnlyAfterTheConfirmation) {
    auto w = open();
    pick(*w, "luna");
    auto* button = w->findChild<QPushButton*>("cancella");

    answer = false;
    button->click();
    EXPECT_EQ(asked, QStringList{"Luna"});
    EXPECT_EQ(storico::Letture::apri(folder()).andamento("luna").size(), 6u);
    EXPECT_EQ(w->findChild<QComboBox*>("giocatore")->count(), 4);

    answer = true;
    bool ended = false;
    QObject::connect(w.get(), &Progressi::cancellata, w.get(), [&](bool ok) {
        EXPECT_TRUE(ok);
        ended = true;
    });
    button->click();
    EXPECT_EQ(asked.size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 30000));
    storico::Letture s = storico::Letture::apri(folder());
    EXPECT_TRUE(s.andamento("luna").empty());
    EXPECT_EQ(s.andamento("sole").size(), 3u);
    auto* players = w->findChild<QComboBox*>("giocatore");
    EXPECT_EQ(players->findData("luna"), -1);
    EXPECT_EQ(players->count(), 3);
    EXPECT_FALSE(column(w->findChild<QTableView*>("classifica"), 1).contains("Luna"));
    EXPECT_TRUE(w->findChild<QLabel*>("stato")->text().contains("Luna"));
}

// The question asked through the real box, answered as a teacher answers it: only the button
// that says "Cancella" deletes; "Annulla", Esc and closing the box keep every game.
TEST_F(ProgressiTest, OnlyCancellaInTheRealBoxDeletesAPlayersHistory) {
    Progressi w(dir_.path());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    pick(w, "luna");
    auto* button = w.findChild<QPushButton*>("cancella");
    QSignalSpy ended(&w, &Progressi::cancellata);
    for (const support::Gesto gesto : support::kGestiCheTengono) {
        SCOPED_TRACE(support::nomeGesto(gesto));
        auto seen = support::premiERispondi(button, gesto);
        ASSERT_TRUE(seen.vista) << "no box asked";
        EXPECT_EQ(seen.titolo, "Cancellare la storia?");
        EXPECT_EQ(seen.testo, "Vuoi cancellare tutte le partite di Luna?");
        std::sort(seen.bottoni.begin(), seen.bottoni.end());
        EXPECT_EQ(seen.bottoni, (std::vector<std::string>{"Annulla", "Cancella"}));
        // Nothing started: the buttons stay enabled, the message line says nothing of it.
        EXPECT_TRUE(button->isEnabled());
        EXPECT_FALSE(w.findChild<QLabel*>("stato")->text().contains("Cancello"));
        EXPECT_FALSE(ended.wait(200));
        EXPECT_EQ(storico::Letture::apri(folder()).andamento("luna").size(), 6u);
    }
    EXPECT_EQ(w.findChild<QComboBox*>("giocatore")->findData("luna"),
              w.findChild<QComboBox*>("giocatore")->currentIndex());

    ASSERT_TRUE(support::premiERispondi(button, support::Gesto::Cancella).vista);
    ASSERT_TRUE(ended.count() > 0 || ended.wait(30000));
    EXPECT_TRUE(ended.at(0).at(0).toBool());
    storico::Letture s = storico::Letture::apri(folder());
    EXPECT_TRUE(s.andamento("luna").empty());
    EXPECT_EQ(s.andamento("sole").size(), 3u);
    EXPECT_TRUE(w.findChild<QLabel*>("stato")->text().contains(
        "Le partite di Luna sono state cancellate."));
}

// Many games of one player, over many days and on two boards: the chart and its table keep to
// a few hundred points, each standing for one board's games of a week, with the mean of a
// game; a game at an impossible moment stays in the table, off the axis.
TEST_F(ProgressiTest, AChartOverManyGamesHasAtMostAFewHundredPoints) {
    std::vector<storico::PartitaFinita> games;
    constexpr long long kDay = 86400;
    const long long start = 1717225200; // 2024-06-01, morning: 800 days of play, all past
    for (int i = 0; i < 2400; ++i) {
        const long long when = start + kDay * (i / 3) + 600 * (i % 3);
        const bool shortGame = i % 3 == 2;
        auto g = support::partita("Tanti", storico::istante(when).locale, shortGame ? 6 : 10,
                                  shortGame ? 6 : 2, {}, when);
        if (shortGame) {
            g.durataMinuti = 5;
            g.livello = 1;
        }
        games.push_back(std::move(g));
    }
    const long long flatBattery = 3600; // 1970
    games.push_back(
        support::partita("Tanti", storico::istante(flatBattery).locale, 10, 2, {}, flatBattery));
    storico::Letture s = storico::Letture::apri(folder());
    ASSERT_TRUE(s.registraTutte(games).ok) << s.errore();

    auto w = open();
    pick(*w, "tanti");
    QChart* chart = w->findChild<QChartView*>("andamentoGrafico")->chart();
    EXPECT_TRUE(chart->title().contains("settiman")) << chart->title().toStdString();
    const auto series = chart->series();
    ASSERT_EQ(series.size(), 2); // one line a board
    int points = 0;
    for (QAbstractSeries* one : series) {
        auto* line = qobject_cast<QLineSeries*>(one);
        ASSERT_NE(line, nullptr);
        EXPECT_GT(line->count(), 10);
        points += line->count();
        const double share = line->name().startsWith("5 minuti") ? 50.0 : 100.0 * 10 / 12;
        for (const QPointF& p : line->points()) {
            EXPECT_NEAR(p.y(), share, 1e-9) << line->name().toStdString();
            EXPECT_GT(p.x(), 1e12) << "a point of 1970 on the axis";
        }
    }
    EXPECT_LE(points, storico::kPuntiMassimi);
    auto* table = w->findChild<QTableView*>("andamentoTabella");
    ASSERT_EQ(support::righe(table), points + 1);
    int played = 0;
    for (int r = 0; r < support::righe(table); ++r)
        played += support::cella(table, r, 1).toInt();
    EXPECT_EQ(played, 2401);
    EXPECT_EQ(support::cella(table, 0, 2), "10,0"); // the mean of a game, not the sum of the group
    EXPECT_EQ(support::cella(table, support::righe(table) - 1, 0), "data non valida");
}

// The deletion of a player of many games runs beside the window's thread: an event posted
// as it begins is handled before it ends, and the window says it is at work meanwhile.
TEST_F(ProgressiTest, ADeletionLeavesTheWindowResponsive) {
    std::vector<std::string> exercises;
    for (int i = 0; i < 40; ++i)
        exercises.push_back("7x{[4+3x2+(6+5)+(8-4)]+" + std::to_string(i) + "}");
    std::vector<storico::PartitaFinita> games;
    for (int i = 0; i < 4000; ++i)
        games.push_back(
            support::partita("Molte", "2026-01-10 10:00:00", 30, 10, exercises, 1768035600LL + i));
    storico::Letture s = storico::Letture::apri(folder());
    ASSERT_TRUE(s.registraTutte(games).ok) << s.errore();

    auto w = open();
    pick(*w, "molte");
    answer = true;
    bool ended = false, handled = false, handledFirst = false;
    QObject::connect(w.get(), &Progressi::cancellata, w.get(), [&](bool ok) {
        EXPECT_TRUE(ok);
        ended = true;
        handledFirst = handled;
    });
    ASSERT_TRUE(w->cancella());
    QTimer::singleShot(0, w.get(), [&] { handled = true; });
    EXPECT_FALSE(ended) << "the deletion ran on the window's thread";
    EXPECT_FALSE(w->findChild<QPushButton*>("cancella")->isEnabled());
    EXPECT_TRUE(w->findChild<QLabel*>("stato")->text().startsWith("Cancello"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 60000));
    EXPECT_TRUE(handledFirst);
    EXPECT_TRUE(storico::Letture::apri(folder()).andamento("molte").empty());
    EXPECT_EQ(w->findChild<QComboBox*>("giocatore")->findData("molte"), -1);
    EXPECT_TRUE(w->findChild<QLabel*>("stato")->text().contains("Molte"));
}

TEST_F(ProgressiTest, EveryControlHasAnItalianNameAndDescription) {
    auto w = open();
    int checked = 0;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c) ||
                             qobject_cast<QTableView*>(c) || qobject_cast<QTabWidget*>(c) ||
                             qobject_cast<QChartView*>(c);
        // Buttons that Qt makes inside its own widgets (tab scrollers, table corners) are
        // theirs.
        if (!control || c->objectName().startsWith("qt_") ||
            (c->objectName().isEmpty() && qobject_cast<QAbstractButton*>(c)))
            continue;
        ++checked;
        EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
        EXPECT_FALSE(c->accessibleDescription().isEmpty())
            << c->metaObject()->className() << " " << c->objectName().toStdString() << " "
            << c->accessibleName().toStdString();
    }
    EXPECT_GE(checked, 13);
}

TEST_F(ProgressiTest, AHistoryThatCannotBeReadIsSaidAndTheWindowStillOpens) {
    QTemporaryDir other;
    Progressi w(other.filePath("non/esiste"));
    w.show();
    EXPECT_TRUE(w.findChild<QLabel*>("stato")->text().startsWith("Le partite non si possono"));
    EXPECT_EQ(w.findChild<QComboBox*>("giocatore")->count(), 0);
}

// A history that fails while the window reads it is said so, never shown as one without games.
TEST_F(ProgressiTest, AReadThatFailsAfterTheOpeningIsSaidOnTheMessageLine) {
    auto w = open();
    pick(*w, "sole");
    auto* stato = w->findChild<QLabel*>("stato");
    ASSERT_FALSE(stato->text().contains("non si possono leggere")) << stato->text().toStdString();
    // Another program takes the tables away under the open window.
    ASSERT_TRUE(support::sqlRun(std::filesystem::path(folder()) / "storico.sqlite",
                                "DROP TABLE risposte; DROP TABLE partite;"));
    w->aggiorna();
    EXPECT_TRUE(stato->text().startsWith("Le partite non si possono leggere: errore imprevisto"))
        << stato->text().toStdString();
}

TEST_F(ProgressiTest, ADamagedHistoryIsSaidToBeKeptAside) {
    QTemporaryDir other;
    QFile bad(other.filePath("storico.sqlite"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, 'q'));
    bad.close();
    Progressi w(other.path());
    EXPECT_TRUE(w.findChild<QLabel*>("stato")->text().contains("storico-danneggiato-"))
        << w.findChild<QLabel*>("stato")->text().toStdString();
}

// A game that ends while the window is open shows in it: the watch on the history's files
// reads it again a moment later, keeping the player shown.
TEST_F(ProgressiTest, AGameThatEndsWhileTheWindowIsOpenAppearsInIt) {
    auto w = open();
    pick(*w, "sole");
    auto* players = w->findChild<QComboBox*>("giocatore");
    ASSERT_EQ(players->findText("Nuovo (1 partita)"), -1);
    {
        storico::Letture s = storico::Letture::apri(folder());
        ASSERT_TRUE(
            s.registra(support::partita("Nuovo", "2026-04-02 10:00:00", 7, 1, {}, 1775124000)).ok);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return players->findText("Nuovo (1 partita)") >= 0; }, 5000))
        << items(players).join(", ").toStdString();
    EXPECT_EQ(players->currentData().toString(), "sole") << "the player shown stays shown";
    // Nothing changed since: no reading again.
    EXPECT_FALSE(w->rileggiSeCambiato());
}

// The window coming to the front reads the history again at once, should a change have
// slipped past the watch.
TEST_F(ProgressiTest, AGameThatEndedShowsWhenTheWindowComesToTheFront) {
    auto w = open();
    auto* players = w->findChild<QComboBox*>("giocatore");
    {
        storico::Letture s = storico::Letture::apri(folder());
        ASSERT_TRUE(
            s.registra(support::partita("Davanti", "2026-04-02 10:00:00", 7, 1, {}, 1775124000))
                .ok);
    }
    // No turn of the event loop: the watch has not spoken yet.
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(w.get(), &activation);
    EXPECT_GE(players->findText("Davanti (1 partita)"), 0)
        << items(players).join(", ").toStdString();

    // Brought to the front by a second start: restored when minimised, the history read.
    w->showMinimized();
    QApplication::processEvents();
    w->inPrimoPiano();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());
}

// The place of the account's window: one holder at a time; a later start's request reaches
// the holder, which is asked to show its window and says it did.
TEST(UnicaFinestra, ASecondStartAsksTheFirstToShowItsWindow) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString address = runtime.filePath("quorvani-progressi");
    Unica first(address);
    ASSERT_TRUE(first.prendi());
    int calls = 0;
    QObject::connect(&first, &Unica::chiamata, [&] { ++calls; });

    Unica second(address);
    EXPECT_FALSE(second.prendi()) << "the place is taken";
    // The request waits for an answer: it runs beside the holder's event loop.
    std::atomic<int> answered = -1;
    std::thread caller([&] { answered = Unica(address).chiama(5000) ? 1 : 0; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered >= 0; }, 8000));
    caller.join();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(calls, 1);

    // Nobody holds a place nobody took: a request finds no answer.
    QTemporaryDir other;
    EXPECT_FALSE(Unica(other.filePath("quorvani-progressi")).chiama(300));
}

// The real program: a second start while the first is open ends at once with status 0 and
// leaves one window; after the first is gone, even killed, a start opens its own.
TEST(UnicaFinestra, TheProgramOpensOneWindowPerAccount) {
    QTemporaryDir runtime, data;
    ASSERT_TRUE(runtime.isValid() && data.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const auto start = [&](QProcess& p) {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(QUORVANI_PROGRESSI), {data.path()});
        return p.waitForStarted(5000);
    };
    const QString socket = runtime.filePath("quorvani-progressi");

    QProcess first;
    ASSERT_TRUE(start(first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 10000))
        << "the first start listens";
    QProcess second;
    ASSERT_TRUE(start(second));
    EXPECT_TRUE(second.waitForFinished(10000)) << "the second start ends by itself";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running) << "the first window stays open";

    // Killed, the first leaves its lock and socket behind: the next start takes them over.
    first.kill();
    first.waitForFinished(5000);
    QProcess third;
    ASSERT_TRUE(start(third));
    EXPECT_FALSE(third.waitForFinished(1500)) << "a start after the first is gone stays open";
    third.kill();
    third.waitForFinished(5000);
}

// On a small laptop's screen (1024x600, where a desktop's panel leaves about 570 pixels of
// height): the whole window with its title bar fits, and the message line shows a long
// message in full. Run on such a screen by the test test_progressi_1024x600.
TEST_F(ProgressiTest, FitsASmallLaptopsScreenWithItsMessageLineInSight) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (screen.size() != QSize(1024, 600))
        GTEST_SKIP() << "runs on a 1024x600 screen (test_progressi_1024x600), not "
                     << screen.width() << "x" << screen.height();
    auto w = open();
    const QRect room = w->screen()->availableGeometry();
    EXPECT_TRUE(room.contains(w->frameGeometry()))
        << w->frameGeometry().width() << "x" << w->frameGeometry().height();
    // Where a panel leaves 570 pixels of height, it opens with room for a title bar and
    // borders of 40 pixels; it is tried at that size below.
    const QSize opening = Progressi::misuraPer(QSize(1024, 570));
    EXPECT_LE(opening.height() + 40, 570);
    EXPECT_LE(opening.width() + 16, 1024);
    w->resize(opening);
    QApplication::processEvents();
    EXPECT_EQ(w->size(), opening) << "its contents need no more";
    EXPECT_LE(w->minimumSizeHint().height(), opening.height());

    w->findChild<QTabWidget*>("schede")->setCurrentIndex(1);
    pick(*w, "sole");
    QDir(dir_.path()).mkpath("una cartella dal nome lungo/come quelle dei documenti/di una scuola");
    exportTo = dir_.filePath("una cartella dal nome lungo/come quelle dei documenti/di una scuola/"
                             "le partite di sole per la maestra.csv");
    ASSERT_TRUE(w->esporta());
    QApplication::processEvents();
    auto* message = w->findChild<QLabel*>("stato");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().contains("per la maestra.csv"));
    EXPECT_TRUE(message->isVisible());
    const QRect shown(message->mapTo(w.get(), QPoint(0, 0)), message->size());
    EXPECT_TRUE(w->rect().contains(shown)) << "the message line lies inside the window";
    EXPECT_GE(message->height(), message->heightForWidth(message->width()))
        << "every line of the message shows";
    EXPECT_FALSE(message->visibleRegion().isEmpty());
    EXPECT_EQ(message->visibleRegion().boundingRect(), message->rect());
    // Still within the screen after the message.
    EXPECT_TRUE(room.contains(w->frameGeometry()));
    for (const char* chart : {"andamentoGrafico", "tipiGrafico", "settimaneGrafico"})
        EXPECT_GE(w->findChild<QChartView*>(chart)->minimumHeight(), 100) << chart;
}

} // namespace

namespace {

// The menu entry of the game starts the window's own program, quorvani-progressi, from the
// game's folder (here the test's), handing it the data folder; without the program the player
// is told so and the game goes on.
class ProgressiDalMenu : public ::testing::Test {
  protected:
    void TearDown() override { QFile::remove(program()); }

    static QString program() {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/quorvani-progressi");
    }

    // Starts a game and chooses "Progressi e classifica..." in its "Scuola" menu.
    void choose() {
        programma = std::make_unique<Programma>(fake.world);
        programma->start();
        auto* entry = programma->tavola()->findChild<QAction*>(QStringLiteral("progressi"));
        ASSERT_NE(entry, nullptr);
        entry->trigger();
    }

    FakeWorld fake;
    std::unique_ptr<Programma> programma;
};

TEST_F(ProgressiDalMenu, StartsTheProgramBesideTheGameWithTheDataFolder) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString said = out.filePath(QStringLiteral("argomenti"));
    QFile script(program());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                     .arg(said)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    choose();
    QFile args(said);
    EXPECT_TRUE(QTest::qWaitFor([&] { return args.exists(); }, 5000));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()),
              QString::fromUtf8(programma->tavola()->dirsistema()) + QLatin1Char('|'));
    EXPECT_FALSE(fake.dialogs.log.join('\n').contains(QStringLiteral("progressi")));
}

TEST_F(ProgressiDalMenu, WithoutTheProgramThePlayerIsToldAndTheGameGoesOn) {
    QFile::remove(program());
    choose();
    EXPECT_EQ(fake.dialogs.log.back(),
              QStringLiteral("box:Gioca con le quorvani:Impossibile aprire i progressi."));
    EXPECT_TRUE(programma->tavola()->isVisible());
}

// A name is only text: whatever a child typed (markup, a picture that reads a device, marks
// that turn the text around, a name as long as a page, a path, a spreadsheet formula), every
// view shows it as typed, and the export writes a safe file name and an inert cell.
TEST(NomiOstili, EveryViewShowsANameAsTypedAndTheExportStaysSafe) {
    const std::vector<std::string> names = {"<b>Bruno</b>",
                                            "<img src=\"/dev/zero\">",
                                            "\u202Eaznom",
                                            std::string(10000, 'z'),
                                            "Zoë \U0001F98A",
                                            "Lu\"ca' \"",
                                            "../../etc/x",
                                            "=1+1",
                                            "+39",
                                            "-2",
                                            "@SOMMA(A1)"};
    for (const std::string& nome : names) {
        SCOPED_TRACE(nome.substr(0, 40));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        {
            storico::Letture s = storico::Letture::apri(dir.path().toStdString());
            ASSERT_TRUE(
                s.registra(support::partita(nome, "2026-03-10 10:00:00", 7, 1, {}, 1773136800)).ok);
        }
        const QString shown = QString::fromUtf8(nome);
        QStringList suggested;
        const QString target = dir.filePath(QStringLiteral("export.csv"));
        Progressi w(dir.path());
        w.setSceltaFile([&](QWidget*, const QString& s) {
            suggested << s;
            return target;
        });
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

        auto* players = w.findChild<QComboBox*>("giocatore");
        ASSERT_EQ(players->count(), 1);
        EXPECT_TRUE(players->itemText(0).startsWith(shown));
        EXPECT_LE(w.width(), 2000) << "a long name does not widen the window";
        auto* board = w.findChild<QTableView*>("classifica");
        ASSERT_EQ(support::righe(board), 1);
        EXPECT_EQ(support::cella(board, 0, 1), shown);

        ASSERT_TRUE(w.esporta());
        auto* state = w.findChild<QLabel*>("stato");
        EXPECT_EQ(state->textFormat(), Qt::PlainText);
        EXPECT_TRUE(state->text().contains(shown));
        ASSERT_EQ(suggested.size(), 1);
        const QString fileName = QFileInfo(suggested[0]).fileName();
        EXPECT_TRUE(fileName.endsWith(QStringLiteral(".csv"))) << fileName.toStdString();
        EXPECT_FALSE(fileName.contains(QLatin1Char('/')));
        EXPECT_FALSE(fileName.startsWith(QLatin1Char('.')) ||
                     fileName.startsWith(QLatin1Char('-')));
        EXPECT_LE(fileName.toUtf8().size(), 255);
        // No way out of the folder offered: cleaning the path leaves it in the same folder.
        EXPECT_EQ(QFileInfo(QDir::cleanPath(suggested[0])).absolutePath(),
                  QFileInfo(suggested[0]).absolutePath());
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(written.readAll());
        // A cell that a spreadsheet would run as a formula starts with an apostrophe.
        const bool formula = std::string("=+-@").find(nome[0]) != std::string::npos;
        if (formula) {
            EXPECT_TRUE(csv.contains(QLatin1Char('\'') + shown)) << csv.toStdString();
        } else {
            QString quoted = shown;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            EXPECT_TRUE(csv.contains(quoted)) << csv.left(200).toStdString();
        }

        const auto question = Progressi::domandaCancella(&w, shown);
        EXPECT_EQ(question.box->textFormat(), Qt::PlainText);
        EXPECT_TRUE(question.box->text().contains(shown));
    }
}

} // namespace
