#include "gioco/lavagna.h"

#include "engine/engine.h"
#include "gioco/accessibile.h"
#include "sessione/lavoro.h"
#include "sessione/sbaglio.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Sizes a child reads from a metre away: a line of the working, the value at the end.
constexpr double kPuntiRiga = 22;
constexpr double kPuntiValore = 36;
constexpr double kPuntiInvito = 16;
// The child's working is smaller than the right one: it comes second, and the board stays a
// size that fits beside the game.
constexpr double kPuntiForse = 17;
constexpr double kPuntiConsiglio = 18;
constexpr int kCornice = 14; // the wooden frame, in pixels
// How often, and how many times, a board just shown looks whether the desktop framed it.
constexpr int kControlloMs = 200;
constexpr int kControlli = 10;

// A rounded face, bold as chalk; the next faces stand in where it is missing.
QFont gessetto(double points) {
    QFont font;
    font.setFamilies({QStringLiteral("Comfortaa"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Liberation Sans")});
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

QString colorName(QRgb rgb) {
    return QColor(rgb).name();
}

QString coloreDi(char parentesi) {
    switch (parentesi) {
    case '(':
        return colorName(Lavagna::kColoreTonde);
    case '[':
        return colorName(Lavagna::kColoreQuadre);
    case '{':
        return colorName(Lavagna::kColoreGraffe);
    default:
        return colorName(Lavagna::kColoreFuori);
    }
}

// The names of the properties each piece of writing keeps: its size at the normal chalk, and
// for a line of working its text whole and with the places it may break at.
constexpr char kPunti[] = "punti";
constexpr char kIntera[] = "intera";
constexpr char kSpezzabile[] = "spezzabile";
// What starts a line after the first on a narrow board: the sign stays with what follows it.
const QString kUguale = QStringLiteral("=\u00A0");

// `text` with an invisible break allowed after each sign: a narrow board breaks a long line
// of working there, never inside a number.
QString spezzabile(const QString& text) {
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        out += c;
        if (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('x') ||
            c == QLatin1Char(':'))
            out += QChar(0x200B);
    }
    return out;
}

// Plain text as rich text, with its places to break when `breakable`.
QString html(const QString& text, bool breakable) {
    return (breakable ? spezzabile(text) : text).toHtmlEscaped();
}

// The line as rich text: what this step worked out in the colour of its bracket.
QString richLine(const engine::Passaggio& line, bool breakable = false) {
    QString out;
    std::size_t at = 0;
    for (const engine::Tratto& tratto : line.tratti) {
        out += html(QString::fromUtf8(std::string_view(line.testo).substr(at, tratto.inizio - at)),
                    breakable);
        out +=
            QStringLiteral("<span style=\"color:%1\">%2</span>")
                .arg(coloreDi(tratto.parentesi),
                     html(QString::fromUtf8(
                              std::string_view(line.testo).substr(tratto.inizio, tratto.lunghezza)),
                          breakable));
        at = tratto.inizio + tratto.lunghezza;
    }
    out += html(QString::fromUtf8(std::string_view(line.testo).substr(at, line.testo.size() - at)),
                breakable);
    return out;
}

// A line of working as rich text, with its places to break when `breakable`; `marked` as the
// line that goes another way: yellow chalk, underlined so that it stands out without the colour.
QString segnata(const QString& text, bool marked, bool breakable) {
    if (!marked)
        return html(text, breakable);
    return QStringLiteral("<span style=\"color:%1; text-decoration:underline\">%2</span>")
        .arg(colorName(Lavagna::kColoreDiverso), html(text, breakable));
}

// Empties `layout` and the rows inside it, deleting what they hold.
void svuota(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout())
            svuota(inner);
        delete item->widget();
        delete item;
    }
}

// Forgets what `layout` and every layout inside it measured.
void invalida(QLayout* layout) {
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout())
            invalida(inner);
    layout->invalidate();
}

QLabel* scritta(QWidget* board, const QString& name, double points) {
    auto* label = new QLabel(board);
    label->setObjectName(name);
    label->setProperty(kPunti, points);
    label->setFont(gessetto(points));
    // At once, not on the next turn of the event loop as a new child of a shown window is:
    // the board measures what it holds as soon as it has written it.
    label->show();
    return label;
}

} // namespace

Lavagna::Lavagna(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Lavagna"));
    setWindowTitle(QStringLiteral("La lavagna"));
    setAccessibleName(QStringLiteral("La lavagna"));
    setAccessibleDescription(QStringLiteral("I passaggi dell'espressione, uno per riga"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // The normal size, while no room is given to it.
    setMinimumSize(kNormale);

    QPalette chalk = palette();
    chalk.setColor(QPalette::WindowText, QColor(kColoreGesso));
    chalk.setColor(QPalette::Window, QColor(kColoreLavagna));
    setPalette(chalk);

    auto* board = new QVBoxLayout(this);
    board_ = board;
    board->setContentsMargins(kCornice + 24, kCornice + 18, kCornice + 24, kCornice + 18);
    board->setSpacing(10);
    righe_ = new QVBoxLayout;
    righe_->setSpacing(6);
    board->addLayout(righe_);
    forse_ = new QVBoxLayout;
    forse_->setSpacing(2);
    // Apart from the right working, as a second piece of writing; an empty layout takes no room.
    forse_->setContentsMargins(0, 12, 0, 0);
    board->addLayout(forse_);
    invito_ = new QLabel(kInvito, this);
    invito_->setObjectName(QStringLiteral("invito"));
    invito_->setProperty(kPunti, kPuntiInvito);
    invito_->setFont(gessetto(kPuntiInvito));
    invito_->setWordWrap(true);
    invito_->setTextFormat(Qt::PlainText);
    invito_->setAccessibleName(kInvito);
    board->addWidget(invito_);

    // The child's own working: a line box, reached only when the child asks for it.
    scrittura_ = new QWidget(this);
    scrittura_->setObjectName(QStringLiteral("scrittura"));
    auto* scrittura = new QVBoxLayout(scrittura_);
    scrittura->setContentsMargins(0, 0, 0, 0);
    scrittura->setSpacing(4);
    QLabel* etichetta = scritta(scrittura_, QStringLiteral("scriviTu"), kPuntiInvito);
    etichetta->setTextFormat(Qt::PlainText);
    etichetta->setText(kScriviTu + QLatin1Char(':'));
    riga_ = new QLineEdit(scrittura_);
    riga_->setObjectName(QStringLiteral("scriviPassaggi"));
    riga_->setProperty(kPunti, kPuntiRiga);
    riga_->setFont(gessetto(kPuntiRiga));
    riga_->setAccessibleName(kScriviTu);
    riga_->setAccessibleDescription(
        QStringLiteral("Scrivi una riga del calcolo e premi Invio; Esc torna alla risposta"));
    etichetta->setBuddy(riga_);
    riga_->installEventFilter(this);
    connect(riga_, &QLineEdit::returnPressed, this, [this] {
        if (!riga_->text().trimmed().isEmpty())
            emit rigaScritta(riga_->text());
    });
    messaggio_ = scritta(scrittura_, QStringLiteral("messaggioRiga"), kPuntiConsiglio);
    messaggio_->setTextFormat(Qt::PlainText);
    messaggio_->setWordWrap(true);
    primoPasso_ = new QPushButton(QStringLiteral("Primo passo"), scrittura_);
    primoPasso_->setObjectName(QStringLiteral("primoPasso"));
    primoPasso_->setAccessibleName(QStringLiteral("Primo passo"));
    primoPasso_->setAccessibleDescription(
        QStringLiteral("Mostra il primo passaggio del calcolo; anche con F3 dal gioco"));
    primoPasso_->setFont(gessetto(kPuntiInvito));
    primoPasso_->setProperty(kPunti, kPuntiInvito);
    primoPasso_->hide();
    connect(primoPasso_, &QPushButton::clicked, this, &Lavagna::primoPassoChiesto);
    scrittura->addWidget(primoPasso_, 0, Qt::AlignLeft);
    scrittura->addWidget(etichetta);
    scrittura->addWidget(riga_);
    scrittura->addWidget(messaggio_);
    board->addWidget(scrittura_);
    board->addStretch(1);
    invito_->hide();
    scrittura_->hide();
    senzaFuoco();

    controllo_ = new QTimer(this);
    controllo_->setInterval(kControlloMs);
    connect(controllo_, &QTimer::timeout, this, [this] {
        if (--controlli_ <= 0)
            controllo_->stop();
        if (isVisible() && !spazio_.isNull() && cornice() != corniceNota_)
            adatta();
    });

    gioco_ = parent != nullptr ? parent->window() : QApplication::activeWindow();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && now->window() != this)
            gioco_ = now->window();
    });
}

bool Lavagna::event(QEvent* event) {
    // The window asks not to be activated, but some desktops (and Qt's offscreen platform)
    // activate every window they show: the activation goes straight back to the game.
    // Only while the child writes their working does it keep the keys.
    if (event->type() == QEvent::WindowActivate && !scrivendo_ && gioco_ != nullptr &&
        gioco_->isVisible()) {
        QMetaObject::invokeMethod(
            gioco_,
            [this, game = gioco_] {
                if (game != nullptr && !scrivendo_)
                    game->activateWindow();
            },
            Qt::QueuedConnection);
    }
    // The child went back to the game by other means (a click, the desktop's keys).
    if (event->type() == QEvent::WindowDeactivate)
        scrivendo_ = false;
    // Opened after a wrong answer, it may hold more than a size the desktop would give it.
    if (event->type() == QEvent::Show) {
        ritocchi_ = 3;
        adatta();
        controlli_ = kControlli;
        controllo_->start();
    }
    // The desktop framed or moved it out of its room (its title bar known only once shown):
    // it fits itself in again, a few times at most.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !adattando_ &&
        isVisible() && !spazio_.isNull() && !spazio_.contains(frameGeometry()) && ritocchi_ > 0) {
        --ritocchi_;
        QMetaObject::invokeMethod(this, &Lavagna::adatta, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

void Lavagna::setSpazio(const QRect& spazio) {
    if (spazio == spazio_)
        return;
    spazio_ = spazio;
    // Within a room, the room sets its size and the writing is fitted to it: the layout
    // puts no lower bound of its own.
    setMinimumSize(spazio_.isNull() ? kNormale : QSize(0, 0));
    board_->setSizeConstraint(spazio_.isNull() ? QLayout::SetDefaultConstraint
                                               : QLayout::SetNoConstraint);
    ritocchi_ = 3;
    adatta();
}

QMargins Lavagna::cornice() const {
    const QRect frame = frameGeometry();
    const QRect inside = geometry();
    return {inside.left() - frame.left(), inside.top() - frame.top(),
            frame.right() - inside.right(), frame.bottom() - inside.bottom()};
}

void Lavagna::applicaScala(double scala, bool spezza) {
    scala_ = scala;
    spezza_ = spezza;
    for (QLabel* label : findChildren<QLabel*>()) {
        const QVariant points = label->property(kPunti);
        if (points.isValid())
            label->setFont(gessetto(points.toDouble() * scala));
        const QVariant breakable = label->property(kSpezzabile);
        if (breakable.isValid()) {
            label->setWordWrap(spezza);
            label->setText(spezza ? breakable.toString() : label->property(kIntera).toString());
        }
    }
    // The board's margins shrink with the chalk; the wooden frame stays as it is.
    const int side = static_cast<int>(std::lround(24 * scala));
    const int top = static_cast<int>(std::lround(18 * scala));
    board_->setContentsMargins(kCornice + side, kCornice + top, kCornice + side, kCornice + top);
    board_->setSpacing(static_cast<int>(std::lround(10 * scala)));
    righe_->setSpacing(static_cast<int>(std::lround(6 * scala)));
    // Each row keeps the sizes it measured: all are measured again.
    invalida(layout());
}

int Lavagna::larghezzaMinima() const {
    return layout()->totalMinimumSize().width();
}

int Lavagna::altezzaPer(int larghezza) const {
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(larghezza)
                                         : layout()->totalSizeHint().height();
}

QSize Lavagna::misuraVoluta() {
    const double scala = scala_;
    const bool spezza = spezza_;
    applicaScala(1.0, false);
    const int width = std::max(kNormale.width(), larghezzaMinima());
    const QSize normal(width, std::max(kNormale.height(), altezzaPer(width)));
    applicaScala(scala, spezza);
    return normal;
}

void Lavagna::cancella() {
    svuota(righe_);
    svuota(forse_);
}

QLabel* Lavagna::scriviRiga(const QString& richText, const QString& breakable,
                            const QString& spoken, bool big) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("riga%1").arg(righe_->count()));
    label->setTextFormat(Qt::RichText);
    label->setProperty(kIntera, richText);
    label->setProperty(kSpezzabile, breakable);
    label->setText(spezza_ ? breakable : richText);
    label->setWordWrap(spezza_);
    label->setProperty(kPunti, big ? kPuntiValore : kPuntiRiga);
    label->setFont(gessetto((big ? kPuntiValore : kPuntiRiga) * scala_));
    label->setAccessibleName(spoken);
    label->show(); // measured at once, as scritta's
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    row->addWidget(label);
    row->addStretch(1);
    righe_->addLayout(row);
    return label;
}

bool Lavagna::eventFilter(QObject* watched, QEvent* event) {
    if (watched == riga_) {
        if (event->type() == QEvent::MouseButtonPress && !scrivendo_)
            scrivi();
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            restituisci();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Lavagna::senzaFuoco() {
    // Nothing of the board takes the focus, but the box of the child's working on a click.
    for (QWidget* child : findChildren<QWidget*>())
        child->setFocusPolicy(child == riga_ ? Qt::ClickFocus : Qt::NoFocus);
}

void Lavagna::scrivi() {
    if (scrittura_->isHidden() || !isVisible())
        return;
    scrivendo_ = true;
    raise();
    activateWindow();
    riga_->setFocus(Qt::OtherFocusReason);
}

void Lavagna::restituisci() {
    if (!scrivendo_)
        return;
    scrivendo_ = false;
    if (gioco_ != nullptr)
        gioco_->activateWindow();
}

void Lavagna::mostraEsercizio(const QString& shown) {
    cancella();
    scriviRiga(shown.toHtmlEscaped(), html(shown, true), accessibile::spokenExpression(shown),
               false);
    invito_->show();
    riga_->clear();
    messaggio_->clear();
    messaggio_->hide();
    primoPasso_->setVisible(percorso_);
    scrittura_->show();
    senzaFuoco();
    adatta();
}

void Lavagna::setPercorso(bool percorso) {
    percorso_ = percorso;
    primoPasso_->setVisible(percorso_);
}

void Lavagna::mostraPrimoPasso(const QString& riga) {
    const QString text = riga.simplified();
    QLabel* line =
        scriviRiga(QStringLiteral("= ") + html(text, false), kUguale + html(text, true),
                   QStringLiteral("uguale ") + accessibile::spokenExpression(text), false);
    line->setObjectName(QStringLiteral("primoPassoRiga"));
    line->setAccessibleDescription(QStringLiteral("Il primo passo"));
    primoPasso_->hide();
    senzaFuoco();
    adatta();
}

void Lavagna::mostraRiga(const sessione::RigaScritta& riga) {
    const QString text = QString::fromUtf8(riga.testo).simplified();
    const QString spoken = accessibile::spokenExpression(text);
    const QString message = QString::fromUtf8(riga.messaggio);
    if (riga.scritta()) {
        const bool wrong = riga.esito == engine::EsitoRiga::Sbagliata;
        QLabel* line = scriviRiga(QStringLiteral("= ") + segnata(text, wrong, false),
                                  kUguale + segnata(text, wrong, true),
                                  QStringLiteral("uguale ") + spoken, false);
        line->setObjectName(QStringLiteral("scritta%1").arg(righe_->count() - 1));
        line->setAccessibleDescription(wrong ? message : QStringLiteral("Giusta"));
    }
    messaggio_->setText(message);
    messaggio_->setVisible(!message.isEmpty());
    riga_->clear();
    // Said when the box keeps the focus: the line in words and how it went.
    riga_->setAccessibleDescription(
        message.isEmpty() ? QStringLiteral("%1: giusta. Scrivi la riga dopo.").arg(spoken)
                          : QStringLiteral("%1: %2").arg(spoken, message));
    senzaFuoco();
    adatta();
}

void Lavagna::mostraPassaggi(const sessione::Giudizio& giudizio) {
    cancella();
    invito_->hide();
    scrittura_->hide();
    restituisci();
    const bool right = giudizio.esatta;
    const std::vector<engine::Passaggio> lines = engine::passaggiDettaglio(giudizio.esercizio);
    const QString equals = QStringLiteral("= ");
    QLabel* last = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool first = i == 0;
        const QString text = QString::fromUtf8(lines[i].testo);
        const QString spoken = accessibile::spokenExpression(text);
        last = scriviRiga(first ? richLine(lines[i]) : equals + richLine(lines[i]),
                          first ? richLine(lines[i], true) : kUguale + richLine(lines[i], true),
                          first ? spoken : QStringLiteral("uguale ") + spoken,
                          !first && i + 1 == lines.size());
    }
    const QString given = QString::fromUtf8(giudizio.risposta).simplified();
    if (!right && last != nullptr && !given.isEmpty()) {
        auto* wrong = new QLabel(QStringLiteral("tu hai scritto %1").arg(given), this);
        wrong->setObjectName(QStringLiteral("rispostaData"));
        wrong->setTextFormat(Qt::PlainText);
        wrong->setProperty(kPunti, kPuntiRiga);
        wrong->setProperty(kIntera, wrong->text());
        wrong->setProperty(kSpezzabile, wrong->text());
        wrong->setWordWrap(spezza_);
        wrong->setFont(gessetto(kPuntiRiga * scala_));
        wrong->setAccessibleName(QStringLiteral("Tu hai scritto %1").arg(given));
        auto* row = qobject_cast<QHBoxLayout*>(righe_->itemAt(righe_->count() - 1)->layout());
        row->insertWidget(1, wrong, 0, Qt::AlignBottom);
        wrong->show();
    }
    if (!giudizio.scritte.empty())
        scriviTuoi(giudizio);
    // The way the child went is seen on their own lines where one went wrong: no guess then.
    if (giudizio.spiegazione && !giudizio.primaSbagliata)
        scriviForse(*giudizio.spiegazione);
    else if (giudizio.spiegazione)
        scriviConsiglio(*giudizio.spiegazione);
    senzaFuoco();
    adatta();
}

void Lavagna::scriviTuoi(const sessione::Giudizio& giudizio) {
    QLabel* heading = scritta(this, QStringLiteral("tuoi"), kPuntiForse);
    heading->setTextFormat(Qt::PlainText);
    heading->setText(kTuoi);
    heading->setAccessibleName(kTuoi);
    heading->setAccessibleDescription(QStringLiteral("Qui sotto, i passaggi che hai scritto tu"));
    forse_->addWidget(heading);
    for (std::size_t i = 0; i < giudizio.scritte.size(); ++i) {
        const bool marked = giudizio.primaSbagliata == i;
        forse_->addWidget(scriviSotto(QStringLiteral("tuaRiga%1").arg(i),
                                      QString::fromUtf8(giudizio.scritte[i].testo).simplified(),
                                      false, marked,
                                      QStringLiteral("Un passaggio che hai scritto tu")));
    }
    if (giudizio.spiegazione)
        forse_->addSpacing(8);
}

QLabel* Lavagna::scriviSotto(const QString& name, const QString& text, bool first, bool marked,
                             const QString& description) {
    QLabel* line = scritta(this, name, kPuntiForse);
    line->setTextFormat(Qt::RichText);
    const QString whole = (first ? QString() : QStringLiteral("= ")) + segnata(text, marked, false);
    const QString breakable = (first ? QString() : kUguale) + segnata(text, marked, true);
    line->setProperty(kIntera, whole);
    line->setProperty(kSpezzabile, breakable);
    line->setWordWrap(spezza_);
    line->setText(spezza_ ? breakable : whole);
    const QString spoken = accessibile::spokenExpression(text);
    line->setAccessibleName(first ? spoken : QStringLiteral("uguale ") + spoken);
    line->setAccessibleDescription(marked ? kQuiDiverso : description);
    return line;
}

void Lavagna::scriviForse(const sessione::Spiegazione& spiegazione) {
    const std::vector<std::string>& percorso = spiegazione.diagnosi.percorso;
    // Swapped digits have no working of their own: the sentence says it all.
    if (!percorso.empty()) {
        QLabel* heading = scritta(this, QStringLiteral("forse"), kPuntiForse);
        heading->setTextFormat(Qt::PlainText);
        heading->setText(kForse);
        heading->setAccessibleName(kForse);
        heading->setAccessibleDescription(
            QStringLiteral("Qui sotto, i passaggi che portano alla tua risposta"));
        forse_->addWidget(heading);
    }
    for (std::size_t i = 0; i < percorso.size(); ++i)
        forse_->addWidget(scriviSotto(QStringLiteral("forseRiga%1").arg(i),
                                      QString::fromUtf8(percorso[i]), i == 0,
                                      i == spiegazione.primaDiversa,
                                      QStringLiteral("Un passaggio che porta alla tua risposta")));
    if (!percorso.empty())
        forse_->addSpacing(8);
    scriviConsiglio(spiegazione);
}

void Lavagna::scriviConsiglio(const sessione::Spiegazione& spiegazione) {
    QLabel* advice = scritta(this, QStringLiteral("consiglio"), kPuntiConsiglio);
    advice->setTextFormat(Qt::PlainText);
    advice->setWordWrap(true);
    // The last word never stands alone on a line of its own: "29." under "ma fa".
    QString sentence = QString::fromUtf8(spiegazione.consiglio);
    if (const qsizetype last = sentence.lastIndexOf(QLatin1Char(' ')); last > 0)
        sentence[last] = QChar::Nbsp;
    advice->setText(sentence);
    // Read in words: "7x8" is "7 per 8" to a screen reader.
    const std::string spoken = sessione::consiglio(spiegazione, [](std::string_view text) {
        return accessibile::spokenExpression(QString::fromUtf8(text)).toStdString();
    });
    advice->setAccessibleName(QString::fromUtf8(spoken));
    advice->setAccessibleDescription(QStringLiteral("Da ricordare la prossima volta"));
    forse_->addWidget(advice);
}

void Lavagna::adatta() {
    // The window keeps the size it was given and only grows, so that nothing it writes is
    // squeezed: the size a window takes by itself is at most two thirds of the screen, and the
    // child's working below the right one may need more. It never shrinks under the hand that
    // made it larger. A hidden window is measured again as it shows.
    if (!isVisible() || adattando_)
        return;
    const QScopedValueRollback<bool> busy(adattando_, true);
    applicaScala(1.0, false);
    layout()->activate();
    if (spazio_.isNull()) {
        const int width = std::max(this->width(), larghezzaMinima());
        const int height = std::max(this->height(), altezzaPer(width));
        if (QSize(width, height) != size())
            resize(width, height);
        // Grown downwards past the screen's edge, it rises to keep all of it in sight.
        if (const QScreen* where = screen()) {
            const QRect room = where->availableGeometry();
            const QRect frame = frameGeometry();
            const int rise = std::min(frame.bottom() - room.bottom(), frame.top() - room.top());
            if (rise > 0)
                move(pos() - QPoint(0, rise));
        }
        return;
    }

    // Within its room: the normal chalk while all of it fits there, else the largest chalk
    // that fits, its lines whole while the chalk is not too small, then broken.
    const QMargins frame = cornice();
    corniceNota_ = frame;
    const QSize room(spazio_.width() - frame.left() - frame.right(),
                     spazio_.height() - frame.top() - frame.bottom());
    QSize want(std::clamp(std::max(width(), larghezzaMinima()), 1, std::max(1, room.width())), 0);
    want.setHeight(std::max(height(), altezzaPer(want.width())));
    const bool fits =
        larghezzaMinima() <= room.width() && altezzaPer(want.width()) <= room.height();
    if (fits) {
        want.setHeight(std::min(want.height(), room.height()));
    } else {
        const auto fitsAt = [&](double scala, bool spezza) {
            applicaScala(scala, spezza);
            return larghezzaMinima() <= room.width() && altezzaPer(room.width()) <= room.height();
        };
        // The largest chalk that fits, to a hundredth of the normal one.
        const auto largest = [&](double low, double high, bool spezza) {
            if (!fitsAt(low, spezza))
                return -1.0;
            while (high - low > 0.01) {
                const double middle = (low + high) / 2;
                (fitsAt(middle, spezza) ? low : high) = middle;
            }
            return low;
        };
        double scala = largest(kScalaSenzaSpezzare, 1.0, false);
        bool spezza = false;
        if (scala < 0) {
            spezza = true;
            scala = std::max(kScalaMinima, largest(kScalaMinima, 1.0, true));
        }
        applicaScala(scala, spezza);
        want = QSize(room.width(),
                     std::clamp(std::max(height(), altezzaPer(room.width())), 1, room.height()));
    }
    if (want != size())
        resize(want);
    // All of its frame in its room.
    const QRect placed(pos(), want.grownBy(frame));
    const int x = std::clamp(placed.x(), spazio_.left(),
                             std::max(spazio_.left(), spazio_.right() + 1 - placed.width()));
    const int y = std::clamp(placed.y(), spazio_.top(),
                             std::max(spazio_.top(), spazio_.bottom() + 1 - placed.height()));
    if (QPoint(x, y) != pos())
        move(x, y);
}

void Lavagna::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(kColoreCornice));
    const QRectF board = QRectF(rect()).adjusted(kCornice, kCornice, -kCornice, -kCornice);
    QPainterPath path;
    path.addRoundedRect(board, 6, 6);
    painter.fillPath(path, QColor(kColoreLavagna));
    // The chalk dust left along the edges of a board wiped many times.
    painter.setPen(QPen(QColor(255, 255, 255, 22), 3));
    painter.drawPath(path);
    const QRectF ledge(board.left() + board.width() * 0.1, board.bottom() + 3, board.width() * 0.8,
                       kCornice - 6);
    painter.fillRect(ledge, QColor(kColoreCornice).darker(130));
}
