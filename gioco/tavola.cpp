#include "gioco/tavola.h"

#include "assets/assets.h"
#include "avvioqt/caratteri.h"
#include "gioco/accanto.h"
#include "gioco/accessibile.h"
#include "gioco/adatta.h"
#include "gioco/pictures.h"
#include "platform/firstframe.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QValidator>

namespace {

// Dynamic property of the labels that grow with their caption, keeping left and top.
constexpr const char* kFitsText = "fitsText";

// The client area: it paints the background picture behind the controls. The picture is
// larger than the area (640 x 480 against 640 x 474), so one copy covers it; it is painted
// from its runs of pixels where the program is mapped, only the rows a paint needs.
class Sfondo : public QWidget {
  public:
    explicit Sfondo(QWidget* parent) : QWidget(parent), Picture2_(assets::Sfondo::delProgramma()) {}

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        if (!Picture2_.valida() || assets::kBackgroundWidth < width() ||
            assets::kBackgroundHeight < height())
            painter.fillRect(rect(), Qt::white);
        // Only the parts to paint: the bounding rectangle of labels far apart is most of the
        // window.
        for (const QRect& part : event->region())
            Picture2_.dipingi(painter, part);
    }

  private:
    assets::Sfondo Picture2_;
};

// What the answer box may hold, whatever brings the text in (a key with any modifier, a dead
// key, an input method, a paste, a drop): the game's rule, asked of every change. The key
// filter decides what a key does; this keeps the paths that no key event shows honest too.
class Cifre final : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return game::answerFits(input.toStdString()) ? Acceptable : Invalid;
    }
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
    return text.at(0).unicode();
}

bool isEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

QRect pixels(const tabella::Controllo& row) {
    using tabella::kTwipsPerPixel;
    return {row.left / kTwipsPerPixel, row.top / kTwipsPerPixel, row.width / kTwipsPerPixel,
            row.height / kTwipsPerPixel};
}

void paint(QWidget* widget, QPalette::ColorRole textRole, QPalette::ColorRole backRole,
           const tabella::Controllo& row) {
    QPalette palette = widget->palette();
    palette.setColor(textRole, row.text != 0 ? QColor::fromRgb(row.text) : QColor(Qt::black));
    if (row.background != 0) {
        palette.setColor(backRole, QColor::fromRgb(row.background));
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

QLabel* makeLabel(QWidget* client, const tabella::Controllo& row) {
    auto* label = new QLabel(QString::fromUtf8(row.caption), client);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(row.centred ? Qt::AlignHCenter | Qt::AlignTop
                                    : Qt::AlignLeft | Qt::AlignTop);
    if (row.border) {
        label->setFrameShape(QFrame::Box);
        label->setFrameShadow(QFrame::Plain);
        label->setLineWidth(1);
    }
    paint(label, QPalette::WindowText, QPalette::Window, row);
    label->setProperty(kFitsText, row.fits);
    return label;
}

QLineEdit* makeTextBox(QWidget* client, const tabella::Controllo& row) {
    auto* box = new QLineEdit(client);
    box->setMaxLength(static_cast<int>(game::kAnswerLength));
    box->setFrame(true);
    box->setValidator(new Cifre(box));
    box->setInputMethodHints(Qt::ImhDigitsOnly);
    paint(box, QPalette::Text, QPalette::Base, row);
    return box;
}

QToolButton* makeButton(QWidget* client, const tabella::Controllo& row) {
    auto* button = new QToolButton(client);
    button->setText(QString::fromUtf8(row.caption));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    button->setFocusPolicy(Qt::StrongFocus);
    paint(button, QPalette::ButtonText, QPalette::Button, row);
    return button;
}

// Makes the control of `row` under `client`, puts it where the window finds it, and gives it
// everything its row says.
QWidget* make(QWidget* client, const tabella::Controllo& row, tabella::Vista& vista) {
    QWidget* widget = nullptr;
    switch (row.kind) {
    case tabella::Kind::Label:
        widget = makeLabel(client, row);
        if (row.label != nullptr)
            vista.*row.label = static_cast<QLabel*>(widget);
        break;
    case tabella::Kind::TextBox:
        widget = makeTextBox(client, row);
        if (row.box != nullptr)
            vista.*row.box = static_cast<QLineEdit*>(widget);
        break;
    case tabella::Kind::Image: {
        auto* image = new QLabel(client);
        image->setPixmap(pictures::icon(row.picture).pixmap(QSize(32, 32)));
        widget = image;
        break;
    }
    case tabella::Kind::Button: {
        auto* button = makeButton(client, row);
        button->setIcon(pictures::icon(row.picture));
        if (row.button != nullptr)
            vista.*row.button = button;
        widget = button;
        break;
    }
    }
    widget->setObjectName(row.name);
    widget->setGeometry(pixels(row));
    // A name gets a font of its own even in the window's face: the window's draws no letter
    // from another face.
    if (row.font.pointSize > 0 || row.showsName)
        widget->setFont(caratteri::font(row.font, row.showsName ? caratteri::Testo::Nome
                                                                : caratteri::Testo::Nostro));
    if (row.tooltip != nullptr)
        widget->setToolTip(QString::fromUtf8(row.tooltip));
    if (row.fits)
        widget->adjustSize(); // fitted to its caption in the face this system has
    if (row.pointer != nullptr) {
        // A control's own pointer is decoded after the window's first frame, which it does
        // not change.
        afterFirstFrame(client->window(), [control = QPointer<QWidget>(widget), row] {
            if (control)
                control->setCursor(pictures::cursor(row.pointer));
        });
    }
    accessibile::describe(widget, row);
    return widget;
}

const QFont& designFont(const char* name) {
    // The rows live as long as the program; one font per fitted control.
    static const QFont label2 = caratteri::font(tabella::riga("Label2").font);
    static const QFont message = caratteri::font(tabella::riga("lblMessage").font);
    return std::string_view(name) == "Label2" ? label2 : message;
}

} // namespace

Tavola::Tavola(World& world, QWidget* parent) : QMainWindow(parent), world_(world) {
    setObjectName("Tavola");
    setWindowTitle(QString::fromUtf8(game::kInitialCaption));
    // The icon file holds every size up to 256 pixels: it is read after the first frame.
    afterFirstFrame(this, [this] { setWindowIcon(pictures::icon(assets::kWindowIcon)); });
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
    scuola_ = bar->addMenu("&Scuola"); // Alt+S opens it
    scuola_->setObjectName("Scuola");
    QAction* copy = scuola_->addAction(tabella::kCopyNotice);
    copy->setObjectName("copy");

    QAction* nuovo = bar->addAction("Nuovo gioco");
    nuovo->setObjectName("new");
    connect(nuovo, &QAction::triggered, this, &Tavola::nuovoGioco);

    QAction* copyr = bar->addAction(tabella::kCopyrNotice);
    copyr->setObjectName("copyr");
}

void Tavola::buildControls() {
    auto* client = new Sfondo(this);
    client->setObjectName("client");
    client->setFixedSize(tabella::kClientWidth, tabella::kClientHeight);
    client->setFont(caratteri::font(caratteri::kWindowFont));
    setCentralWidget(client);

    for (const tabella::Controllo& row : tabella::controlli())
        make(client, row, vista_);

    QToolButton* next = vista_.cmdNext;
    QIcon normal;
    normal.addFile(assets::kNextPng, QSize(), QIcon::Normal);
    normal.addFile(assets::kNextDisabledPng, QSize(), QIcon::Disabled);
    next->setIcon(normal);
    next->setEnabled(false);
    // The pressed face is shown while the button is held down. It is read once: an icon
    // read anew at every press would leave one more copy in the pixmap cache each time.
    const QIcon pressed = pictures::icon(assets::kNextPressedPng);
    connect(next, &QToolButton::pressed, next, [next, pressed] { next->setIcon(pressed); });
    connect(next, &QToolButton::released, next, [next, normal] { next->setIcon(normal); });

    vista_.txtAnswer->installEventFilter(this);
    vista_.cmdNext->installEventFilter(this);
    vista_.cmdExit1->installEventFilter(this);
    connect(vista_.cmdNext, &QToolButton::clicked, this, &Tavola::newCalculation);
    connect(vista_.cmdExit1, &QToolButton::clicked, this, &Tavola::leave);

    setTabOrder(vista_.cmdNext, vista_.txtAnswer);
    setTabOrder(vista_.txtAnswer, vista_.cmdExit1);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void Tavola::load(const game::Impostazioni& impostazioni) {
    world_.random.reseed(world_.clock.secondsSinceMidnight());
    world_.pointer.install(this);
    timer1_->stop();

    const QString nome = world_.dialogs.inputBox(this, QString::fromUtf8(game::kNamePrompt),
                                                 QString::fromUtf8(game::kTitle));
    world_.dialogs.messageBox(this, QString::fromUtf8(game::greeting(nome.toStdString())),
                              QString::fromUtf8(game::kTitle));
    sessione_.inizia(record::GetSystemDir(world_.environment), impostazioni, nome.toStdString(),
                     sessione::Orologio::now());
    // The stopwatch tells a screen reader the length this game really has.
    if (auto* stopwatch = findChild<QLabel*>(QStringLiteral("Image1")))
        stopwatch->setAccessibleDescription(
            QString::fromUtf8(game::descrizioneDurata(impostazioni.durata)));
    timer1_->start();
    loaded_ = true;
    render();
}

void Tavola::loadPercorso(const game::Impostazioni& impostazioni, int tappa, const QString& nome) {
    world_.random.reseed(world_.clock.secondsSinceMidnight());
    world_.pointer.install(this);
    timer1_->stop();
    const int oggi = static_cast<int>(QDate(1970, 1, 1).daysTo(QDate::currentDate()));
    sessione_.iniziaPercorso(record::GetSystemDir(world_.environment), impostazioni, tappa,
                             nome.toStdString(), sessione::Orologio::now(), oggi);
    if (auto* stopwatch = findChild<QLabel*>(QStringLiteral("Image1")))
        stopwatch->setAccessibleDescription(
            QString::fromUtf8(game::descrizioneDurata(game::kSenzaLimite)));
    timer1_->start();
    loaded_ = true;
    render();
}

void Tavola::bastaCosi() {
    if (!sessione_.piano() || leaving_)
        return;
    leaving_ = true;
    timer1_->stop();
    sessione::Fine fine =
        sessione_.termina(storico::adesso(), sessione::Orologio::now(), accanto::programmaClasse());
    // The path shows the stars this session earned: it reads them once they are written.
    if (fine.scrittura.valid())
        fine.scrittura.wait_for(std::chrono::seconds(10));
    emit percorsoFinito();
}

void Tavola::primoPasso() {
    if (leaving_)
        return;
    if (const auto riga = sessione_.primoPasso())
        emit primoPassoMostrato(QString::fromUtf8(*riga));
}

void Tavola::activate() {
    if (activated_)
        return;
    activated_ = true;
    newCalculation();
}

void Tavola::newCalculation() {
    sessione_.nuovoCalcolo(world_.random, world_.clock.secondsSinceMidnight(),
                           sessione::Orologio::now());
    // setText, unlike clear(), also empties the box's undo history, which would
    // otherwise grow with every exercise of the game.
    vista_.txtAnswer->setText(QString());
    centralWidget()->update(); // the background is painted anew for every exercise
    render();
    emit nuovoEsercizio(QString::fromUtf8(sessione_.partita().Label2()));
}

void Tavola::giudica() {
    const QString answer = vista_.txtAnswer->text();
    const game::Verdict verdict =
        sessione_.giudica(answer.toStdString(), world_.random, sessione::Orologio::now());
    if (!verdict.sound.empty())
        world_.sounds.Suona(verdict.sound);
    render();
    emit giudicata(*sessione_.giudicato());
}

void Tavola::scriviRiga(const QString& riga) {
    if (leaving_ || unloaded_)
        return;
    const auto checked = sessione_.scriviRiga(riga.toStdString());
    if (!checked)
        return;
    emit rigaControllata(*checked);
    if (checked->risposta) {
        vista_.txtAnswer->setText(QString::fromStdString(*checked->risposta));
        giudica();
    }
}

void Tavola::render() {
    if (!sessione_.partita().Label2().empty()) {
        setCaption(vista_.Label2, sessione_.partita().Label2());
        adatta::fitExercise(vista_.Label2, designFont("Label2"));
    }
    // In the path, what the answer earned follows the verdict.
    std::string message = sessione_.partita().lblMessage();
    for (const std::string& frase : sessione_.frasi())
        message += " " + frase;
    setCaption(vista_.lblMessage, message);
    adatta::fitInside(vista_.lblMessage, designFont("lblMessage"));
    setCaption(vista_.lblScore, sessione_.partita().lblScore());
    setCaption(vista_.lblScore1, sessione_.partita().lblScore1());
    setCaption(vista_.lblScore2, sessione_.partita().lblScore2());
    setCaption(vista_.lblconto, sessione_.partita().lblconto());
    if (loaded_) {
        setCaption(vista_.lblnome1, sessione_.nome());
        setCaption(vista_.lblpunti, sessione_.record().punti);
        setCaption(vista_.lblnome, sessione_.record().nome);
    }
    accessibile::announce(vista_.txtAnswer, vista_.cmdNext,
                          QString::fromUtf8(sessione_.partita().Label2()),
                          QString::fromUtf8(message));
    showCaption();
    vista_.cmdNext->setEnabled(sessione_.partita().cmdNextEnabled());
    if (sessione_.partita().focus() == game::Focus::cmdNext)
        vista_.cmdNext->setFocus(Qt::OtherFocusReason);
    else
        vista_.txtAnswer->setFocus(Qt::OtherFocusReason);
}

void Tavola::tick() {
    if (sessione_.partita().tick() == game::TickResult::Leave) {
        leave();
        return;
    }
    setCaption(vista_.lblconto, sessione_.partita().lblconto());
    if (isMinimized())
        showCaption();
}

void Tavola::leave() {
    // The countdown may come back while a box of the leaving is open: leave once.
    if (leaving_)
        return;
    leaving_ = true;
    timer1_->stop();
    emit congedo();
    // A session of the path ends as the child wants, without the timed game's boxes: it is
    // kept, and the program ends.
    if (sessione_.piano()) {
        scrittura_ =
            sessione_
                .termina(storico::adesso(), sessione::Orologio::now(), accanto::programmaClasse())
                .scrittura;
        endAfterHistory();
        return;
    }
    // The game is kept and the record written before any box opens: the boxes only tell what
    // is already done.
    sessione::Fine fine =
        sessione_.termina(storico::adesso(), sessione::Orologio::now(), accanto::programmaClasse());
    scrittura_ = std::move(fine.scrittura);
    const record::SaveOutcome& salvato = fine.record;

    world_.dialogs.messageBox(
        this, QString::fromUtf8(game::goodbye(world_.clock.shortDate().toStdString())),
        QString::fromUtf8(game::kTitle));
    if (salvato.result == record::SaveResult::Saved)
        world_.dialogs.messageBox(this, QString::fromUtf8(game::kRecordSaved),
                                  QString::fromUtf8(game::kTitle));
    else if (salvato.result == record::SaveResult::Failed)
        world_.dialogs.messageBox(this, QString::fromUtf8(game::recordNotSaved(salvato.errore)),
                                  QString::fromUtf8(game::kTitle));
    endAfterHistory();
}

void Tavola::endAfterHistory() {
    // The process ends at once: the history's write, begun before the boxes, must be done.
    // It waits for another game's write at most a few seconds; what it says changes nothing
    // the player is shown.
    if (scrittura_.valid())
        scrittura_.wait_for(std::chrono::seconds(10));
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
    // In the path the title says what the exercise on screen is for.
    if (sessione_.piano() && !sessione_.didascalia().empty() && !isMinimized()) {
        setWindowTitle(QStringLiteral("Il percorso — ") +
                       QString::fromUtf8(sessione_.didascalia()));
        return;
    }
    setWindowTitle(QString::fromUtf8(sessione_.partita().windowCaption(isMinimized())));
}

void Tavola::setCaption(QLabel* label, const std::string& text) {
    const QString caption = QString::fromUtf8(text);
    if (label->text() == caption)
        return;
    label->setText(caption);
    if (label->property(kFitsText).toBool())
        label->adjustSize(); // keeps Left and Top
    accessibile::speakCaption(label);
}

bool Tavola::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    auto* button = qobject_cast<QToolButton*>(watched);
    if (button != nullptr && isEnter(key)) {
        // Enter presses the focused button.
        if (button->isEnabled())
            button->click();
        return true;
    }
    if (watched != vista_.txtAnswer)
        return QMainWindow::eventFilter(watched, event);
    if (key.modifiers() & Qt::AltModifier)
        return false; // access keys of the buttons; the box's validator keeps out the rest
    const int code = keyCode(key);
    if (code < 0)
        return false;
    const int kept = game::filterKey(code);
    if (kept == 0)
        return true;
    if (kept == game::kEnter) {
        if (sessione_.partita().enterAction() == game::EnterAction::NewCalculation)
            vista_.cmdNext->click();
        else
            giudica();
        return true;
    }
    return false;
}

void Tavola::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    showCaption();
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
    unload();
    event->accept();
    emit chiusa();
}
