#include "progressi/progressi.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The index of the tab "Per ogni giocatore".
constexpr int kPaginaGiocatore = 1;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// "2026-03-15 10:12:05" as the Italian short date, 15/03/2026.
QString shortDate(const std::string& locale) {
    const QDate d = QDate::fromString(qs(locale.substr(0, 10)), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : qs(locale);
}

QString boardName(int durata, int livello) {
    QString text = QStringLiteral("%1 minuti, livello %2").arg(durata).arg(livello);
    if (durata == game::kDurataStandard && livello == game::kNumeroLivelloStandard)
        text += QStringLiteral(" (la partita normale)");
    return text;
}

QString percent(int part, int whole) {
    if (whole == 0)
        return QStringLiteral("-");
    return QString::number(std::lround(100.0 * part / whole)) + QStringLiteral(" %");
}

void name(QWidget* w, const char* objectName, const QString& accessibleName,
          const QString& description) {
    w->setObjectName(QString::fromLatin1(objectName));
    w->setAccessibleName(accessibleName);
    w->setAccessibleDescription(description);
}

// The arrows Qt puts on a tab bar too narrow for its tabs speak English: name them in Italian.
void nameTabScrollers(QTabWidget* tabs) {
    for (auto* b : tabs->tabBar()->findChildren<QToolButton*>()) {
        const bool left = b->objectName() == QLatin1String("ScrollLeftButton");
        b->setAccessibleName(left ? QStringLiteral("Schede precedenti")
                                  : QStringLiteral("Schede successive"));
        b->setAccessibleDescription(QStringLiteral("Mostra le schede che non entrano nella barra"));
    }
}

QTableWidget* makeTable(QWidget* parent, const QStringList& headers) {
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setAlternatingRowColors(true);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setTabKeyNavigation(false);
    return t;
}

void setRow(QTableWidget* t, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (c > 0)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setItem(row, c, item);
    }
}

QChartView* makeChartView(QWidget* parent) {
    auto* chart = new QChart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(220);
    view->setFocusPolicy(Qt::StrongFocus);
    return view;
}

// Replaces the chart of `view` by an empty one titled `title`, and gives it back.
QChart* freshChart(QChartView* view, const QString& title) {
    auto* chart = new QChart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setTitle(title);
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
    return chart;
}

// A chart above and its numbers below, in one page of the tabs.
QWidget* chartPage(QWidget* parent, QChartView* view, QTableWidget* table) {
    auto* split = new QSplitter(Qt::Vertical, parent);
    split->addWidget(view);
    split->addWidget(table);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);
    return split;
}

} // namespace

Progressi::Progressi(const QString& cartella, QWidget* parent)
    : QWidget(parent), cartella_(cartella.toStdString()),
      storico_(storico::Storico::apri(cartella_)) {
    setObjectName(QStringLiteral("Progressi"));
    setWindowTitle(QStringLiteral("I miei progressi"));
    setWindowFlag(Qt::Window);
    setAccessibleName(QStringLiteral("I miei progressi"));
    setAccessibleDescription(
        QStringLiteral("La classifica delle partite e i progressi di ogni giocatore"));
    resize(760, 620);

    conferma_ = [](QWidget* parentWidget, const QString& nome) {
        const std::unique_ptr<QMessageBox> box = domandaCancella(parentWidget, nome);
        box->exec();
        return box->clickedButton() == box->buttons().value(0);
    };
    sceltaFile_ = [](QWidget* parentWidget, const QString& suggerito) {
        return QFileDialog::getSaveFileName(parentWidget, QStringLiteral("Esporta le partite"),
                                            suggerito,
                                            QStringLiteral("File CSV (*.csv);;Tutti i file (*)"));
    };

    auto* layout = new QVBoxLayout(this);
    schede_ = new QTabWidget(this);
    name(schede_, "schede", QStringLiteral("Schede"),
         QStringLiteral("La classifica e i progressi di ogni giocatore"));
    layout->addWidget(schede_);

    auto* classificaPage = new QWidget(schede_);
    buildClassifica(classificaPage);
    schede_->addTab(classificaPage, QStringLiteral("La &classifica"));
    auto* giocatorePage = new QWidget(schede_);
    buildGiocatore(giocatorePage);
    schede_->addTab(giocatorePage, QStringLiteral("Per ogni &giocatore"));
    // A player's page is read when it is first shown: the window opens on the classifica.
    connect(schede_, &QTabWidget::currentChanged, this, [this] {
        if (paginaDaLeggere_ && schede_->currentIndex() == kPaginaGiocatore)
            showPlayer();
    });
    nameTabScrollers(schede_);

    stato_ = new QLabel(this);
    stato_->setTextFormat(Qt::PlainText); // it names players: their names are only text
    stato_->setWordWrap(true);
    stato_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    name(stato_, "stato", QStringLiteral("Messaggi"),
         QStringLiteral("Che cosa è successo all'ultima azione"));
    layout->addWidget(stato_);

    // What the window reads from, made the first time a window opens this file.
    storico_.preparaLetture();
    if (!storico_.pronto())
        say(QStringLiteral("Le partite non si possono leggere: %1").arg(qs(storico_.errore())));
    else if (!storico_.messoDaParte().empty())
        say(QStringLiteral("Il vecchio file delle partite era rovinato: è stato conservato come "
                           "%1 e ne è stato cominciato uno nuovo.")
                .arg(qs(storico_.messoDaParte())));
    aggiorna();
}

Progressi::~Progressi() {
    // A deletion under way ends before the window goes: its transaction is the file's.
    if (cancellazione_.joinable())
        cancellazione_.join();
}

std::unique_ptr<QMessageBox> Progressi::domandaCancella(QWidget* parent, const QString& nome) {
    auto box = std::make_unique<QMessageBox>(parent);
    // A name is only text: whatever a child typed, it is shown as typed, never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(QStringLiteral("Cancellare la storia?"));
    box->setText(QStringLiteral("Vuoi cancellare tutte le partite di %1?").arg(nome));
    box->setInformativeText(QStringLiteral("Non si potranno più recuperare."));
    box->addButton(QStringLiteral("Cancella"), QMessageBox::DestructiveRole);
    QPushButton* no = box->addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
    box->setDefaultButton(no);
    return box;
}

void Progressi::buildClassifica(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout();
    auto* label = new QLabel(QStringLiteral("&Tabellone:"), page);
    tabellone_ = new QComboBox(page);
    name(tabellone_, "tabellone", QStringLiteral("Tabellone"),
         QStringLiteral("Scegli la durata e il livello delle partite da confrontare"));
    label->setBuddy(tabellone_);
    row->addWidget(label);
    row->addWidget(tabellone_, 1);
    layout->addLayout(row);

    classifica_ = makeTable(page, {QStringLiteral("Posto"), QStringLiteral("Nome"),
                                   QStringLiteral("Esatte"), QStringLiteral("Data")});
    name(classifica_, "classifica", QStringLiteral("La classifica"),
         QStringLiteral("Le dieci partite migliori del tabellone scelto: posto, nome, risposte "
                        "esatte e data"));
    layout->addWidget(classifica_, 1);
    classificaVuota_ =
        new QLabel(QStringLiteral("Nessuna partita ancora: gioca e comparirai qui!"), page);
    name(classificaVuota_, "classificaVuota", QStringLiteral("Classifica vuota"),
         QStringLiteral("Su questo tabellone non è stata giocata nessuna partita"));
    layout->addWidget(classificaVuota_);

    connect(tabellone_, &QComboBox::currentIndexChanged, this, &Progressi::showBoard);
}

void Progressi::buildGiocatore(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout();
    auto* label = new QLabel(QStringLiteral("Gi&ocatore:"), page);
    giocatore_ = new QComboBox(page);
    // A name of any length keeps the box, and the window, as wide as the others.
    giocatore_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    giocatore_->setMinimumContentsLength(24);
    name(giocatore_, "giocatore", QStringLiteral("Giocatore"),
         QStringLiteral("Scegli di chi vedere i progressi"));
    label->setBuddy(giocatore_);
    esporta_ = new QPushButton(QStringLiteral("&Esporta in CSV..."), page);
    name(esporta_, "esporta", QStringLiteral("Esporta in CSV"),
         QStringLiteral("Salva le partite del giocatore scelto in un file per il foglio di "
                        "calcolo"));
    cancella_ = new QPushButton(QStringLiteral("Ca&ncella la sua storia..."), page);
    name(cancella_, "cancella", QStringLiteral("Cancella la sua storia"),
         QStringLiteral("Cancella per sempre tutte le partite del giocatore scelto, dopo una "
                        "domanda di conferma"));
    row->addWidget(label);
    row->addWidget(giocatore_, 1);
    row->addWidget(esporta_);
    row->addWidget(cancella_);
    layout->addLayout(row);

    auto* grafici = new QTabWidget(page);
    name(grafici, "grafici", QStringLiteral("Grafici"),
         QStringLiteral("I progressi del giocatore scelto: ogni grafico ha sotto di sé una "
                        "tabella con gli stessi numeri"));
    layout->addWidget(grafici, 1);

    // Each page: a chart above, the same numbers in a table below for a screen reader.
    struct Pagina {
        const char* scheda;
        QChartView* Progressi::*grafico;
        const char* graficoNome;
        const char* graficoVoce;
        const char* graficoDescrizione;
        QTableWidget* Progressi::*tabella;
        const char* tabellaNome;
        const char* tabellaVoce;
        const char* tabellaDescrizione;
        std::vector<const char*> colonne;
    };
    const Pagina pagine[] = {
        {"Partite",
         &Progressi::andamentoGrafico_,
         "andamentoGrafico",
         "Grafico delle partite",
         "Risposte esatte e sbagliate di ogni partita nel tempo; gli stessi numeri sono nella "
         "tabella qui sotto",
         &Progressi::andamentoTabella_,
         "andamentoTabella",
         "Tabella delle partite",
         "Una riga per partita: data, risposte esatte e sbagliate, durata e livello",
         {"Data", "Esatte", "Sbagliate", "Minuti", "Livello"}},
        {"Tipi di esercizio",
         &Progressi::tipiGrafico_,
         "tipiGrafico",
         "Grafico dei tipi di esercizio",
         "La parte di risposte esatte per parentesi tonde, quadre, graffe, per e diviso; gli "
         "stessi numeri sono nella tabella qui sotto",
         &Progressi::tipiTabella_,
         "tipiTabella",
         "Tabella dei tipi di esercizio",
         "Per ogni tipo di parentesi e di segno: risposte, esatte, sbagliate e percentuale di "
         "esatte",
         {"Esercizi con", "Risposte", "Esatte", "Sbagliate", "Esatte in percentuale"}},
        {"Settimane",
         &Progressi::settimaneGrafico_,
         "settimaneGrafico",
         "Grafico delle settimane",
         "Partite giocate e minuti di gioco di ogni settimana; gli stessi numeri sono nella "
         "tabella qui sotto",
         &Progressi::settimaneTabella_,
         "settimaneTabella",
         "Tabella delle settimane",
         "Una riga per settimana, dal lunedì: partite giocate e minuti di gioco",
         {"Settimana dal", "Partite", "Minuti di gioco"}},
    };
    for (const Pagina& p : pagine) {
        QChartView* view = makeChartView(grafici);
        name(view, p.graficoNome, QString::fromUtf8(p.graficoVoce),
             QString::fromUtf8(p.graficoDescrizione));
        QStringList headers;
        for (const char* colonna : p.colonne)
            headers << QString::fromUtf8(colonna);
        QTableWidget* table = makeTable(grafici, headers);
        name(table, p.tabellaNome, QString::fromUtf8(p.tabellaVoce),
             QString::fromUtf8(p.tabellaDescrizione));
        this->*p.grafico = view;
        this->*p.tabella = table;
        grafici->addTab(chartPage(grafici, view, table), QString::fromUtf8(p.scheda));
    }
    nameTabScrollers(grafici);

    connect(giocatore_, &QComboBox::currentIndexChanged, this, &Progressi::showPlayer);
    connect(esporta_, &QPushButton::clicked, this, &Progressi::esporta);
    connect(cancella_, &QPushButton::clicked, this, &Progressi::cancella);
}

void Progressi::say(const QString& text) {
    stato_->setText(text);
    stato_->setAccessibleDescription(text);
}

QString Progressi::currentKey() const {
    return giocatore_->currentData().toString();
}

void Progressi::aggiorna() {
    const int durata = tabellone_->currentIndex() >= 0
                           ? tabellone_->currentData(Qt::UserRole).toInt()
                           : game::kDurataStandard;
    const int livello = tabellone_->currentIndex() >= 0
                            ? tabellone_->currentData(Qt::UserRole + 1).toInt()
                            : game::kNumeroLivelloStandard;
    fillBoards(durata, livello);

    // The player shown stays shown; on the first filling none was, and the empty key would
    // pick the games without a name.
    const bool shown = giocatore_->currentIndex() >= 0;
    const QString key = currentKey();
    {
        const QSignalBlocker block(giocatore_);
        giocatore_->clear();
        for (const auto& g : storico_.giocatori()) {
            const QString games = g.partite == 1 ? QStringLiteral("1 partita")
                                                 : QStringLiteral("%1 partite").arg(g.partite);
            giocatore_->addItem(QStringLiteral("%1 (%2)").arg(qs(g.nome), games), qs(g.chiave));
            giocatore_->setItemData(giocatore_->count() - 1, qs(g.nome), Qt::UserRole + 1);
        }
        const int at = shown ? giocatore_->findData(key) : -1;
        giocatore_->setCurrentIndex(at >= 0 ? at : (giocatore_->count() > 0 ? 0 : -1));
    }
    const bool any = giocatore_->count() > 0;
    giocatore_->setEnabled(any);
    esporta_->setEnabled(any);
    cancella_->setEnabled(any);
    // The page of the player shown is read now only where it is seen; the choice of another
    // player reads it at once.
    if (schede_->currentIndex() == kPaginaGiocatore)
        showPlayer();
    else
        paginaDaLeggere_ = true;
}

void Progressi::fillBoards(int durata, int livello) {
    const QSignalBlocker block(tabellone_);
    tabellone_->clear();
    // The standard game's board comes first, also before anybody has played it.
    tabellone_->addItem(boardName(game::kDurataStandard, game::kNumeroLivelloStandard));
    tabellone_->setItemData(0, game::kDurataStandard, Qt::UserRole);
    tabellone_->setItemData(0, game::kNumeroLivelloStandard, Qt::UserRole + 1);
    // The boards alone, not their games: a few looks into an index, however long the history.
    for (const auto& t : storico_.tabelloni(false)) {
        if (t.durataMinuti == game::kDurataStandard && t.livello == game::kNumeroLivelloStandard)
            continue;
        const int i = tabellone_->count();
        tabellone_->addItem(boardName(t.durataMinuti, t.livello));
        tabellone_->setItemData(i, t.durataMinuti, Qt::UserRole);
        tabellone_->setItemData(i, t.livello, Qt::UserRole + 1);
    }
    int at = 0;
    for (int i = 0; i < tabellone_->count(); ++i)
        if (tabellone_->itemData(i, Qt::UserRole).toInt() == durata &&
            tabellone_->itemData(i, Qt::UserRole + 1).toInt() == livello)
            at = i;
    tabellone_->setCurrentIndex(at);
    showBoard();
}

void Progressi::showBoard() {
    const int durata = tabellone_->currentData(Qt::UserRole).toInt();
    const int livello = tabellone_->currentData(Qt::UserRole + 1).toInt();
    const auto rows = storico_.classifica(durata, livello, 10);
    classifica_->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const auto& p = rows[static_cast<std::size_t>(i)];
        setRow(classifica_, i,
               {QString::number(i + 1) + QStringLiteral("°"), qs(p.nome), QString::number(p.esatte),
                shortDate(p.fine.locale)});
    }
    classifica_->resizeColumnsToContents();
    classificaVuota_->setVisible(rows.empty());
}

void Progressi::showPlayer() {
    paginaDaLeggere_ = false;
    const std::string key = currentKey().toStdString();
    const bool any = giocatore_->currentIndex() >= 0;
    // Never more than a few hundred points, whatever the games: a day's or some weeks' games
    // make one point, added up by the database.
    const storico::Andamento andamento =
        any ? storico_.andamentoInGruppi(key) : storico::Andamento{};
    const auto& games = andamento.punti;
    const bool perGame = andamento.gruppo == storico::Gruppo::Partita;
    const auto kinds = any ? storico_.quote(key) : std::vector<storico::QuotaTipo>{};
    const auto weeks = any ? storico_.settimane(key) : std::vector<storico::Settimana>{};

    // Games over time: each game, or the mean of a game in each group.
    {
        QString title = QStringLiteral("Risposte di ogni partita");
        QStringList headers{QStringLiteral("Data"), QStringLiteral("Esatte"),
                            QStringLiteral("Sbagliate"), QStringLiteral("Minuti"),
                            QStringLiteral("Livello")};
        QString description = QStringLiteral(
            "Una riga per partita: data, risposte esatte e sbagliate, durata e livello");
        if (!perGame) {
            const bool days = andamento.gruppo == storico::Gruppo::Giorno;
            const QString each = days ? QStringLiteral("giorno per giorno")
                                 : andamento.settimane == 1
                                     ? QStringLiteral("settimana per settimana")
                                     : QStringLiteral("ogni %1 settimane").arg(andamento.settimane);
            title = QStringLiteral("Risposte in media a partita, %1").arg(each);
            headers = QStringList{days ? QStringLiteral("Giorno") : QStringLiteral("Dal"),
                                  QStringLiteral("Partite"), QStringLiteral("Esatte in media"),
                                  QStringLiteral("Sbagliate in media")};
            description = QStringLiteral("Una riga %1: le partite giocate e le risposte esatte e "
                                         "sbagliate in media a partita")
                              .arg(days ? QStringLiteral("per giorno")
                                        : QStringLiteral("per gruppo di settimane"));
        }
        QChart* chart = freshChart(andamentoGrafico_, title);
        auto* right = new QLineSeries(chart);
        right->setName(perGame ? QStringLiteral("Esatte") : QStringLiteral("Esatte in media"));
        auto* wrong = new QLineSeries(chart);
        wrong->setName(perGame ? QStringLiteral("Sbagliate")
                               : QStringLiteral("Sbagliate in media"));
        andamentoTabella_->setColumnCount(static_cast<int>(headers.size()));
        andamentoTabella_->setHorizontalHeaderLabels(headers);
        andamentoTabella_->setAccessibleDescription(description);
        andamentoTabella_->setRowCount(static_cast<int>(games.size()));
        const QLocale italian(QLocale::Italian, QLocale::Italy);
        double top = 1;
        for (int i = 0; i < static_cast<int>(games.size()); ++i) {
            const auto& g = games[static_cast<std::size_t>(i)];
            const auto x = static_cast<qreal>(g.fine.utc) * 1000.0;
            const double n = std::max(g.partite, 1);
            const double esatte = g.esatte / n, errate = g.errate / n;
            right->append(x, esatte);
            wrong->append(x, errate);
            top = std::max({top, esatte, errate});
            if (perGame)
                setRow(andamentoTabella_, i,
                       {shortDate(g.fine.locale), QString::number(g.esatte),
                        QString::number(g.errate), QString::number(g.durataMinuti),
                        QString::number(g.livello)});
            else
                setRow(andamentoTabella_, i,
                       {shortDate(g.fine.locale), QString::number(g.partite),
                        italian.toString(esatte, 'f', 1), italian.toString(errate, 'f', 1)});
        }
        chart->addSeries(right);
        chart->addSeries(wrong);
        auto* xAxis = new QDateTimeAxis(chart);
        xAxis->setFormat(QStringLiteral("dd/MM/yy"));
        xAxis->setTitleText(QStringLiteral("Data"));
        if (!games.empty()) {
            const qint64 first = games.front().fine.utc, last = games.back().fine.utc;
            // A single day still gets an axis a day wide.
            xAxis->setRange(QDateTime::fromSecsSinceEpoch(first - 43200),
                            QDateTime::fromSecsSinceEpoch(std::max(last, first) + 43200));
        }
        auto* yAxis = new QValueAxis(chart);
        yAxis->setRange(0, std::ceil(top));
        yAxis->setLabelFormat(QStringLiteral("%d"));
        yAxis->setTitleText(QStringLiteral("Risposte"));
        chart->addAxis(xAxis, Qt::AlignBottom);
        chart->addAxis(yAxis, Qt::AlignLeft);
        for (auto* s : {right, wrong}) {
            s->attachAxis(xAxis);
            s->attachAxis(yAxis);
        }
        andamentoTabella_->resizeColumnsToContents();
    }

    // Share right per kind of exercise.
    {
        QChart* chart = freshChart(tipiGrafico_, QStringLiteral("Esatte per tipo di esercizio"));
        auto* set = new QBarSet(QStringLiteral("Esatte in percentuale"), chart);
        QStringList categories;
        tipiTabella_->setRowCount(static_cast<int>(kinds.size()));
        for (int i = 0; i < static_cast<int>(kinds.size()); ++i) {
            const auto& q = kinds[static_cast<std::size_t>(i)];
            const QString kind = qs(std::string(storico::nomeTipo(q.tipo)));
            categories << kind;
            *set << (q.risposte ? 100.0 * q.esatte / q.risposte : 0.0);
            setRow(tipiTabella_, i,
                   {kind, QString::number(q.risposte), QString::number(q.esatte),
                    QString::number(q.risposte - q.esatte), percent(q.esatte, q.risposte)});
        }
        auto* series = new QBarSeries(chart);
        series->append(set);
        chart->addSeries(series);
        auto* xAxis = new QBarCategoryAxis(chart);
        xAxis->append(categories);
        auto* yAxis = new QValueAxis(chart);
        yAxis->setRange(0, 100);
        yAxis->setLabelFormat(QStringLiteral("%d %%"));
        chart->addAxis(xAxis, Qt::AlignBottom);
        chart->addAxis(yAxis, Qt::AlignLeft);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
        tipiTabella_->resizeColumnsToContents();
    }

    // Games and time per week.
    {
        QChart* chart = freshChart(settimaneGrafico_, QStringLiteral("Partite e minuti di gioco"));
        auto* played = new QBarSet(QStringLiteral("Partite"), chart);
        auto* minutes = new QLineSeries(chart);
        minutes->setName(QStringLiteral("Minuti di gioco"));
        QStringList categories;
        settimaneTabella_->setRowCount(static_cast<int>(weeks.size()));
        int mostGames = 1;
        double mostMinutes = 1.0;
        for (int i = 0; i < static_cast<int>(weeks.size()); ++i) {
            const auto& w = weeks[static_cast<std::size_t>(i)];
            const QString monday = shortDate(w.lunedi);
            const double mins = w.secondi / 60.0;
            categories << monday.left(5);
            *played << w.partite;
            minutes->append(i, mins);
            mostGames = std::max(mostGames, w.partite);
            mostMinutes = std::max(mostMinutes, mins);
            setRow(settimaneTabella_, i,
                   {monday, QString::number(w.partite), QString::number(std::lround(mins))});
        }
        auto* bars = new QBarSeries(chart);
        bars->append(played);
        chart->addSeries(bars);
        chart->addSeries(minutes);
        auto* xAxis = new QBarCategoryAxis(chart);
        xAxis->append(categories);
        auto* gamesAxis = new QValueAxis(chart);
        gamesAxis->setRange(0, mostGames);
        gamesAxis->setLabelFormat(QStringLiteral("%d"));
        gamesAxis->setTitleText(QStringLiteral("Partite"));
        auto* minutesAxis = new QValueAxis(chart);
        minutesAxis->setRange(0, std::ceil(mostMinutes));
        minutesAxis->setLabelFormat(QStringLiteral("%d"));
        minutesAxis->setTitleText(QStringLiteral("Minuti"));
        chart->addAxis(xAxis, Qt::AlignBottom);
        chart->addAxis(gamesAxis, Qt::AlignLeft);
        chart->addAxis(minutesAxis, Qt::AlignRight);
        bars->attachAxis(xAxis);
        bars->attachAxis(gamesAxis);
        minutes->attachAxis(xAxis);
        minutes->attachAxis(minutesAxis);
        settimaneTabella_->resizeColumnsToContents();
    }
}

bool Progressi::esporta() {
    if (giocatore_->currentIndex() < 0)
        return false;
    const std::string key = currentKey().toStdString();
    const QString nome = giocatore_->currentData(Qt::UserRole + 1).toString();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QString fileName = QStringLiteral("partite di %1.csv").arg(nome);
    fileName.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString path = sceltaFile_(this, QDir(folder).filePath(fileName));
    if (path.isEmpty())
        return false;
    const std::string text = storico_.csv(key);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        say(QStringLiteral("Il file %1 non si può scrivere: %2").arg(path, file.errorString()));
        return false;
    }
    say(QStringLiteral("Le partite di %1 sono state salvate in %2.").arg(nome, path));
    return true;
}

bool Progressi::cancella() {
    if (giocatore_->currentIndex() < 0 || cancellazione_.joinable())
        return false;
    const QString nome = giocatore_->currentData(Qt::UserRole + 1).toString();
    if (!conferma_(this, nome))
        return false;
    say(QStringLiteral("Cancello le partite di %1...").arg(nome));
    giocatore_->setEnabled(false);
    esporta_->setEnabled(false);
    cancella_->setEnabled(false);
    std::promise<storico::Esito> esito;
    esitoCancellazione_ = esito.get_future();
    cancellazione_ =
        std::thread([this, nome, cartella = cartella_, chiave = currentKey().toStdString(),
                     esito = std::move(esito)]() mutable {
            try {
                storico::Storico s = storico::Storico::apri(cartella);
                esito.set_value(s.cancella(chiave));
            } catch (const std::exception&) {
                esito.set_value({false, "Impossibile cancellare la storia: memoria esaurita"});
            }
            // Back on the window's thread; the window waits for this thread before it goes.
            QMetaObject::invokeMethod(
                this, [this, nome] { cancellazioneFinita(nome); }, Qt::QueuedConnection);
        });
    return true;
}

void Progressi::cancellazioneFinita(const QString& nome) {
    cancellazione_.join();
    const storico::Esito e = esitoCancellazione_.get();
    aggiorna();
    if (!e.ok) {
        say(qs(e.errore));
        emit cancellata(false);
        return;
    }
    QString text = QStringLiteral("Le partite di %1 sono state cancellate.").arg(nome);
    if (!e.avviso.empty())
        text += QLatin1Char(' ') + qs(e.avviso);
    say(text);
    emit cancellata(true);
}
