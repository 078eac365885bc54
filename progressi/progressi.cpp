#include "progressi/progressi.h"

#include "assets/assets.h"
#include "engine/diagnosi.h"
#include "game/impostazioni.h"
#include "progressi/insegnante.h"
#include "storico/grafici.h"
#include "storico/nomefile.h"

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
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QMessageBox>
#include <QPercentBarSeries>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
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

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A level as the history numbers it, by its name: "Terzo"; a number no level has stays a number.
QString levelName(int livello) {
    const auto known = game::livelloDaNumero(livello);
    return known ? qs(game::nomeLivello(*known)) : QString::number(livello);
}

// A board by its length and its level, and what the level holds: "15 minuti, Terzo:
// parentesi tonde, quadre e graffe".
QString boardName(int durata, int livello) {
    const auto known = game::livelloDaNumero(livello);
    QString text = QStringLiteral("%1 minuti, %2")
                       .arg(durata)
                       .arg(known ? qs(game::descrizioneLivello(*known))
                                  : QStringLiteral("livello %1").arg(livello));
    if (durata == game::kDurataStandard && livello == game::kNumeroLivelloStandard)
        text += QStringLiteral(" (la partita normale)");
    return text;
}

// A board in a chart's legend, where room is short: "15 minuti, Terzo".
QString boardShortName(int durata, int livello) {
    return QStringLiteral("%1 minuti, %2").arg(durata).arg(levelName(livello));
}

QString percent(int part, int whole) {
    if (whole == 0)
        return QStringLiteral("-");
    return QString::number(std::lround(100.0 * part / whole)) + QStringLiteral(" %");
}

// A kind of mistake as a teacher names it.
QString kindName(engine::Sbaglio sbaglio) {
    return qs(std::string(engine::nome(sbaglio)));
}

// "nelle ultime 20 partite": the games the mistakes are counted over.
QString latestGames() {
    return QStringLiteral("nelle ultime %1 partite").arg(storico::kPartiteRecenti);
}

// What a desktop's title bar and borders may take around the window.
constexpr QSize kCornice(16, 48);

// What a chart says in place of its axes while there is nothing to draw.
const QString kNessunaPartita =
    QStringLiteral("Nessuna partita ancora: gioca, e qui vedrai i tuoi progressi.");
const QString kNessunaRisposta = QStringLiteral("Nessuna risposta ancora in queste partite.");

// Right answers in green and wrong ones in red, as the game counts them.
const QColor kVerde = QColor::fromRgb(0xFF000000u | assets::kColoreEsatte);
const QColor kRosso = QColor::fromRgb(0xFF000000u | assets::kColoreErrate);
// The games of each week, and the minutes played drawn over them in a colour of their own.
const QColor kColorePartite = QColor::fromRgb(0xFF8FB3E8u);
const QColor kColoreMinuti = QColor::fromRgb(0xFFB34700u);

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
    // Low enough that the window fits a small laptop's screen with its message line.
    view->setMinimumHeight(140);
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

// An axis of whole numbers `scala` reads, a tick at every step.
void wholeTicks(QValueAxis* axis, const storico::Scala& scala) {
    axis->setRange(0, scala.massimo);
    axis->setTickCount(scala.tacche());
    axis->setMinorTickCount(0);
    axis->setLabelFormat(QStringLiteral("%d"));
}

// A chart above and its numbers below, in one page of the tabs.
QWidget* chartPage(QWidget* parent, QChartView* view, QTableWidget* table) {
    auto* split = new QSplitter(Qt::Vertical, parent);
    split->addWidget(view);
    split->addWidget(table);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // The chart takes the larger part from the start, not only of what a resize adds: on a
    // small laptop's screen its axes keep room for their numbers.
    split->setSizes({2000, 1000});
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
    resize(misuraPer(screen()->availableGeometry().size()));

    conferma_ = scelte::confermaConBox(QStringLiteral("Cancellare la storia?"),
                                       QStringLiteral("Vuoi cancellare tutte le partite di %1?"),
                                       QStringLiteral("Non si potranno più recuperare."));
    sceltaFile_ = scelte::sceltaCsv(QStringLiteral("Esporta le partite"));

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
    classe_ = classe::leggiConfigurazione();
    if (classe_.attiva()) {
        auto* classePage = new QWidget(schede_);
        buildClasse(classePage);
        schede_->addTab(classePage, QStringLiteral("La cla&sse"));
    }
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
    if (classe_.attiva())
        aggiornaClasse();

    // A game that ends while the window is open shows in it: the history's files are
    // watched, and read again a moment after their last change; and again whenever the
    // window comes to the front, should a change have slipped past the watch.
    rilettura_ = new QTimer(this);
    rilettura_->setSingleShot(true);
    rilettura_->setInterval(kAttesaRiletturaMs);
    connect(rilettura_, &QTimer::timeout, this, &Progressi::rileggiSeCambiato);
    osservatore_ = new QFileSystemWatcher(this);
    connect(osservatore_, &QFileSystemWatcher::fileChanged, rilettura_,
            qOverload<>(&QTimer::start));
    connect(osservatore_, &QFileSystemWatcher::directoryChanged, rilettura_,
            qOverload<>(&QTimer::start));
    osserva();
}

Progressi::~Progressi() {
    // A deletion under way ends before the window goes: its transaction is the file's.
    if (cancellazione_.joinable())
        cancellazione_.join();
    // A read under way stops within a tenth of a second; nothing it posts is then delivered.
    lettura_ = std::jthread();
}

QString Progressi::firma() const {
    QString out;
    const QString file = qs(storico_.percorso());
    for (const QString& path : {file, file + QStringLiteral("-wal")}) {
        const QFileInfo info(path);
        out += info.exists() ? QStringLiteral("%1@%2;")
                                   .arg(info.size())
                                   .arg(info.lastModified().toMSecsSinceEpoch())
                             : QStringLiteral("-;");
    }
    return out;
}

void Progressi::osserva() {
    if (storico_.percorso().empty())
        return;
    const QString file = qs(storico_.percorso());
    // A file removed and made again is no longer watched: each is added again.
    QStringList paths{QFileInfo(file).absolutePath()};
    for (const QString& path : {file, file + QStringLiteral("-wal")})
        if (QFileInfo::exists(path))
            paths << path;
    const QStringList watched = osservatore_->files() + osservatore_->directories();
    for (const QString& path : paths)
        if (!watched.contains(path) && QFileInfo::exists(path))
            osservatore_->addPath(path);
}

bool Progressi::rileggiSeCambiato() {
    osserva();
    if (firma() == firma_)
        return false;
    aggiorna();
    return true;
}

void Progressi::inPrimoPiano() {
    rileggiSeCambiato();
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

bool Progressi::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && osservatore_ != nullptr)
        rileggiSeCambiato();
    return QWidget::event(event);
}

QSize Progressi::misuraPer(const QSize& stanza) {
    // Roomy where the screen allows, and within a small laptop's (1024x600, a panel taking
    // some of it) with the desktop's title bar and borders.
    return QSize(760, 620).boundedTo(stanza - kCornice).expandedTo(QSize(320, 240));
}

scelte::DomandaCancella Progressi::domandaCancella(QWidget* parent, const QString& nome) {
    return scelte::domandaCancella(
        parent, QStringLiteral("Cancellare la storia?"),
        QStringLiteral("Vuoi cancellare tutte le partite di %1?").arg(nome),
        QStringLiteral("Non si potranno più recuperare."));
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
    layout->addWidget(classifica_, 2);
    classificaVuota_ =
        new QLabel(QStringLiteral("Nessuna partita ancora: gioca e comparirai qui!"), page);
    name(classificaVuota_, "classificaVuota", QStringLiteral("Classifica vuota"),
         QStringLiteral("Su questo tabellone non è stata giocata nessuna partita"));
    layout->addWidget(classificaVuota_);

    auto* sbagliTitolo = new QLabel(
        QStringLiteral("Lo sbaglio più frequente di ognuno, %1:").arg(latestGames()), page);
    name(sbagliTitolo, "sbagliClasseTitolo", QStringLiteral("Sbagli della classe"),
         QStringLiteral("Sotto, per ogni giocatore, il tipo di sbaglio che fa più spesso"));
    layout->addWidget(sbagliTitolo);
    sbagliClasse_ =
        makeTable(page, {QStringLiteral("Nome"), QStringLiteral("Sbaglio più frequente"),
                         QStringLiteral("Volte"), QStringLiteral("Risposte sbagliate in tutto")});
    name(sbagliClasse_, "sbagliClasse", QStringLiteral("Lo sbaglio più frequente di ognuno"),
         QStringLiteral("Per ogni giocatore: il tipo di sbaglio più frequente %1, quante volte "
                        "lo ha fatto e quante risposte sbagliate ha dato in tutto")
             .arg(latestGames()));
    sbagliTitolo->setBuddy(sbagliClasse_);
    layout->addWidget(sbagliClasse_, 1);

    connect(tabellone_, &QComboBox::currentIndexChanged, this, &Progressi::showBoard);
}

void Progressi::buildClasse(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    classeStato_ = new QLabel(page);
    classeStato_->setTextFormat(Qt::PlainText); // the class's name is only text
    classeStato_->setWordWrap(true);
    classeStato_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    name(classeStato_, "classeStato", QStringLiteral("La classe sul server"),
         QStringLiteral("Di quale classe è il tabellone, e se il server della classe risponde"));
    layout->addWidget(classeStato_);

    auto* row = new QHBoxLayout();
    auto* label = new QLabel(QStringLiteral("Ta&bellone:"), page);
    tabelloneClasse_ = new QComboBox(page);
    name(tabelloneClasse_, "tabelloneClasse", QStringLiteral("Tabellone della classe"),
         QStringLiteral("Scegli la durata e il livello delle partite della classe da confrontare"));
    label->setBuddy(tabelloneClasse_);
    aggiornaClasse_ = new QPushButton(QStringLiteral("&Aggiorna"), page);
    name(aggiornaClasse_, "aggiornaClasse", QStringLiteral("Aggiorna"),
         QStringLiteral("Legge di nuovo il tabellone della classe dal server"));
    auto* insegnante = new QPushButton(QStringLiteral("Per l'&insegnante..."), page);
    name(insegnante, "insegnante", QStringLiteral("Per l'insegnante"),
         QStringLiteral("Con l'utente dell'insegnante: esporta le partite della classe, "
                        "cancella dal server quelle di un bambino"));
    row->addWidget(label);
    row->addWidget(tabelloneClasse_, 1);
    row->addWidget(aggiornaClasse_);
    row->addWidget(insegnante);
    layout->addLayout(row);
    connect(insegnante, &QPushButton::clicked, this, [this] {
        Insegnante dialog(classe_, this);
        dialog.exec();
        // What the teacher deleted leaves the board.
        aggiornaClasse();
    });

    classificaClasse_ = makeTable(page, {QStringLiteral("Posto"), QStringLiteral("Nome"),
                                         QStringLiteral("Esatte"), QStringLiteral("Sbagliate"),
                                         QStringLiteral("Computer"), QStringLiteral("Data")});
    name(classificaClasse_, "classificaClasse", QStringLiteral("Il tabellone della classe"),
         QStringLiteral("Le dieci partite migliori della classe su tutti i computer, per il "
                        "tabellone scelto: posto, nome, risposte esatte e sbagliate, computer e "
                        "data"));
    layout->addWidget(classificaClasse_, 1);

    connect(tabelloneClasse_, &QComboBox::currentIndexChanged, this, &Progressi::showClassBoard);
    connect(aggiornaClasse_, &QPushButton::clicked, this, &Progressi::aggiornaClasse);
}

void Progressi::aggiornaClasse() {
    if (!classe_.attiva() || leggendo_)
        return;
    leggendo_ = true;
    aggiornaClasse_->setEnabled(false);
    classeStato_->setText(QStringLiteral("Sto leggendo il tabellone della classe dal server..."));
    lettura_ = std::jthread([this, configurazione = classe_](std::stop_token stop) {
        auto letta = std::make_shared<classe::ClassificaClasse>(
            classe::leggiClassifica(configurazione, stop));
        if (stop.stop_requested())
            return;
        QMetaObject::invokeMethod(
            this, [this, letta] { mostraClasse(*letta); }, Qt::QueuedConnection);
    });
}

void Progressi::mostraClasse(const classe::ClassificaClasse& letta) {
    leggendo_ = false;
    aggiornaClasse_->setEnabled(true);
    const QString nome = classe_.classe.empty() ? QStringLiteral("senza nome") : qs(classe_.classe);
    if (letta.errore) {
        // What was read before stays on the page; the message says it may be old.
        const QString text =
            QStringLiteral("Il tabellone della classe %1 non si può leggere: %2. Le partite di "
                           "questo computer restano qui e partiranno da sole quando il server "
                           "sarà di nuovo raggiungibile; i progressi qui accanto si vedono lo "
                           "stesso.")
                .arg(nome, qs(letta.errore.messaggio));
        classeStato_->setText(text);
        classeStato_->setAccessibleDescription(text);
        if (letta_.tabelloni.empty()) {
            tabelloneClasse_->clear();
            tabelloneClasse_->setEnabled(false);
            classificaClasse_->setRowCount(0);
            // The message alone, not an empty table under it.
            classificaClasse_->hide();
        }
        emit classeLetta();
        return;
    }
    letta_ = letta;
    const QString text =
        letta_.tabelloni.empty()
            ? QStringLiteral("Classe %1: nessuna partita della classe è ancora arrivata sul "
                             "server.")
                  .arg(nome)
            : QStringLiteral("Classe %1: le dieci partite migliori di ogni tabellone, su tutti "
                             "i computer della classe.")
                  .arg(nome);
    classeStato_->setText(text);
    classeStato_->setAccessibleDescription(text);
    const int durata = tabelloneClasse_->currentIndex() >= 0
                           ? tabelloneClasse_->currentData(Qt::UserRole).toInt()
                           : game::kDurataStandard;
    const int livello = tabelloneClasse_->currentIndex() >= 0
                            ? tabelloneClasse_->currentData(Qt::UserRole + 1).toInt()
                            : game::kNumeroLivelloStandard;
    {
        const QSignalBlocker block(tabelloneClasse_);
        tabelloneClasse_->clear();
        // The board shown stays shown; at first the standard game's, else the first.
        int at = 0;
        for (const auto& t : letta_.tabelloni) {
            const int i = tabelloneClasse_->count();
            tabelloneClasse_->addItem(boardName(t.durataMinuti, t.livello));
            tabelloneClasse_->setItemData(i, t.durataMinuti, Qt::UserRole);
            tabelloneClasse_->setItemData(i, t.livello, Qt::UserRole + 1);
            if (t.durataMinuti == durata && t.livello == livello)
                at = i;
        }
        tabelloneClasse_->setCurrentIndex(tabelloneClasse_->count() > 0 ? at : -1);
    }
    tabelloneClasse_->setEnabled(tabelloneClasse_->count() > 0);
    classificaClasse_->setVisible(!letta_.tabelloni.empty());
    showClassBoard();
    emit classeLetta();
}

void Progressi::showClassBoard() {
    const int at = tabelloneClasse_->currentIndex();
    if (at < 0 || at >= static_cast<int>(letta_.tabelloni.size())) {
        classificaClasse_->setRowCount(0);
        return;
    }
    const auto& posti = letta_.tabelloni[static_cast<std::size_t>(at)].posti;
    classificaClasse_->setRowCount(static_cast<int>(posti.size()));
    for (int i = 0; i < static_cast<int>(posti.size()); ++i) {
        const auto& p = posti[static_cast<std::size_t>(i)];
        setRow(classificaClasse_, i,
               {QString::number(p.posto) + QStringLiteral("°"), qs(p.nome),
                QString::number(p.esatte), QString::number(p.errate), qs(p.pc),
                QDateTime::fromSecsSinceEpoch(p.fine).toString(QStringLiteral("dd/MM/yyyy"))});
    }
    classificaClasse_->resizeColumnsToContents();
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
         "Le risposte esatte su cento di ogni partita nel tempo, una linea per durata e "
         "livello; gli stessi numeri sono nella tabella qui sotto",
         &Progressi::andamentoTabella_,
         "andamentoTabella",
         "Tabella delle partite",
         "Una riga per partita: data, risposte esatte e sbagliate, esatte su cento, durata e "
         "livello",
         {"Data", "Esatte", "Sbagliate", "Esatte su 100", "Minuti", "Livello"}},
        {"Tipi di esercizio",
         &Progressi::tipiGrafico_,
         "tipiGrafico",
         "Grafico dei tipi di esercizio",
         "Le risposte esatte, in verde, e sbagliate, in rosso, per parentesi tonde, quadre, "
         "graffe, per e diviso; gli stessi numeri sono nella tabella qui sotto",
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
        {"Sbagli più frequenti",
         &Progressi::sbagliGrafico_,
         "sbagliGrafico",
         "Grafico degli sbagli più frequenti",
         "Quante risposte sbagliate di ogni tipo nelle ultime partite, il tipo più frequente in "
         "alto; gli stessi numeri, con un esempio di ciascuno, sono nella tabella qui sotto",
         &Progressi::sbagliTabella_,
         "sbagliTabella",
         "Tabella degli sbagli più frequenti",
         "Una riga per tipo di sbaglio, il più frequente prima: risposte sbagliate nelle ultime "
         "partite, e l'ultimo esempio con l'esercizio e la risposta data",
         {"Tipo di sbaglio", "Risposte sbagliate", "Esempio: esercizio", "Risposta data"}},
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
    // What is read now is the history as these files hold it.
    firma_ = firma();
    const int durata = tabellone_->currentIndex() >= 0
                           ? tabellone_->currentData(Qt::UserRole).toInt()
                           : game::kDurataStandard;
    const int livello = tabellone_->currentIndex() >= 0
                            ? tabellone_->currentData(Qt::UserRole + 1).toInt()
                            : game::kNumeroLivelloStandard;
    fillBoards(durata, livello);
    showClassMistakes();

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
    // While a deletion runs, the player's controls wait for its end.
    const bool any = giocatore_->count() > 0 && !cancellazione_.joinable();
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

void Progressi::showClassMistakes() {
    const auto rows = storico_.sbagliDellaClasse();
    sbagliClasse_->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const auto& f = rows[static_cast<std::size_t>(i)];
        setRow(sbagliClasse_, i,
               {qs(f.nome), kindName(f.sbaglio), QString::number(f.risposte),
                QString::number(f.sbagliate)});
        sbagliClasse_->item(i, 1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    sbagliClasse_->resizeColumnsToContents();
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
    const auto mistakes = any ? storico_.sbagli(key) : std::vector<storico::ContoSbaglio>{};

    // Games over time: one line a board, each game (or each group of games, past a few
    // hundred) as its share of right answers, so that games of another length or level are
    // neither mixed nor compared by their counts.
    {
        QString title = QStringLiteral("Risposte esatte su 100");
        QStringList headers{QStringLiteral("Data"),      QStringLiteral("Esatte"),
                            QStringLiteral("Sbagliate"), QStringLiteral("Esatte su 100"),
                            QStringLiteral("Minuti"),    QStringLiteral("Livello")};
        QString description = QStringLiteral("Una riga per partita: data, risposte esatte e "
                                             "sbagliate, esatte su cento, durata e livello");
        if (!perGame) {
            const bool days = andamento.gruppo == storico::Gruppo::Giorno;
            const QString each = days ? QStringLiteral("giorno per giorno")
                                 : andamento.settimane == 1
                                     ? QStringLiteral("settimana per settimana")
                                     : QStringLiteral("ogni %1 settimane").arg(andamento.settimane);
            title = QStringLiteral("Risposte esatte su 100, %1").arg(each);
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
        QChart* chart = freshChart(andamentoGrafico_, title);
        andamentoTabella_->setColumnCount(static_cast<int>(headers.size()));
        andamentoTabella_->setHorizontalHeaderLabels(headers);
        andamentoTabella_->setAccessibleDescription(description);
        andamentoTabella_->setRowCount(static_cast<int>(games.size()));
        const QLocale italian(QLocale::Italian, QLocale::Italy);
        // A game at an impossible moment (a PC's clock gone wrong) is in the table, never on
        // the time axis, which it would stretch over decades.
        const std::int64_t now = storico::adesso().utc;
        std::vector<storico::PuntoAndamento> onAxis;
        for (int i = 0; i < static_cast<int>(games.size()); ++i) {
            const auto& g = games[static_cast<std::size_t>(i)];
            const bool plausible = storico::dataPlausibile(g.fine.utc, now);
            if (plausible)
                onAxis.push_back(g);
            const QString when =
                plausible ? shortDate(g.fine.locale) : QStringLiteral("data non valida");
            const QString share =
                QString::number(std::lround(storico::quotaEsatte(g.esatte, g.errate)));
            if (perGame) {
                setRow(andamentoTabella_, i,
                       {when, QString::number(g.esatte), QString::number(g.errate), share,
                        QString::number(g.durataMinuti), levelName(g.livello)});
            } else {
                const double n = std::max(g.partite, 1);
                setRow(andamentoTabella_, i,
                       {when, QString::number(g.partite), italian.toString(g.esatte / n, 'f', 1),
                        italian.toString(g.errate / n, 'f', 1), share,
                        QString::number(g.durataMinuti), levelName(g.livello)});
            }
            // A word, not a number: read from the left.
            andamentoTabella_->item(i, static_cast<int>(headers.size()) - 1)
                ->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        andamentoTabella_->resizeColumnsToContents();
        if (onAxis.empty()) {
            chart->setTitle(kNessunaPartita);
        } else {
            auto* xAxis = new QDateTimeAxis(chart);
            xAxis->setFormat(QStringLiteral("dd/MM/yy"));
            xAxis->setTitleText(QStringLiteral("Data"));
            const auto [low, high] =
                std::minmax_element(onAxis.begin(), onAxis.end(), [](const auto& a, const auto& b) {
                    return a.fine.utc < b.fine.utc;
                });
            const qint64 first = low->fine.utc, last = high->fine.utc;
            // A single day still gets an axis a day wide.
            xAxis->setRange(QDateTime::fromSecsSinceEpoch(first - 43200),
                            QDateTime::fromSecsSinceEpoch(std::max(last, first) + 43200));
            auto* yAxis = new QValueAxis(chart);
            yAxis->setRange(0, 100);
            yAxis->setTickCount(6);
            yAxis->setMinorTickCount(0);
            // The chart's title says what the numbers are: no room is taken by the axis's.
            yAxis->setLabelFormat(QStringLiteral("%d"));
            chart->addAxis(xAxis, Qt::AlignBottom);
            chart->addAxis(yAxis, Qt::AlignLeft);
            // Greens, as the right answers in the game, told apart by their line as well.
            static const QRgb kVerdi[] = {0x00C000, 0x006B1E, 0x5FAF3A, 0x1E8C74};
            static const Qt::PenStyle kTratti[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                                   Qt::DashDotLine};
            const auto boards = storico::perTabellone(onAxis);
            for (std::size_t b = 0; b < boards.size(); ++b) {
                auto* line = new QLineSeries(chart);
                line->setName(boardShortName(boards[b].durataMinuti, boards[b].livello));
                for (const auto& g : boards[b].partite)
                    line->append(static_cast<qreal>(g.fine.utc) * 1000.0,
                                 storico::quotaEsatte(g.esatte, g.errate));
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

    // Right and wrong answers per kind of exercise, each bar the whole of that kind.
    {
        QChart* chart = freshChart(tipiGrafico_, QStringLiteral("Esatte e sbagliate per tipo"));
        QStringList categories;
        auto* right = new QBarSet(QStringLiteral("Esatte"), chart);
        auto* wrong = new QBarSet(QStringLiteral("Sbagliate"), chart);
        right->setColor(kVerde);
        wrong->setColor(kRosso);
        int answers = 0;
        tipiTabella_->setRowCount(static_cast<int>(kinds.size()));
        for (int i = 0; i < static_cast<int>(kinds.size()); ++i) {
            const auto& q = kinds[static_cast<std::size_t>(i)];
            const QString kind = qs(std::string(storico::nomeTipo(q.tipo)));
            categories << kind;
            *right << q.esatte;
            *wrong << q.risposte - q.esatte;
            answers += q.risposte;
            setRow(tipiTabella_, i,
                   {kind, QString::number(q.risposte), QString::number(q.esatte),
                    QString::number(q.risposte - q.esatte), percent(q.esatte, q.risposte)});
        }
        tipiTabella_->resizeColumnsToContents();
        if (answers == 0) {
            chart->setTitle(games.empty() ? kNessunaPartita : kNessunaRisposta);
            delete right;
            delete wrong;
        } else {
            auto* series = new QPercentBarSeries(chart);
            series->append(right);
            series->append(wrong);
            chart->addSeries(series);
            auto* xAxis = new QBarCategoryAxis(chart);
            xAxis->append(categories);
            auto* yAxis = new QValueAxis(chart);
            yAxis->setRange(0, 100);
            yAxis->setTickCount(6);
            yAxis->setMinorTickCount(0);
            yAxis->setLabelFormat(QStringLiteral("%d %%"));
            chart->addAxis(xAxis, Qt::AlignBottom);
            chart->addAxis(yAxis, Qt::AlignLeft);
            series->attachAxis(xAxis);
            series->attachAxis(yAxis);
        }
    }

    // Games and time per week: the games as bars on the left axis, the minutes as a line
    // drawn over them on an axis of their own on the right, whose ticks meet the games'.
    {
        QChart* chart =
            freshChart(settimaneGrafico_, QStringLiteral("Partite e minuti di ogni settimana"));
        settimaneTabella_->setRowCount(static_cast<int>(weeks.size()));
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
            categories << (w.vuote > 0 ? QStringLiteral("…") : monday.left(5));
            mostGames = std::max(mostGames, w.partite);
            mostMinutes = std::max(mostMinutes, w.secondi / 60.0);
            setRow(settimaneTabella_, i,
                   {monday, QString::number(w.partite),
                    QString::number(std::lround(w.secondi / 60.0))});
        }
        settimaneTabella_->resizeColumnsToContents();
        if (weeks.empty()) {
            chart->setTitle(kNessunaPartita);
        } else {
            auto* played = new QBarSet(QStringLiteral("Partite"), chart);
            played->setColor(kColorePartite);
            played->setBorderColor(kColorePartite.darker(130));
            auto* minutes = new QLineSeries(chart);
            minutes->setName(QStringLiteral("Minuti di gioco"));
            minutes->setPen(QPen(kColoreMinuti, 3));
            minutes->setPointsVisible(true);
            for (int i = 0; i < static_cast<int>(weeks.size()); ++i) {
                const auto& w = weeks[static_cast<std::size_t>(i)];
                *played << w.partite;
                minutes->append(i, w.secondi / 60.0);
            }
            auto* bars = new QBarSeries(chart);
            bars->append(played);
            // The line comes after the bars, so that it is drawn over them.
            chart->addSeries(bars);
            chart->addSeries(minutes);
            auto* xAxis = new QBarCategoryAxis(chart);
            xAxis->append(categories);
            auto* gamesAxis = new QValueAxis(chart);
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

    // The kinds of mistake of the latest games. Bars lie across, so that a teacher's long
    // names of the kinds read whole; the most frequent is the top bar and the first row.
    {
        QChart* chart = freshChart(
            sbagliGrafico_, mistakes.empty()
                                ? QStringLiteral("Nessuno sbaglio registrato %1").arg(latestGames())
                                : QStringLiteral("Gli sbagli più frequenti %1").arg(latestGames()));
        auto* set = new QBarSet(QStringLiteral("Risposte sbagliate"), chart);
        QStringList categories;
        sbagliTabella_->setRowCount(static_cast<int>(mistakes.size()));
        int most = 1;
        for (int i = static_cast<int>(mistakes.size()) - 1; i >= 0; --i) {
            const auto& m = mistakes[static_cast<std::size_t>(i)];
            categories << kindName(m.sbaglio);
            *set << m.risposte;
            most = std::max(most, m.risposte);
            setRow(sbagliTabella_, i,
                   {kindName(m.sbaglio), QString::number(m.risposte), qs(m.esercizio), qs(m.data)});
            sbagliTabella_->item(i, 2)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        auto* series = new QHorizontalBarSeries(chart);
        series->append(set);
        chart->addSeries(series);
        auto* kindsAxis = new QBarCategoryAxis(chart);
        kindsAxis->append(categories);
        auto* countAxis = new QValueAxis(chart);
        countAxis->setRange(0, most);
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
        sbagliTabella_->resizeColumnsToContents();
    }
}

bool Progressi::esporta() {
    if (giocatore_->currentIndex() < 0)
        return false;
    const std::string key = currentKey().toStdString();
    const QString nome = giocatore_->currentData(Qt::UserRole + 1).toString();
    // A name is whatever a child typed: the file name made of it is cleaned in storico/.
    const QString fileName = qs(
        storico::nomeFileSicuro(QStringLiteral("partite di %1").arg(nome).toStdString(), ".csv"));
    QString path = sceltaFile_(this, QDir(scelte::cartellaEsportazioni()).filePath(fileName));
    if (path.isEmpty())
        return false;
    path = scelte::conEstensioneCsv(path);
    if (const QString why = scelte::scriviFile(path, storico_.csv(key)); !why.isEmpty()) {
        say(QStringLiteral("Il file %1 non si può scrivere: %2").arg(path, why));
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
    cancellazione_ = std::thread([this, nome, cartella = cartella_,
                                  chiave = currentKey().toStdString()] {
        storico::Esito esito;
        try {
            storico::Storico s = storico::Storico::apri(cartella);
            esito = s.cancella(chiave);
        } catch (const std::exception&) {
            esito = {false, "Impossibile cancellare la storia: memoria esaurita"};
        }
        // Back on the window's thread; the window waits for this thread before it goes.
        QMetaObject::invokeMethod(
            this, [this, nome, esito] { cancellazioneFinita(nome, esito); }, Qt::QueuedConnection);
    });
    return true;
}

void Progressi::cancellazioneFinita(const QString& nome, const storico::Esito& e) {
    cancellazione_.join();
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
