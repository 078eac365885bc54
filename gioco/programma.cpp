#include "gioco/programma.h"

#include "gioco/lavagna.h"
#include "gioco/percorso.h"
#include "gioco/tavola.h"
#include "scuola/aiuto.h"
#include "scuola/impostazioni.h"
#include "sessione/posto.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMargins>
#include <QMenu>
#include <QPixmapCache>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <algorithm>
#include <optional>

namespace {

using scuola::archivio;
using scuola::chiave::kLavagnaAperta;
using scuola::chiave::kLavagnaPosizione;

sessione::Riquadro riquadro(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

QRect rettangolo(const sessione::Riquadro& r) {
    return {r.x, r.y, r.larghezza, r.altezza};
}

} // namespace

Programma::Programma(World& world, scuola::Ritocchi ritocchi, QStringList cartelle)
    : world_(world), ritocchi_(std::move(ritocchi)), cartelle_(std::move(cartelle)) {
    scriviPosto_.setSingleShot(true);
    scriviPosto_.setInterval(kAttesaPostoMs);
    connect(&scriviPosto_, &QTimer::timeout, this, &Programma::ricordaPosto);
}

Programma::~Programma() {
    ricordaPosto();
    delete tavola_.data();
}

void Programma::ricordaPosto() {
    scriviPosto_.stop();
    if (!posto_)
        return;
    QSettings settings = archivio();
    settings.setValue(kLavagnaPosizione, *posto_);
    settings.sync(); // the game may end at once, with no return to the event loop
    posto_.reset();
}

void Programma::start() {
    Tavola* tavola = nuovaTavola();
    // Each game takes the settings as they are now: a change holds from the next game.
    tavola->load(scuola::impostazioniDellaPartita(ritocchi_));
    mostra(tavola);
}

void Programma::startPercorso() {
    const QString nome = world_.dialogs.inputBox(nullptr, QString::fromUtf8(game::kNamePrompt),
                                                 QString::fromUtf8(game::kTitle));
    if (!scegliTappa(nome, nullptr))
        emit finito();
}

bool Programma::scegliTappa(const QString& nome, QWidget* sopra) {
    Percorso finestra(
        nome,
        sessione::percorsoDi(record::GetSystemDir(world_.environment).dir, nome.toStdString()),
        sopra);
    if (finestra.exec() != QDialog::Accepted)
        return false;
    avviaPercorso(finestra.tappaScelta(), nome);
    return true;
}

void Programma::avviaPercorso(int tappa, const QString& nome) {
    // The game under way, if any, ends as "Nuovo gioco" ends it: unloaded, nothing kept.
    if (Tavola* old = tavola_) {
        old->unload();
        old->disconnect(this);
        old->hide();
        old->deleteLater();
        QPixmapCache::clear();
    }
    Tavola* tavola = nuovaTavola();
    tavola->loadPercorso(scuola::impostazioniDellaPartita(ritocchi_), tappa, nome);
    mostra(tavola);
}

void Programma::mostraPercorso() {
    if (!tavola_)
        return;
    scegliTappa(QString::fromUtf8(tavola_->sessione().nome()), tavola_);
}

void Programma::mostra(Tavola* tavola) {
    if (lavagna_)
        lavagna_->setPercorso(tavola->sessione().piano() != nullptr);
    tavola->show();
    const bool aperta =
        lavagna_ ? lavagna_->isVisible() : archivio().value(kLavagnaAperta).toBool();
    voceLavagna_->setChecked(aperta);
}

Tavola* Programma::nuovaTavola() {
    auto* tavola = new Tavola(world_);
    tavola->setAttribute(Qt::WA_DeleteOnClose);
    tavola_ = tavola;
    tavola->installEventFilter(this); // where the desktop puts it, for la lavagna
    connect(tavola, &Tavola::nuovoGioco, this, &Programma::nuovoGioco);
    connect(tavola, &Tavola::chiusa, this, &Programma::ricordaPosto);
    connect(tavola, &Tavola::chiusa, this, &Programma::finito);
    connect(tavola, &Tavola::congedo, this, &Programma::ricordaPosto);
    aggiungiVoci(tavola);
    if (lavagna_)
        collega();
    // After an error, la lavagna opens by itself when the teacher asked for it.
    connect(tavola, &Tavola::giudicata, this, [this](const sessione::Giudizio& giudizio) {
        if (!giudizio.esatta && tavola_ && tavola_->partita().impostazioni().lavagnaDopoErrore &&
            voceLavagna_)
            voceLavagna_->setChecked(true);
    });
    // "Basta così": the path again, for the same child; closed, the program ends.
    connect(tavola, &Tavola::percorsoFinito, this, [this] {
        const QString nome = QString::fromUtf8(tavola_->sessione().nome());
        tavola_->hide();
        if (!scegliTappa(nome, nullptr))
            emit finito();
    });
    return tavola;
}

void Programma::aggiungiVoci(Tavola* tavola) {
    // Below the notice, which stays first. Each entry is also a shortcut of the window,
    // taken before the answer box's key filter sees the key.
    QMenu* menu = tavola->scuola();
    const auto add = [menu, tavola](const char* name, const QString& text, QKeySequence keys,
                                    const QString& tip) {
        auto* action = new QAction(text, tavola);
        action->setObjectName(name);
        action->setShortcut(keys);
        action->setToolTip(tip);
        action->setStatusTip(tip);
        menu->addAction(action);
        tavola->addAction(action);
        return action;
    };
    menu->addSeparator();
    QAction* lavagna =
        add("lavagna", QStringLiteral("La &lavagna"), QKeySequence(Qt::CTRL | Qt::Key_L),
            QStringLiteral("Mostra tutti i passaggi di ogni calcolo"));
    lavagna->setCheckable(true);
    voceLavagna_ = lavagna;
    connect(lavagna, &QAction::toggled, this, &Programma::mostraLavagna);
    QAction* scrivi =
        add("scriviPassaggi", QStringLiteral("Scri&vi tu i passaggi"), QKeySequence(Qt::Key_F2),
            QStringLiteral("Scrivi sulla lavagna i tuoi passaggi, una riga alla volta"));
    connect(scrivi, &QAction::triggered, this, &Programma::scriviPassaggi);
    QAction* primo = add("primoPasso", QStringLiteral("Primo pa&sso"), QKeySequence(Qt::Key_F3),
                         QStringLiteral("Nel percorso: mostra sulla lavagna il primo passaggio"));
    connect(primo, &QAction::triggered, this, [this] {
        if (!tavola_ || !tavola_->sessione().piano())
            return;
        if (voceLavagna_ && !voceLavagna_->isChecked())
            voceLavagna_->setChecked(true);
        tavola_->primoPasso();
    });
    QAction* percorso = add("percorso", QStringLiteral("Il pe&rcorso..."), {},
                            QStringLiteral("Sette tappe, una regola alla volta, senza tempo"));
    connect(percorso, &QAction::triggered, this, &Programma::mostraPercorso);
    QAction* basta =
        add("bastaCosi", QStringLiteral("&Basta così"), QKeySequence(Qt::CTRL | Qt::Key_B),
            QStringLiteral("Nel percorso: finisce la tappa e torna alle tappe"));
    connect(basta, &QAction::triggered, tavola, &Tavola::bastaCosi);
    QAction* progressi = add("progressi", QStringLiteral("&Progressi e classifica..."), {},
                             QStringLiteral("Le partite di ogni giocatore e la classifica"));
    connect(progressi, &QAction::triggered, this, &Programma::mostraProgressi);
    menu->addSeparator();
    QAction* settings = add("impostazioni", QStringLiteral("&Impostazioni..."), {},
                            QStringLiteral("Durata, livello, suoni e lavagna"));
    connect(settings, &QAction::triggered, tavola,
            [tavola] { scuola::modificaImpostazioni(tavola); });
    QAction* help = add("aiuto", QStringLiteral("&Come si gioca"), QKeySequence(Qt::Key_F1),
                        QStringLiteral("Le regole del gioco, spiegate semplici"));
    connect(help, &QAction::triggered, tavola, [tavola] { scuola::mostraAiuto(tavola); });
    QAction* about = add("informazioni", scuola::titoloInformazioni(), {},
                         QStringLiteral("Versione e licenza del gioco"));
    connect(about, &QAction::triggered, tavola, [tavola] { scuola::mostraInformazioni(tavola); });
    // Modal, as the settings: the game's focus comes back to the answer box when it closes.
    QAction* scheda = add("scheda", QStringLiteral("Stampa una &scheda..."), {},
                          QStringLiteral("Esercizi da fare su carta, con le soluzioni"));
    connect(scheda, &QAction::triggered, this, &Programma::stampaScheda);
    menu->addSeparator();
    // As closing the window: the game ends and no score is kept.
    QAction* quit =
        add("esci", QStringLiteral("&Chiudi il gioco"), QKeySequence(Qt::CTRL | Qt::Key_Q),
            QStringLiteral("Chiude il gioco senza registrare il punteggio"));
    connect(quit, &QAction::triggered, tavola, &QWidget::close);
}

void Programma::mostraProgressi() {
    if (!tavola_ || tavola_->dirsistema().empty())
        return;
    // A program of its own: the game does not load Qt Charts, nor wait for the window.
    for (const QString& cartella : cartelle_) {
        const QString program = QDir(cartella).filePath(QStringLiteral("quorvani-progressi"));
        if (QFileInfo(program).isExecutable() &&
            QProcess::startDetached(program, {QString::fromUtf8(tavola_->dirsistema())}))
            return;
    }
    world_.dialogs.messageBox(
        tavola_, QStringLiteral("Impossibile aprire i progressi."),
        QString::fromUtf8(game::kTitle.data(), static_cast<qsizetype>(game::kTitle.size())));
}

void Programma::stampaScheda() {
    if (!tavola_)
        return;
    const accanto::Stampa stampa = accanto::stampa(cartelle_);
    if (stampa.dialogo == nullptr) {
        world_.dialogs.messageBox(
            tavola_, stampa.errore + QLatin1Char('.'),
            QString::fromUtf8(game::kTitle.data(), static_cast<qsizetype>(game::kTitle.size())));
        return;
    }
    stampa.dialogo(scuola::impostazioniDellaPartita(ritocchi_).livello, tavola_);
}

void Programma::colloca() {
    if (!lavagna_ || !tavola_)
        return;
    // The game is only read, never moved: la lavagna goes where the rule of sessione/posto.h
    // says, beside it, and takes the room it is given there.
    const QMargins frame = lavagna_->cornice();
    const QSize normal = lavagna_->misuraVoluta().grownBy(frame);
    std::optional<sessione::PostoSalvato> salvato;
    const QVariant saved = archivio().value(kLavagnaPosizione);
    if (saved.canConvert<QPoint>() && saved.isValid()) {
        const QPoint at = saved.toPoint();
        if (const QScreen* there = QGuiApplication::screenAt(QRect(at, normal).center()))
            salvato = sessione::PostoSalvato{at.x(), at.y(), riquadro(there->availableGeometry())};
    }
    const QScreen* screen = tavola_->screen();
    const sessione::PostoLavagna posto =
        sessione::postoLavagna(riquadro(tavola_->frameGeometry()),
                               riquadro(screen != nullptr ? screen->availableGeometry() : QRect()),
                               normal.width(), normal.height(), salvato);
    const QRect where = rettangolo(posto.cornice);
    lavagna_->setSpazio(rettangolo(posto.spazio));
    lavagna_->resize(where.size().shrunkBy(frame));
    lavagna_->move(where.topLeft());
}

void Programma::collega() {
    connect(tavola_, &Tavola::nuovoEsercizio, lavagna_.get(), &Lavagna::mostraEsercizio);
    connect(tavola_, &Tavola::giudicata, lavagna_.get(), &Lavagna::mostraPassaggi);
    connect(tavola_, &Tavola::rigaControllata, lavagna_.get(), &Lavagna::mostraRiga);
    connect(tavola_, &Tavola::primoPassoMostrato, lavagna_.get(), &Lavagna::mostraPrimoPasso);
    connect(lavagna_.get(), &Lavagna::primoPassoChiesto, tavola_, &Tavola::primoPasso);
    lavagna_->setPercorso(tavola_->sessione().piano() != nullptr);
    connect(lavagna_.get(), &Lavagna::rigaScritta, tavola_, &Tavola::scriviRiga);
}

void Programma::scriviPassaggi() {
    const bool aperta = lavagna_ && lavagna_->isVisible();
    if (!aperta && voceLavagna_)
        voceLavagna_->setChecked(true);
    // A board just shown takes the keys once the desktop has it on screen.
    if (lavagna_)
        QMetaObject::invokeMethod(lavagna_.get(), &Lavagna::scrivi,
                                  aperta ? Qt::DirectConnection : Qt::QueuedConnection);
}

void Programma::mostraLavagna(bool mostrare) {
    if (mostrare && !lavagna_) {
        lavagna_ = std::make_unique<Lavagna>();
        lavagna_->installEventFilter(this);
        if (tavola_) {
            collega();
            // After a verdict it shows that exercise's working; before it, the invitation.
            if (const sessione::Giudizio* g = tavola_->sessione().giudicato())
                lavagna_->mostraPassaggi(*g);
            else if (!tavola_->partita().Label2().empty())
                lavagna_->mostraEsercizio(QString::fromUtf8(tavola_->partita().Label2()));
        }
    }
    if (lavagna_ && mostrare != lavagna_->isVisible()) {
        if (mostrare) {
            colloca();
            lavagna_->show();
            // Its frame is known once it is shown: place it again with the frame counted.
            colloca();
        } else {
            lavagna_->hide();
        }
    }
    QSettings settings = archivio();
    if (posto_) { // a move not yet written goes with the rest, in one write
        settings.setValue(kLavagnaPosizione, *posto_);
        posto_.reset();
        scriviPosto_.stop();
    }
    settings.setValue(kLavagnaAperta, mostrare);
    settings.sync(); // the game may end at once, with no return to the event loop
}

bool Programma::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lavagna_.get()) {
        if (event->type() == QEvent::Move && lavagna_->isVisible()) {
            posto_ = lavagna_->pos();
            scriviPosto_.start();
            // Moved by the hand, it grows from now on in the room around its new place;
            // put over the game, it stays where the hand put it.
            if (tavola_) {
                const QScreen* screen = lavagna_->screen();
                const auto room = sessione::spazioAttorno(
                    riquadro(lavagna_->frameGeometry()), riquadro(tavola_->frameGeometry()),
                    riquadro(screen != nullptr ? screen->availableGeometry() : QRect()));
                if (room && !lavagna_->spazio().contains(lavagna_->frameGeometry()))
                    lavagna_->setSpazio(rettangolo(*room));
            }
        } else if (event->type() == QEvent::Close) {
            // Closed by its own title bar: the menu entry follows.
            if (voceLavagna_)
                voceLavagna_->setChecked(false);
        }
    } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
               watched == tavola_ && lavagna_ && lavagna_->isVisible()) {
        // The kind of event is asked first: a window being destroyed still sends its own
        // (removed children) through this filter, and is no longer a Tavola to compare with.
        // The desktop places and frames the game only once it is shown, after la lavagna
        // opened at the start found its place: should the game now lie under it, it moves
        // beside the game again, once the desktop is done.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (lavagna_ && tavola_ && lavagna_->isVisible() &&
                    lavagna_->frameGeometry().intersects(tavola_->frameGeometry()))
                    colloca();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void Programma::nuovoGioco() {
    // The old window is unloaded (its pointer given back) and a new one loaded in
    // its place; the score of the game left this way is not saved.
    Tavola* old = tavola_;
    old->unload();
    old->disconnect(this);
    old->hide();
    old->deleteLater();
    // The style keeps the faces it drew of the old window's buttons under the old palettes'
    // keys, which no new window ever asks for again: a hundred games would fill the cache.
    QPixmapCache::clear();
    start();
}
