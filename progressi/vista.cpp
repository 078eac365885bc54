/*
 * Makes the texts, colours and widgets that the pages are built from. makeTable puts a Righe,
 * parented to the view, under each table; righeDi casts back to that model, and setRows replaces
 * every row with a model reset. Charts are rebuilt rather than edited: freshChart swaps in an
 * empty chart and deletes the old one. makeChoice and chartPage put widgets together into a
 * labelled row and a chart-over-table page.
 */
#include "progressi/vista.h"

#include "assets/assets.h"
#include "game/impostazioni.h"
#include "storico/letture.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QValueAxis>
#include <cmath>

namespace vista {

QString shortDate(const std::string& locale) {
    const QDate d =
        QDate::fromString(QString::fromUtf8(locale.substr(0, 10)), QStringLiteral("yyyy-MM-dd"));
    // When the first ten characters are not a date, the whole text is shown unchanged rather than
    // an empty cell.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString::fromUtf8(locale);
}

QString levelName(int livello) {
    const auto known = game::livelloDaNumero(livello);
    // A number that livelloDaNumero does not recognise is shown as plain digits.
    return known ? QString::fromUtf8(game::nomeLivello(*known)) : QString::number(livello);
}

namespace {

// A length as a board names it: "15 minuti", or "Senza limite di tempo".
QString lengthName(int durata) {
    // kSenzaLimite is tested first, so its value never appears as "N minuti".
    return durata == game::kSenzaLimite ? QStringLiteral("Senza limite di tempo")
                                        : QStringLiteral("%1 minuti").arg(durata);
}

} // namespace

QString boardName(int durata, int livello) {
    const auto known = game::livelloDaNumero(livello);
    QString text = QStringLiteral("%1, %2").arg(
        lengthName(durata), known ? QString::fromUtf8(game::descrizioneLivello(*known))
                                  : QStringLiteral("livello %1").arg(livello));
    // The suffix needs both the standard length and the standard level.
    if (durata == game::kDurataStandard && livello == game::kNumeroLivelloStandard)
        text += QStringLiteral(" (la partita normale)");
    return text;
}

QString boardShortName(int durata, int livello) {
    return QStringLiteral("%1, %2").arg(lengthName(durata), levelName(livello));
}

QString percent(int part, int whole) {
    if (whole == 0)
        return QStringLiteral("-");
    // The product is taken in double, so 5 of 6 gives 83.33, rounded to "83 %" instead of
    // truncating to 0. lround rounds halves away from zero: 1 of 200 is 0.5, which gives "1 %".
    return QString::number(std::lround(100.0 * part / whole)) + QStringLiteral(" %");
}

QString kindName(engine::Sbaglio sbaglio) {
    return QString::fromUtf8(std::string(engine::nome(sbaglio)));
}

QString latestGames() {
    return QStringLiteral("nelle ultime %1 partite").arg(storico::kPartiteRecenti);
}

const QString kNessunaPartita =
    QStringLiteral("Nessuna partita ancora: gioca, e qui vedrai i tuoi progressi.");
const QString kNessunaRisposta = QStringLiteral("Nessuna risposta ancora in queste partite.");

// In a QRgb the top byte is alpha, so the OR makes the colour fully opaque whatever the asset
// constant holds there.
const QColor kVerde = QColor::fromRgb(0xFF000000u | assets::kColoreEsatte);
const QColor kRosso = QColor::fromRgb(0xFF000000u | assets::kColoreErrate);
const QColor kColorePartite = QColor::fromRgb(0xFF8FB3E8u);
const QColor kColoreMinuti = QColor::fromRgb(0xFFB34700u);

void name(QWidget* w, const char* objectName, const QString& accessibleName,
          const QString& description) {
    w->setObjectName(QString::fromLatin1(objectName));
    w->setAccessibleName(accessibleName);
    w->setAccessibleDescription(description);
}

QPushButton* makeButton(QWidget* parent, const QString& text, const char* objectName,
                        const QString& description) {
    auto* button = new QPushButton(text, parent);
    QString spoken = text;
    // "&Esporta..." is spoken as "Esporta": every '&' goes, then one trailing "..." goes.
    spoken.remove(QLatin1Char('&'));
    if (spoken.endsWith(QStringLiteral("...")))
        spoken.chop(3);
    name(button, objectName, spoken, description);
    return button;
}

QLabel* makeMessageLine(QWidget* parent, const char* objectName, const QString& accessibleName,
                        const QString& description) {
    auto* line = new QLabel(parent);
    // Plain text, so a player's name that looks like markup is shown exactly as typed.
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    name(line, objectName, accessibleName, description);
    return line;
}

Scelta makeChoice(QWidget* parent, const QString& etichetta, const char* objectName,
                  const QString& accessibleName, const QString& description, bool largo) {
    auto* label = new QLabel(etichetta, parent);
    auto* box = new QComboBox(parent);
    if (largo) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // Sized to 24 characters rather than to its longest item.
        box->setMinimumContentsLength(24);
    }
    name(box, objectName, accessibleName, description);
    // With the box as its buddy, the label's mnemonic moves the focus to the box.
    label->setBuddy(box);
    auto* riga = new QHBoxLayout();
    riga->addWidget(label);
    riga->addWidget(box, 1);
    // The row has no parent layout yet; the caller adds it to one, and can append more widgets
    // first.
    return {riga, box};
}

void addBoard(QComboBox* box, int durata, int livello) {
    // The index is taken before addItem, so it is the index the new item gets; durata goes in
    // UserRole and livello in UserRole + 1, where chosenBoard reads them back.
    const int i = box->count();
    box->addItem(boardName(durata, livello));
    box->setItemData(i, durata, Qt::UserRole);
    box->setItemData(i, livello, Qt::UserRole + 1);
}

Tabellone chosenBoard(const QComboBox* box) {
    // -1 means an empty box or no current item.
    if (box->currentIndex() < 0)
        return {game::kDurataStandard, game::kNumeroLivelloStandard};
    return {box->currentData(Qt::UserRole).toInt(), box->currentData(Qt::UserRole + 1).toInt()};
}

void nameTabScrollers(QTabWidget* tabs) {
    for (auto* b : tabs->tabBar()->findChildren<QToolButton*>()) {
        // Any tool button not named ScrollLeftButton gets the name of the right-hand arrow.
        const bool left = b->objectName() == QLatin1String("ScrollLeftButton");
        b->setAccessibleName(left ? QStringLiteral("Schede precedenti")
                                  : QStringLiteral("Schede successive"));
        b->setAccessibleDescription(QStringLiteral("Mostra le schede che non entrano nella barra"));
    }
}

void Righe::setHeaders(const QStringList& headers) {
    // A reset rather than a header-change signal, because the number of columns may change too.
    beginResetModel();
    headers_ = headers;
    endResetModel();
}

void Righe::setRows(std::vector<QStringList> rows, QList<int> sinistra) {
    beginResetModel();
    rows_ = std::move(rows);
    sinistra_ = std::move(sinistra);
    endResetModel();
}

int Righe::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int Righe::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant Righe::data(const QModelIndex& index, int role) const {
    // rowCount() and columnCount() with their default invalid parent, so an index left over from
    // before a reset gives nothing.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const QStringList& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return index.column() < row.size() ? row[index.column()] : QString();
    if (role == Qt::TextAlignmentRole) {
        // Column 0 reads from the left whatever `sinistra` holds.
        const bool left = index.column() == 0 || sinistra_.contains(index.column());
        return QVariant::fromValue(Qt::Alignment(left ? Qt::AlignLeft | Qt::AlignVCenter
                                                      : Qt::AlignRight | Qt::AlignVCenter));
    }
    return {};
}

QVariant Righe::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers and other roles fall back to the base class; makeTable hides the vertical header
    // in any case.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < headers_.size())
        return headers_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

QTableView* makeTable(QWidget* parent, const QStringList& headers) {
    auto* t = new QTableView(parent);
    // Parented to the view, so it goes with the table; righeDi depends on this model staying the
    // view's model.
    auto* righe = new Righe(t);
    righe->setHeaders(headers);
    t->setModel(righe);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setAlternatingRowColors(true);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    // With Tab key navigation off, Tab moves the focus to the next widget instead of to the next
    // cell.
    t->setTabKeyNavigation(false);
    return t;
}

Righe* righeDi(QTableView* table) {
    // An unchecked cast, valid only for views that makeTable built.
    return static_cast<Righe*>(table->model());
}

QChartView* makeChartView(QWidget* parent) {
    // The same settings as freshChart, so the first chart shown matches the ones that later
    // replace it.
    auto* chart = new QChart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    // Low enough that the window fits a small laptop's screen with its message line.
    view->setMinimumHeight(140);
    // StrongFocus lets a keyboard user Tab to the chart, so a screen reader can announce it.
    view->setFocusPolicy(Qt::StrongFocus);
    return view;
}

QChart* freshChart(QChartView* view, const QString& title) {
    auto* chart = new QChart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setTitle(title);
    QChart* old = view->chart();
    // setChart gives the new chart to the view and releases the old one without deleting it, hence
    // the explicit delete.
    view->setChart(chart);
    delete old;
    return chart;
}

void wholeTicks(QValueAxis* axis, const storico::Scala& scala) {
    axis->setRange(0, scala.massimo);
    axis->setTickCount(scala.tacche());
    axis->setMinorTickCount(0);
    // "%d" keeps the labels whole numbers, with no decimals.
    axis->setLabelFormat(QStringLiteral("%d"));
}

QWidget* chartPage(QWidget* parent, QChartView* view, QTableView* table) {
    auto* split = new QSplitter(Qt::Vertical, parent);
    split->addWidget(view);
    split->addWidget(table);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // The chart takes the larger part from the start, not only of what a resize adds: on a
    // small laptop's screen its axes keep room for their numbers.
    split->setSizes({2000, 1000});
    // Neither pane can be dragged down to nothing, so the chart and its table stay in view.
    split->setChildrenCollapsible(false);
    return split;
}

} // namespace vista
