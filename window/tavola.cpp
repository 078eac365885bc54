/*
 * Tavola is the game's only window, a thin layer between Qt and game::Partita, which keeps the
 * game's state and rules. The constructor builds the menu, controls and Timer1. load() runs the
 * start-up, and the first show queues activate() to set the first exercise. After that, key
 * presses, clicks and the one-second tick call into partita_, and showState() copies its answers
 * into the labels. The flags activated_, leaving_ and unloaded_ make the first exercise, the
 * leaving and the unload each happen only once.
 */
#include "window/tavola.h"

#include "window/accessibile.h"
#include "window/firstframe.h"
#include "window/look.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace {

// The length is passed explicitly, so the view does not need to end in a null character.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// toStdString() gives UTF-8, which matches how qs() reads text back.
std::string utf8(const QString& text) {
    return text.toStdString();
}

// The client area: it paints the background picture in tiles behind the controls.
class Sfondo : public QWidget {
  public:
    explicit Sfondo(QWidget* parent) : QWidget(parent), Picture2_(look::picture2()) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // White goes underneath, so a missing or partly transparent picture still leaves a clean
        // background.
        painter.fillRect(rect(), Qt::white);
        if (!Picture2_.isNull())
            painter.drawTiledPixmap(rect(), Picture2_);
    }

  private:
    QPixmap Picture2_;
};

// The character code that a key press gives the answer box, as the key filter
// reads it; -1 for keys that type no character (arrows, Tab, Delete...), which
// edit or move as usual and are not filtered.
int keyCode(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return game::kEnter;
    case Qt::Key_Backspace:
        return game::kBackspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return -1;
    default:
        break;
    }
    const QString text = key.text();
    if (text.isEmpty())
        return -1;
    // Only the first UTF-16 unit of the typed text is used; for example, the key "7" gives 55.
    return text.at(0).unicode();
}

bool isEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

Tavola::Tavola(World& world, QWidget* parent) : QMainWindow(parent), world_(world) {
    setObjectName("Tavola");
    setWindowTitle(qs(game::kInitialCaption));
    // The icon file holds every size up to 256 pixels: it is read after the first frame.
    afterFirstFrame(this, [this] { setWindowIcon(look::windowIcon()); });
    buildMenu();
    buildControls();

    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer1_->setInterval(1000);
    timer1_->setTimerType(Qt::CoarseTimer);
    connect(timer1_, &QTimer::timeout, this, &Tavola::tick);
    timer1_->start(); // enabled as the window is made; the start-up stops it at once
}

Tavola::~Tavola() = default;

void Tavola::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("menuBar");
    QMenu* scuola = bar->addMenu("Scuola");
    scuola->setObjectName("Scuola");
    QAction* copy = scuola->addAction(look::kCopyNotice);
    copy->setObjectName("copy");

    QAction* nuovo = bar->addAction("Nuovo gioco");
    nuovo->setObjectName("new");
    // triggered is connected straight to the nuovoGioco signal, so the window only passes the
    // choice on to its owner and does no work of its own.
    connect(nuovo, &QAction::triggered, this, &Tavola::nuovoGioco);

    QAction* copyr = bar->addAction(look::kCopyrNotice);
    copyr->setObjectName("copyr");
}

void Tavola::buildControls() {
    auto* client = new Sfondo(this);
    client->setObjectName("client");
    client->setFixedSize(look::kClientWidth, look::kClientHeight);
    client->setFont(look::windowFont());
    setCentralWidget(client);

    look::Controls c = look::build(client);
    accessibile::describe(client);
    Label2_ = c.Label2;
    txtAnswer_ = c.txtAnswer;
    lblconto_ = c.lblconto;
    lblMessage_ = c.lblMessage;
    lblScore_ = c.lblScore;
    lblScore1_ = c.lblScore1;
    lblScore2_ = c.lblScore2;
    lblnome_ = c.lblnome;
    lblpunti_ = c.lblpunti;
    lblnome1_ = c.lblnome1;
    cmdNext_ = c.cmdNext;
    cmdExit1_ = c.cmdExit1;

    // Both controls are filtered: the button for Enter, and the answer box for every character
    // typed.
    txtAnswer_->installEventFilter(this);
    cmdNext_->installEventFilter(this);
    connect(cmdNext_, &QToolButton::clicked, this, &Tavola::newCalculation);
    connect(cmdExit1_, &QToolButton::clicked, this, &Tavola::leave);

    setTabOrder(cmdNext_, txtAnswer_);
    setTabOrder(txtAnswer_, cmdExit1_);
    // With a fixed size constraint the window takes the fixed client size and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void Tavola::load() {
    // The seed is the time of day, so 10:00:05 gives 36005; it must be set before newGame() and
    // the first exercise use the random source.
    world_.random.reseed(world_.clock.secondsSinceMidnight());
    world_.pointer.install(this);
    partita_.newGame();
    // Timer1 is stopped while the name prompt and greeting are open, so no tick can fire during
    // them; it restarts only after ImpostaTimer() has set the countdown.
    timer1_->stop();

    // A cancelled prompt returns an empty name, and the greeting and lblnome1 then show it as
    // empty.
    const QString nome = world_.dialogs.inputBox(this, qs(game::kNamePrompt), qs(game::kTitle));
    world_.dialogs.messageBox(this, qs(game::greeting(utf8(nome))), qs(game::kTitle));
    setCaption(lblnome1_, nome);

    partita_.ImpostaTimer();
    timer1_->start();
    setCaption(lblconto_, qs(partita_.lblconto()));

    // The stored record is read from the system folder and shown beside the player's own counters.
    dirsistema_ = record::GetSystemDir(world_.environment).dir;
    const record::Record stored = record::load(dirsistema_);
    setCaption(lblpunti_, qs(stored.punti));
    setCaption(lblnome_, qs(stored.nome));
}

void Tavola::activate() {
    if (activated_)
        return;
    activated_ = true;
    // This runs at most once, queued from showEvent, so the first exercise is drawn on a window
    // that is already on screen.
    newCalculation();
}

void Tavola::newCalculation() {
    partita_.newCalculation(world_.random, world_.clock.secondsSinceMidnight());
    // setText, unlike clear(), also empties the box's undo history, which would
    // otherwise grow with every exercise of the game.
    txtAnswer_->setText(QString());
    centralWidget()->update(); // the background is painted anew for every exercise
    showState();
}

void Tavola::judge() {
    // The answer goes to partita_ as UTF-8; the verdict supplies the name of the sound to play.
    const game::Verdict verdict = partita_.judge(utf8(txtAnswer_->text()), world_.random);
    world_.sounds.Suona(verdict.sound);
    showState();
}

void Tavola::showState() {
    setCaption(Label2_, qs(partita_.Label2()));
    look::fitExercise(Label2_);
    setCaption(lblMessage_, qs(partita_.lblMessage()));
    look::fitInside(lblMessage_);
    setCaption(lblScore_, qs(partita_.lblScore()));
    setCaption(lblScore1_, qs(partita_.lblScore1()));
    setCaption(lblScore2_, qs(partita_.lblScore2()));
    accessibile::announce(txtAnswer_, cmdNext_, Label2_->text(), lblMessage_->text());
    cmdNext_->setEnabled(partita_.cmdNextEnabled());
    // Focus follows partita_: the Next button when the next step is a new exercise, otherwise the
    // answer box.
    if (partita_.focus() == game::Focus::cmdNext)
        cmdNext_->setFocus(Qt::OtherFocusReason);
    else
        txtAnswer_->setFocus(Qt::OtherFocusReason);
}

void Tavola::tick() {
    // When the countdown ends the window leaves at once, without updating the countdown label.
    if (partita_.tick() == game::TickResult::Leave) {
        leave();
        return;
    }
    setCaption(lblconto_, qs(partita_.lblconto()));
    // The title depends on the minimized state, so while minimized it is rebuilt every second.
    if (isMinimized())
        showCaption();
}

void Tavola::leave() {
    // The countdown may come back while a box of the leaving is open: leave once.
    if (leaving_)
        return;
    leaving_ = true;
    timer1_->stop();

    world_.dialogs.messageBox(this, qs(game::goodbye(utf8(world_.clock.shortDate()))),
                              qs(game::kTitle));
    // The points, score and name to save are read back from the labels, not from partita_.
    const record::SaveOutcome outcome = record::save(
        dirsistema_, utf8(lblpunti_->text()), utf8(lblScore_->text()), utf8(lblnome1_->text()));
    // An outcome that is neither Saved nor Failed shows no box.
    if (outcome.result == record::SaveResult::Saved)
        world_.dialogs.messageBox(this, qs(game::kRecordSaved), qs(game::kTitle));
    else if (outcome.result == record::SaveResult::Failed)
        world_.dialogs.messageBox(this, qs(game::recordNotSaved(outcome.error)), qs(game::kTitle));
    world_.ending.endNow();
}

void Tavola::unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    timer1_->stop();
    world_.pointer.restore(this);
}

void Tavola::showCaption() {
    setWindowTitle(qs(partita_.windowCaption(isMinimized())));
}

void Tavola::setCaption(QLabel* label, const QString& text) {
    label->setText(text);
    // Only labels marked with kFitsText grow or shrink to fit their text.
    if (label->property(look::kFitsText).toBool())
        label->adjustSize(); // keeps Left and Top
    accessibile::speakCaption(label);
}

bool Tavola::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (watched == cmdNext_ && isEnter(key)) {
        // Enter presses the focused button.
        if (cmdNext_->isEnabled())
            cmdNext_->click();
        // Enter on the button is always consumed, even when the button is disabled, so it never
        // reaches Qt's default handling.
        return true;
    }
    if (watched != txtAnswer_)
        return QMainWindow::eventFilter(watched, event);
    if (key.modifiers() & Qt::AltModifier)
        return false; // access keys of the buttons
    const int code = keyCode(key);
    if (code < 0)
        return false;
    // When filterKey returns 0 the key is dropped; kEnter goes to enterAction(); any other value
    // lets the original key reach the box.
    const int kept = game::filterKey(code);
    if (kept == 0)
        return true;
    if (kept == game::kEnter) {
        if (partita_.enterAction() == game::EnterAction::NewCalculation)
            cmdNext_->click();
        else
            judge();
        return true;
    }
    return false;
}

void Tavola::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    showCaption();
    // The call is queued so that activate() runs after the show has finished, and only until the
    // first activation.
    if (!activated_)
        QMetaObject::invokeMethod(this, &Tavola::activate, Qt::QueuedConnection);
}

void Tavola::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    showCaption();
}

void Tavola::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        showCaption();
}

void Tavola::closeEvent(QCloseEvent* event) {
    // unload() runs before chiusa is emitted, so Timer1 has stopped and the pointer has been given
    // back before the owner reacts.
    unload();
    event->accept();
    emit chiusa();
}
