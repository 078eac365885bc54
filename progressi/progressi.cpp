#include "progressi/progressi.h"

#include "game/impostazioni.h"
#include "progressi/insegnante.h"
#include "progressi/vista.h"

#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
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

    stato_ = makeMessageLine(this, "stato", QStringLiteral("Messaggi"),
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
    const QString file = QString::fromUtf8(storico_.file());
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
    if (storico_.file().empty())
        return;
    const QString file = QString::fromUtf8(storico_.file());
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
    const Tabellone scelto = chosenBoard(tabellone_);
    riempiTabelloni(scelto.durata, scelto.livello);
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
