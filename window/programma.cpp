#include "window/programma.h"

#include "window/lavagna.h"
#include "window/tavola.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QSettings>

namespace {

constexpr const char* kAperta = "lavagna/aperta";
constexpr const char* kPosizione = "lavagna/posizione";

// The program's one settings file, ~/.config/quorvani/quorvani.conf.
QSettings impostazioni() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "quorvani", "quorvani");
}

// Where la lavagna stands: where it stood last time, unless that covers the game or lies off
// every screen; else beside the game, on its right where there is room, on its left if not.
QPoint posto(const QWidget& lavagna, const QWidget& tavola) {
    const QRect gioco = tavola.frameGeometry();
    const QSize size = lavagna.frameGeometry().size();
    const QVariant saved = impostazioni().value(kPosizione);
    if (saved.canConvert<QPoint>() && saved.isValid()) {
        const QRect there(saved.toPoint(), size);
        const QScreen* screen = QGuiApplication::screenAt(there.center());
        if (screen != nullptr && !there.intersects(gioco))
            return there.topLeft();
    }
    const QScreen* screen = tavola.screen();
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
    const QPoint right(gioco.right() + 1 + 8, gioco.top());
    if (room.isNull() || right.x() + size.width() <= room.right() + 1)
        return right;
    return {gioco.left() - 8 - size.width(), gioco.top()};
}

} // namespace

Programma::Programma(World& world) : world_(world) {}

Programma::~Programma() {
    delete tavola_.data();
}

void Programma::start() {
    auto* tavola = new Tavola(world_);
    tavola->setAttribute(Qt::WA_DeleteOnClose);
    tavola_ = tavola;
    connect(tavola, &Tavola::nuovoGioco, this, &Programma::nuovoGioco);
    connect(tavola, &Tavola::chiusa, this, &Programma::finito);

    // Ctrl+L is a shortcut of the window, taken before the answer box sees the key.
    auto* voce = new QAction(QStringLiteral("La &lavagna"), tavola);
    voce->setObjectName("lavagna");
    voce->setCheckable(true);
    voce->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    voce->setToolTip(QStringLiteral("Mostra i passaggi di ogni calcolo"));
    tavola->scuola()->addAction(voce);
    tavola->addAction(voce);
    voceLavagna_ = voce;
    connect(voce, &QAction::toggled, this, &Programma::mostraLavagna);
    if (lavagna_) {
        connect(tavola, &Tavola::nuovoEsercizio, lavagna_.get(), &Lavagna::mostraEsercizio);
        connect(tavola, &Tavola::giudicata, lavagna_.get(), &Lavagna::mostraPassaggi);
    }

    tavola->load();
    tavola->show();
    const bool aperta = lavagna_ ? lavagna_->isVisible() : impostazioni().value(kAperta).toBool();
    voce->setChecked(aperta);
}

void Programma::mostraLavagna(bool mostrare) {
    if (mostrare && !lavagna_) {
        lavagna_ = std::make_unique<Lavagna>();
        lavagna_->installEventFilter(this);
        if (tavola_) {
            connect(tavola_, &Tavola::nuovoEsercizio, lavagna_.get(), &Lavagna::mostraEsercizio);
            connect(tavola_, &Tavola::giudicata, lavagna_.get(), &Lavagna::mostraPassaggi);
            if (!tavola_->partita().Label2().empty())
                lavagna_->mostraEsercizio(QString::fromStdString(tavola_->partita().Label2()));
        }
    }
    if (lavagna_ && mostrare != lavagna_->isVisible()) {
        if (mostrare) {
            lavagna_->adjustSize();
            if (tavola_)
                lavagna_->move(posto(*lavagna_, *tavola_));
            lavagna_->show();
        } else {
            lavagna_->hide();
        }
    }
    QSettings settings = impostazioni();
    settings.setValue(kAperta, mostrare);
    settings.sync(); // the game may end at once, with no return to the event loop
}

bool Programma::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lavagna_.get()) {
        if (event->type() == QEvent::Move && lavagna_->isVisible()) {
            QSettings settings = impostazioni();
            settings.setValue(kPosizione, lavagna_->pos());
        } else if (event->type() == QEvent::Close) {
            // Closed by its own title bar: the menu entry follows.
            if (voceLavagna_)
                voceLavagna_->setChecked(false);
        }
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
    start();
}
