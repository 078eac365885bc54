// The window "I miei progressi" offscreen, over a real history file: what the classifica and
// the player's pages show, that the chart and its table carry the same numbers, the export
// and the deletion (answered without a modal box), a name for every control; and the game's
// menu entry, which starts the window's own program.
#include "gioco/programma.h"
#include "gioco/tavola.h"
#include "progressi/progressi.h"
#include "storico/storico.h"
#include "support/fakes.h"
#include "support/partite.h"

#include <QAbstractButton>
#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

QStringList column(QTableWidget* t, int c) {
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << (t->item(r, c) ? t->item(r, c)->text() : QString());
    return out;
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
        storico::Storico s = storico::Storico::apri(folder());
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
    EXPECT_EQ(items(boards),
              (QStringList{"15 minuti, livello 3 (la partita normale)", "5 minuti, livello 1"}));
    auto* table = w->findChild<QTableWidget*>("classifica");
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
              QStringList{"15 minuti, livello 3 (la partita normale)"});
    EXPECT_EQ(w.findChild<QTableWidget*>("classifica")->rowCount(), 0);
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

    auto* games = w->findChild<QTableWidget*>("andamentoTabella");
    EXPECT_EQ(column(games, 0), (QStringList{"10/03/2026", "12/03/2026", "15/03/2026"}));
    EXPECT_EQ(column(games, 1), (QStringList{"30", "45", "33"}));
    EXPECT_EQ(column(games, 2), (QStringList{"2", "2", "2"}));
    const auto series = w->findChild<QChartView*>("andamentoGrafico")->chart()->series();
    ASSERT_EQ(series.size(), 2);
    auto* right = qobject_cast<QLineSeries*>(series[0]);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->name(), "Esatte");
    ASSERT_EQ(right->count(), 3);
    EXPECT_EQ(right->at(1).y(), 45);
    EXPECT_EQ(qobject_cast<QLineSeries*>(series[1])->at(2).y(), 2);

    auto* kinds = w->findChild<QTableWidget*>("tipiTabella");
    EXPECT_EQ(column(kinds, 0), (QStringList{"( )", "[ ]", "{ }", "x", ":"}));
    EXPECT_EQ(column(kinds, 1), (QStringList{"6", "6", "3", "6", "3"}));
    EXPECT_EQ(column(kinds, 2), (QStringList{"6", "6", "3", "6", "3"}));
    EXPECT_EQ(column(kinds, 4), (QStringList{"100 %", "100 %", "100 %", "100 %", "100 %"}));
    const auto bars = w->findChild<QChartView*>("tipiGrafico")->chart()->series();
    ASSERT_EQ(bars.size(), 1);
    QBarSet* set = qobject_cast<QBarSeries*>(bars[0])->barSets().at(0);
    ASSERT_EQ(set->count(), 5);
    EXPECT_EQ(set->at(2), 100.0);

    // 2026-03-09 and 2026-03-16 are Mondays.
    auto* weeks = w->findChild<QTableWidget*>("settimaneTabella");
    EXPECT_EQ(column(weeks, 0), (QStringList{"09/03/2026"}));
    EXPECT_EQ(column(weeks, 1), (QStringList{"3"}));
    EXPECT_EQ(column(weeks, 2), (QStringList{"45"}));
    pick(*w, "luna");
    EXPECT_EQ(column(weeks, 0), (QStringList{"09/03/2026", "16/03/2026"}));
    EXPECT_EQ(column(weeks, 1), (QStringList{"2", "4"}));
    EXPECT_EQ(w->findChild<QTableWidget*>("andamentoTabella")->rowCount(), 6);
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
    storico::Storico s = storico::Storico::apri(folder());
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

TEST_F(ProgressiTest, DeletesAPlayersHistoryOnlyAfterTheConfirmation) {
    auto w = open();
    pick(*w, "luna");
    auto* button = w->findChild<QPushButton*>("cancella");

    answer = false;
    button->click();
    EXPECT_EQ(asked, QStringList{"Luna"});
    EXPECT_EQ(storico::Storico::apri(folder()).andamento("luna").size(), 6u);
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
    storico::Storico s = storico::Storico::apri(folder());
    EXPECT_TRUE(s.andamento("luna").empty());
    EXPECT_EQ(s.andamento("sole").size(), 3u);
    auto* players = w->findChild<QComboBox*>("giocatore");
    EXPECT_EQ(players->findData("luna"), -1);
    EXPECT_EQ(players->count(), 3);
    EXPECT_FALSE(column(w->findChild<QTableWidget*>("classifica"), 1).contains("Luna"));
    EXPECT_TRUE(w->findChild<QLabel*>("stato")->text().contains("Luna"));
}

// Many games of one player, over many days: the chart and its table keep to a few hundred
// points, each standing for the games of some weeks, with the mean of a game.
TEST_F(ProgressiTest, AChartOverManyGamesHasAtMostAFewHundredPoints) {
    std::vector<storico::PartitaFinita> games;
    constexpr long long kDay = 86400;
    const long long start = 1756710000; // 2025-09-01, morning
    for (int i = 0; i < 2400; ++i) {
        const long long when = start + kDay * (i / 3) + 600 * (i % 3);
        games.push_back(support::partita("Tanti", storico::istante(when).locale, 10, 2, {}, when));
    }
    storico::Storico s = storico::Storico::apri(folder());
    ASSERT_TRUE(s.registraTutte(games).ok) << s.errore();

    auto w = open();
    pick(*w, "tanti");
    const auto series = w->findChild<QChartView*>("andamentoGrafico")->chart()->series();
    ASSERT_EQ(series.size(), 2);
    auto* right = qobject_cast<QLineSeries*>(series[0]);
    ASSERT_NE(right, nullptr);
    EXPECT_GT(right->count(), 10);
    EXPECT_LE(right->count(), storico::kPuntiMassimi);
    auto* table = w->findChild<QTableWidget*>("andamentoTabella");
    EXPECT_EQ(table->rowCount(), right->count());
    EXPECT_EQ(right->at(1).y(), 10.0); // the mean of a game, not the sum of the group
    EXPECT_EQ(table->item(1, 2)->text(), "10,0");
    int played = 0;
    for (int r = 0; r < table->rowCount(); ++r)
        played += table->item(r, 1)->text().toInt();
    EXPECT_EQ(played, 2400);
    EXPECT_TRUE(
        w->findChild<QChartView*>("andamentoGrafico")->chart()->title().contains("settiman"));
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
    storico::Storico s = storico::Storico::apri(folder());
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
    EXPECT_TRUE(storico::Storico::apri(folder()).andamento("molte").empty());
    EXPECT_EQ(w->findChild<QComboBox*>("giocatore")->findData("molte"), -1);
    EXPECT_TRUE(w->findChild<QLabel*>("stato")->text().contains("Molte"));
}

TEST_F(ProgressiTest, EveryControlHasAnItalianNameAndDescription) {
    auto w = open();
    int checked = 0;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c) ||
                             qobject_cast<QTableWidget*>(c) || qobject_cast<QTabWidget*>(c) ||
                             qobject_cast<QChartView*>(c);
        // Buttons that Qt makes inside its own widgets (tab scrollers, table corners) are theirs.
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
              QString::fromStdString(programma->tavola()->dirsistema()) + QLatin1Char('|'));
    EXPECT_FALSE(fake.dialogs.log.join('\n').contains(QStringLiteral("progressi")));
}

TEST_F(ProgressiDalMenu, WithoutTheProgramThePlayerIsToldAndTheGameGoesOn) {
    QFile::remove(program());
    choose();
    EXPECT_EQ(fake.dialogs.log.back(),
              QStringLiteral("box:Gioca con le quorvani:Impossibile aprire i progressi."));
    EXPECT_TRUE(programma->tavola()->isVisible());
}

} // namespace
