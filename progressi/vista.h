// What the pages of the progress window and the teacher's dialog are built with: the texts of
// dates, levels, boards and kinds of mistake, the colours of the charts, and the tables and
// chart views each page holds, named for a screen reader.
#pragma once

#include "engine/diagnosi.h"
#include "storico/grafici.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QValueAxis;
class QWidget;

namespace vista {

// "2026-03-15 10:12:05" as the Italian short date, 15/03/2026.
QString shortDate(const std::string& locale);

// A level as the history numbers it, by its name: "Terzo"; a number no level has stays a number.
QString levelName(int livello);

// A board by its length and its level, and what the level holds: "15 minuti, Terzo:
// parentesi tonde, quadre e graffe".
QString boardName(int durata, int livello);

// A board in a chart's legend, where room is short: "15 minuti, Terzo".
QString boardShortName(int durata, int livello);

// `part` of `whole` as a whole percentage, "83 %"; "-" when `whole` is 0.
QString percent(int part, int whole);

// A kind of mistake as a teacher names it.
QString kindName(engine::Sbaglio sbaglio);

// "nelle ultime 20 partite": the games the mistakes are counted over.
QString latestGames();

// What a chart says in place of its axes while there is nothing to draw.
extern const QString kNessunaPartita;
extern const QString kNessunaRisposta;

// Right answers in green and wrong ones in red, as the game counts them.
extern const QColor kVerde;
extern const QColor kRosso;
// The games of each week, and the minutes played drawn over them in a colour of their own.
extern const QColor kColorePartite;
extern const QColor kColoreMinuti;

// Gives `w` its object name and what a screen reader says of it.
void name(QWidget* w, const char* objectName, const QString& accessibleName,
          const QString& description);

// A push button reading `text`, whose name for a screen reader is that text without its
// mnemonic and its dots.
QPushButton* makeButton(QWidget* parent, const QString& text, const char* objectName,
                        const QString& description);

// A message line: plain text (it names players, whose names are only text), wrapped, and
// selectable so that a teacher can copy what it says.
QLabel* makeMessageLine(QWidget* parent, const char* objectName, const QString& accessibleName,
                        const QString& description);

// A drop-down after its label, in a row of its own that more buttons may join.
struct Scelta {
    QHBoxLayout* riga = nullptr;
    QComboBox* box = nullptr;
};
// `etichetta` with its mnemonic is the box's buddy; a `largo` box keeps the room of 24
// characters whatever its items, so that a long name does not widen the window.
Scelta makeChoice(QWidget* parent, const QString& etichetta, const char* objectName,
                  const QString& accessibleName, const QString& description, bool largo = false);

// A board as an item of a drop-down, which keeps its length and level.
void addBoard(QComboBox* box, int durata, int livello);
struct Tabellone {
    int durata = 0;
    int livello = 0;
};
// The board chosen in `box`; the standard game's while none is.
Tabellone chosenBoard(const QComboBox* box);

// The arrows Qt puts on a tab bar too narrow for its tabs speak English: name them in Italian.
void nameTabScrollers(QTabWidget* tabs);

// The rows a table of the window shows, as texts: the model each table reads, which a chart
// beside it may read too (Qt Charts' model mappers). The first column and the columns said
// read from the left, the numbers of the others from the right.
class Righe : public QAbstractTableModel {
  public:
    explicit Righe(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setHeaders(const QStringList& headers);
    // Replaces every row; `sinistra`: the columns after the first that read from the left.
    void setRows(std::vector<QStringList> rows, QList<int> sinistra = {});

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    QStringList headers_;
    std::vector<QStringList> rows_;
    QList<int> sinistra_;
};

// A read-only table of whole rows with `headers` over a Righe of its own, which Tab leaves
// rather than walks through.
QTableView* makeTable(QWidget* parent, const QStringList& headers);

// The rows of a table makeTable() made.
Righe* righeDi(QTableView* table);

// A chart view that takes the focus, its legend below, low enough for a small laptop.
QChartView* makeChartView(QWidget* parent);

// Replaces the chart of `view` by an empty one titled `title`, and gives it back.
QChart* freshChart(QChartView* view, const QString& title);

// An axis of whole numbers `scala` reads, a tick at every step.
void wholeTicks(QValueAxis* axis, const storico::Scala& scala);

// A chart above and its numbers below, in one page of the tabs.
QWidget* chartPage(QWidget* parent, QChartView* view, QTableView* table);

} // namespace vista
