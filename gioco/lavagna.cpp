#include "gioco/lavagna.h"

#include "engine/engine.h"
#include "gioco/accessibile.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <string>
#include <vector>

namespace {

// Sizes a child reads from a metre away: a line of the working, the value at the end.
constexpr double kPuntiRiga = 22;
constexpr double kPuntiValore = 36;
constexpr double kPuntiInvito = 16;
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
    return QWidget::event(event);
}

void Lavagna::cancella() {
    while (QLayoutItem* item = righe_->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
}

QLabel* Lavagna::scriviRiga(const QString& richText, const QString& spoken, bool big) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("riga%1").arg(righe_->count()));
    label->setTextFormat(Qt::RichText);
    label->setText(richText);
    label->setFont(gessetto(big ? kPuntiValore : kPuntiRiga));
    label->setAccessibleName(spoken);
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
    }
    senzaFuoco();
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
