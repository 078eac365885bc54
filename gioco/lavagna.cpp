#include "gioco/lavagna.h"

#include "engine/engine.h"
#include "gioco/accessibile.h"
#include "sessione/sbaglio.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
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

QString fromUtf8(const std::string& text, std::size_t from, std::size_t length) {
    return QString::fromUtf8(text.data() + from, static_cast<qsizetype>(length));
}

// The line as rich text: what this step worked out in the colour of its bracket.
QString richLine(const engine::Passaggio& line) {
    QString html;
    std::size_t at = 0;
    for (const engine::Tratto& tratto : line.tratti) {
        html += fromUtf8(line.testo, at, tratto.inizio - at).toHtmlEscaped();
        html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg(coloreDi(tratto.parentesi),
                         fromUtf8(line.testo, tratto.inizio, tratto.lunghezza).toHtmlEscaped());
        at = tratto.inizio + tratto.lunghezza;
    }
    html += fromUtf8(line.testo, at, line.testo.size() - at).toHtmlEscaped();
    return html;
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

QLabel* scritta(QWidget* board, const QString& name, double points) {
    auto* label = new QLabel(board);
    label->setObjectName(name);
    label->setFont(gessetto(points));
    // At once, not on the next turn of the event loop as a new child of a shown window is:
    // the board measures what it holds as soon as it has written it.
    label->show();
    return label;
}

} // namespace

Lavagna::Lavagna(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("Lavagna"));
    setWindowTitle(QStringLiteral("La lavagna"));
    setAccessibleName(QStringLiteral("La lavagna"));
    setAccessibleDescription(QStringLiteral("I passaggi dell'espressione, uno per riga"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(640, 460);

    QPalette chalk = palette();
    chalk.setColor(QPalette::WindowText, QColor(kColoreGesso));
    chalk.setColor(QPalette::Window, QColor(kColoreLavagna));
    setPalette(chalk);

    auto* board = new QVBoxLayout(this);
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
    invito_->setFont(gessetto(kPuntiInvito));
    invito_->setWordWrap(true);
    invito_->setTextFormat(Qt::PlainText);
    invito_->setAccessibleName(kInvito);
    board->addWidget(invito_);
    board->addStretch(1);
    invito_->hide();
    senzaFuoco();

    gioco_ = parent != nullptr ? parent->window() : QApplication::activeWindow();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && now->window() != this)
            gioco_ = now->window();
    });
}

bool Lavagna::event(QEvent* event) {
    // The window asks not to be activated, but some desktops (and Qt's offscreen platform)
    // activate every window they show: the activation goes straight back to the game.
    if (event->type() == QEvent::WindowActivate && gioco_ != nullptr && gioco_->isVisible()) {
        QMetaObject::invokeMethod(
            gioco_,
            [game = gioco_] {
                if (game != nullptr)
                    game->activateWindow();
            },
            Qt::QueuedConnection);
    }
    // Opened after a wrong answer, it may hold more than a size the desktop would give it.
    if (event->type() == QEvent::Show)
        adatta();
    return QWidget::event(event);
}

void Lavagna::cancella() {
    svuota(righe_);
    svuota(forse_);
}

QLabel* Lavagna::scriviRiga(const QString& richText, const QString& spoken, bool big) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("riga%1").arg(righe_->count()));
    label->setTextFormat(Qt::RichText);
    label->setText(richText);
    label->setFont(gessetto(big ? kPuntiValore : kPuntiRiga));
    label->setAccessibleName(spoken);
    label->show(); // measured at once, as scritta's
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    row->addWidget(label);
    row->addStretch(1);
    righe_->addLayout(row);
    return label;
}

void Lavagna::senzaFuoco() {
    for (QWidget* child : findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
}

void Lavagna::mostraEsercizio(const QString& shown) {
    cancella();
    scriviRiga(shown.toHtmlEscaped(), accessibile::spokenExpression(shown), false);
    invito_->show();
    senzaFuoco();
}

void Lavagna::mostraPassaggi(const QString& shown, const QString& answerGiven, bool right) {
    cancella();
    invito_->hide();
    const std::vector<engine::Passaggio> lines = engine::passaggiDettaglio(shown.toStdString());
    const QString equals = QStringLiteral("= ");
    QLabel* last = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool first = i == 0;
        const QString text = QString::fromStdString(lines[i].testo);
        const QString spoken = accessibile::spokenExpression(text);
        last = scriviRiga(first ? richLine(lines[i]) : equals + richLine(lines[i]),
                          first ? spoken : QStringLiteral("uguale ") + spoken,
                          !first && i + 1 == lines.size());
    }
    const QString given = answerGiven.simplified();
    if (!right && last != nullptr && !given.isEmpty()) {
        auto* wrong = new QLabel(QStringLiteral("tu hai scritto %1").arg(given), this);
        wrong->setObjectName(QStringLiteral("rispostaData"));
        wrong->setTextFormat(Qt::PlainText);
        wrong->setFont(gessetto(kPuntiRiga));
        wrong->setAccessibleName(QStringLiteral("Tu hai scritto %1").arg(given));
        auto* row = qobject_cast<QHBoxLayout*>(righe_->itemAt(righe_->count() - 1)->layout());
        row->insertWidget(1, wrong, 0, Qt::AlignBottom);
        wrong->show();
    }
    if (!right) {
        if (const auto spiegazione = sessione::spiega(shown.toStdString(), given.toStdString()))
            scriviForse(*spiegazione);
    }
    senzaFuoco();
    adatta();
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
    const QString diverso = QStringLiteral("<span style=\"color:%1; text-decoration:underline\">"
                                           "%2</span>")
                                .arg(colorName(kColoreDiverso));
    for (std::size_t i = 0; i < percorso.size(); ++i) {
        const QString text = QString::fromStdString(percorso[i]);
        const bool marked = i == spiegazione.primaDiversa;
        QLabel* line = scritta(this, QStringLiteral("forseRiga%1").arg(i), kPuntiForse);
        line->setTextFormat(Qt::RichText);
        line->setText((i == 0 ? QString() : QStringLiteral("= ")) +
                      (marked ? diverso.arg(text.toHtmlEscaped()) : text.toHtmlEscaped()));
        const QString spoken = accessibile::spokenExpression(text);
        line->setAccessibleName(i == 0 ? spoken : QStringLiteral("uguale ") + spoken);
        line->setAccessibleDescription(
            marked ? kQuiDiverso : QStringLiteral("Un passaggio che porta alla tua risposta"));
        forse_->addWidget(line);
    }
    QLabel* advice = scritta(this, QStringLiteral("consiglio"), kPuntiConsiglio);
    advice->setTextFormat(Qt::PlainText);
    advice->setWordWrap(true);
    // The last word never stands alone on a line of its own: "29." under "ma fa".
    QString sentence = QString::fromStdString(spiegazione.consiglio);
    if (const qsizetype last = sentence.lastIndexOf(QLatin1Char(' ')); last > 0)
        sentence[last] = QChar::Nbsp;
    advice->setText(sentence);
    // Read in words: "7x8" is "7 per 8" to a screen reader.
    const std::string spoken = sessione::consiglio(spiegazione, [](std::string_view text) {
        return accessibile::spokenExpression(
                   QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))
            .toStdString();
    });
    advice->setAccessibleName(QString::fromStdString(spoken));
    advice->setAccessibleDescription(QStringLiteral("Da ricordare la prossima volta"));
    if (!percorso.empty())
        forse_->addSpacing(8);
    forse_->addWidget(advice);
}

void Lavagna::adatta() {
    // The window keeps the size it was given and only grows, so that nothing it writes is
    // squeezed: the size a window takes by itself is at most two thirds of the screen, and the
    // child's working below the right one may need more. It never shrinks under the hand that
    // made it larger. A hidden window is measured again as it shows.
    if (!isVisible())
        return;
    layout()->activate();
    const int width = std::max(this->width(), layout()->totalMinimumSize().width());
    const int height =
        std::max(this->height(), hasHeightForWidth() ? heightForWidth(width) : sizeHint().height());
    if (QSize(width, height) == size())
        return;
    resize(width, height);
    // Grown downwards past the screen's edge, it rises to keep all of it in sight.
    if (const QScreen* where = screen()) {
        const QRect room = where->availableGeometry();
        const QRect frame = frameGeometry();
        const int rise = std::min(frame.bottom() - room.bottom(), frame.top() - room.top());
        if (rise > 0)
            move(pos() - QPoint(0, rise));
    }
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
