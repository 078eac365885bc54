#include "progressi/progressi.h"

#include "assets/assets.h"
#include "engine/diagnosi.h"
#include "game/impostazioni.h"
#include "progressi/grafici_giocatore.h"
#include "progressi/insegnante.h"
#include "progressi/vista.h"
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

using namespace vista;

namespace {

// The index of the tab "Per ogni giocatore".
constexpr int kPaginaGiocatore = 1;

// What a desktop's title bar and borders may take around the window.
constexpr QSize kCornice(16, 48);

} // namespace

Progressi::Progressi(const QString& cartella, QWidget* parent)
    : QWidget(parent), cartella_(cartella.toStdString()),
      storico_(storico::Letture::apri(cartella_)) {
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
    costruisciClassifica(classificaPage);
    schede_->addTab(classificaPage, QStringLiteral("La &classifica"));
    auto* giocatorePage = new QWidget(schede_);
    costruisciGiocatore(giocatorePage);
    schede_->addTab(giocatorePage, QStringLiteral("Per ogni &giocatore"));
    classe_ = classe::leggiConfigurazione();
    if (classe_.attiva()) {
        auto* classePage = new QWidget(schede_);
        costruisciClasse(classePage);
        schede_->addTab(classePage, QStringLiteral("La cla&sse"));
    }
    // A player's page is read when it is first shown: the window opens on the classifica.
    connect(schede_, &QTabWidget::currentChanged, this, [this] {
        if (paginaDaLeggere_ && schede_->currentIndex() == kPaginaGiocatore)
            mostraGiocatore();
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
        di(QStringLiteral("Le partite non si possono leggere: %1")
               .arg(QString::fromUtf8(storico_.errore())));
    else if (!storico_.messoDaParte().empty())
        di(QStringLiteral("Il vecchio file delle partite era rovinato: è stato conservato come "
                          "%1 e ne è stato cominciato uno nuovo.")
               .arg(QString::fromUtf8(storico_.messoDaParte())));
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
    const QString file = QString::fromUtf8(storico_.percorso());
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
    const QString file = QString::fromUtf8(storico_.percorso());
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

void Progressi::costruisciClassifica(QWidget* page) {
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

    connect(tabellone_, &QComboBox::currentIndexChanged, this, &Progressi::mostraClassifica);
}

void Progressi::costruisciGiocatore(QWidget* page) {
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

    connect(giocatore_, &QComboBox::currentIndexChanged, this, &Progressi::mostraGiocatore);
    connect(esporta_, &QPushButton::clicked, this, &Progressi::esporta);
    connect(cancella_, &QPushButton::clicked, this, &Progressi::cancella);
}

void Progressi::diSeNonLetto() {
    // Before the opening succeeded, the window has already said why there is nothing.
    if (storico_.pronto() && !storico_.errore().empty())
        di(QStringLiteral("Le partite non si possono leggere: %1")
               .arg(QString::fromUtf8(storico_.errore())));
}

void Progressi::di(const QString& text) {
    stato_->setText(text);
    stato_->setAccessibleDescription(text);
}

QString Progressi::chiaveScelta() const {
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
    riempiTabelloni(durata, livello);
    mostraSbagliClasse();

    // The player shown stays shown; on the first filling none was, and the empty key would
    // pick the games without a name.
    const bool shown = giocatore_->currentIndex() >= 0;
    const QString key = chiaveScelta();
    {
        const QSignalBlocker block(giocatore_);
        giocatore_->clear();
        for (const auto& g : letto(storico_.giocatori())) {
            const QString games = g.partite == 1 ? QStringLiteral("1 partita")
                                                 : QStringLiteral("%1 partite").arg(g.partite);
            giocatore_->addItem(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(g.nome), games),
                                QString::fromUtf8(g.chiave));
            giocatore_->setItemData(giocatore_->count() - 1, QString::fromUtf8(g.nome),
                                    Qt::UserRole + 1);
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
        mostraGiocatore();
    else
        paginaDaLeggere_ = true;
}

void Progressi::riempiTabelloni(int durata, int livello) {
    const QSignalBlocker block(tabellone_);
    tabellone_->clear();
    // The standard game's board comes first, also before anybody has played it.
    tabellone_->addItem(boardName(game::kDurataStandard, game::kNumeroLivelloStandard));
    tabellone_->setItemData(0, game::kDurataStandard, Qt::UserRole);
    tabellone_->setItemData(0, game::kNumeroLivelloStandard, Qt::UserRole + 1);
    // The boards alone, not their games: a few looks into an index, however long the history.
    for (const auto& t : letto(storico_.tabelloni(false))) {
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
    mostraClassifica();
}

void Progressi::mostraClassifica() {
    const int durata = tabellone_->currentData(Qt::UserRole).toInt();
    const int livello = tabellone_->currentData(Qt::UserRole + 1).toInt();
    const auto rows = letto(storico_.classifica(durata, livello, 10));
    classifica_->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const auto& p = rows[static_cast<std::size_t>(i)];
        setRow(classifica_, i,
               {QString::number(i + 1) + QStringLiteral("°"), QString::fromUtf8(p.nome),
                QString::number(p.esatte), shortDate(p.fine.locale)});
    }
    classifica_->resizeColumnsToContents();
    classificaVuota_->setVisible(rows.empty());
}

void Progressi::mostraSbagliClasse() {
    const auto rows = letto(storico_.sbagliDellaClasse());
    sbagliClasse_->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const auto& f = rows[static_cast<std::size_t>(i)];
        setRow(sbagliClasse_, i,
               {QString::fromUtf8(f.nome), kindName(f.sbaglio), QString::number(f.risposte),
                QString::number(f.sbagliate)});
        sbagliClasse_->item(i, 1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    sbagliClasse_->resizeColumnsToContents();
}

void Progressi::mostraGiocatore() {
    paginaDaLeggere_ = false;
    const std::string key = chiaveScelta().toStdString();
    const bool any = giocatore_->currentIndex() >= 0;
    // Never more than a few hundred points, whatever the games: a day's or some weeks' games
    // make one point, added up by the database.
    const storico::Andamento andamento =
        any ? letto(storico_.andamentoInGruppi(key)) : storico::Andamento{};
    const auto kinds = any ? letto(storico_.quote(key)) : std::vector<storico::QuotaTipo>{};
    const auto weeks = any ? letto(storico_.settimane(key)) : std::vector<storico::Settimana>{};
    const auto mistakes = any ? letto(storico_.sbagli(key)) : std::vector<storico::ContoSbaglio>{};
    grafici::mostraAndamento(andamentoGrafico_, andamentoTabella_, andamento);
    grafici::mostraTipi(tipiGrafico_, tipiTabella_, kinds, andamento.punti.empty());
    grafici::mostraSettimane(settimaneGrafico_, settimaneTabella_, weeks);
    grafici::mostraSbagli(sbagliGrafico_, sbagliTabella_, mistakes);
}

bool Progressi::esporta() {
    if (giocatore_->currentIndex() < 0)
        return false;
    const std::string key = chiaveScelta().toStdString();
    const QString nome = giocatore_->currentData(Qt::UserRole + 1).toString();
    // A name is whatever a child typed: the file name made of it is cleaned in storico/.
    const QString fileName = QString::fromUtf8(
        storico::nomeFileSicuro(QStringLiteral("partite di %1").arg(nome).toStdString(), ".csv"));
    QString path = sceltaFile_(this, QDir(scelte::cartellaEsportazioni()).filePath(fileName));
    if (path.isEmpty())
        return false;
    path = scelte::conEstensioneCsv(path);
    if (const QString why = scelte::scriviFile(path, storico_.csv(key)); !why.isEmpty()) {
        di(QStringLiteral("Il file %1 non si può scrivere: %2").arg(path, why));
        return false;
    }
    di(QStringLiteral("Le partite di %1 sono state salvate in %2.").arg(nome, path));
    return true;
}

bool Progressi::cancella() {
    if (giocatore_->currentIndex() < 0 || cancellazione_.joinable())
        return false;
    const QString nome = giocatore_->currentData(Qt::UserRole + 1).toString();
    if (!conferma_(this, nome))
        return false;
    di(QStringLiteral("Cancello le partite di %1...").arg(nome));
    giocatore_->setEnabled(false);
    esporta_->setEnabled(false);
    cancella_->setEnabled(false);
    cancellazione_ = std::thread([this, nome, cartella = cartella_,
                                  chiave = chiaveScelta().toStdString()] {
        storico::Esito esito;
        try {
            storico::Letture s = storico::Letture::apri(cartella);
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
        di(QString::fromUtf8(e.errore));
        emit cancellata(false);
        return;
    }
    QString text = QStringLiteral("Le partite di %1 sono state cancellate.").arg(nome);
    if (!e.avviso.empty())
        text += QLatin1Char(' ') + QString::fromUtf8(e.avviso);
    di(text);
    emit cancellata(true);
}
