/*
 * Builds the game window's controls from one fixed table of specs: positions in twips become
 * pixels, fonts are picked from the faces this system has, and icons, pointers and tooltips are
 * attached. build() walks controls() once, making every widget a direct child of `client` under
 * its spec name, then finds the widgets Controls exposes by those names, so table names must stay
 * unique and match the lookups. font() turns a spec's point size at 96 dpi into pixels and chooses
 * a family with fallbacks. fitExercise and fitInside later shrink a label's design font until its
 * current text fits.
 */
#include "window/look.h"

#include "assets/assets.h"
#include "window/firstframe.h"
#include "window/pictures.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <cmath>
#include <vector>

namespace look {
namespace {

// The window's own font; windowFont() returns it, and designFont uses it for controls whose spec
// has no size.
constexpr FontSpec kWindowFont{"MS Sans Serif", 18, true, false};
constexpr FontSpec kTimes36{"Times New Roman", 36, true, false};
constexpr FontSpec kSans18{"MS Sans Serif", 18, false, false};
constexpr FontSpec kButtonFont{"MS Sans Serif", 8.25, true, false};
// pointSize 0: build() leaves the widget's inherited font alone.
constexpr FontSpec kDefault{};

// MS Sans Serif is a bitmap face; the copy this system has holds the cells of 13, 16 and
// 20 pixels (8, 10 and 12 points). A size it holds is drawn with it; any other size with
// the nearest scalable sans, as the bitmap cannot be scaled. 0 when it has no such cell.
int msSansSerifStrike(int emPixels) {
    // Checked once per process, so registerFonts() must run before the first font() call or a
    // missing face stays cached as absent.
    static const bool present = QFontDatabase::families().contains("MS Sans Serif");
    // On a scaled screen the cell would be drawn at its own size, too small for the layout.
    if (!present || (qGuiApp != nullptr && qGuiApp->devicePixelRatio() != 1.0))
        return 0;
    // Cell height from the em size. E.g. 8.25 pt gives 11 px and cell 13, so strike 13; 12 pt
    // gives 16 px and cell 19, within one of 20; 13.5 pt gives 18 px and cell 22, so 0.
    const long cell = std::lround(emPixels * 1.21);
    for (int strike : {13, 16, 20}) {
        // A cell one pixel off still counts as a match; anything further falls back to a scalable
        // face.
        if (std::abs(cell - strike) <= 1)
            return strike;
    }
    return 0;
}

// Adds an opaque alpha, so rgb(0x000000) is 0xFF000000 and never collides with the 0 that specs
// use for "no colour".
constexpr QRgb rgb(unsigned value) {
    return 0xFF000000u | value;
}

// Integer division truncates: Label2's 7455 twips wide becomes 497 pixels.
QRect pixels(const ControlSpec& spec) {
    return {spec.left / kTwipsPerPixel, spec.top / kTwipsPerPixel, spec.width / kTwipsPerPixel,
            spec.height / kTwipsPerPixel};
}

void paint(QWidget* widget, QPalette::ColorRole textRole, QPalette::ColorRole backRole,
           const ControlSpec& spec) {
    QPalette palette = widget->palette();
    // A text colour of 0 means black, not transparent.
    palette.setColor(textRole, spec.text != 0 ? QColor::fromRgb(spec.text) : QColor(Qt::black));
    // With no background the palette role and auto-fill are left alone, so the parent's picture
    // shows through.
    if (spec.background != 0) {
        palette.setColor(backRole, QColor::fromRgb(spec.background));
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

QLabel* makeLabel(QWidget* client, const ControlSpec& spec) {
    auto* label = new QLabel(QString::fromUtf8(spec.caption), client);
    // Plain text, so a caption is never read as rich text markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(spec.centred ? Qt::AlignHCenter | Qt::AlignTop
                                     : Qt::AlignLeft | Qt::AlignTop);
    if (spec.border) {
        label->setFrameShape(QFrame::Box);
        label->setFrameShadow(QFrame::Plain);
        label->setLineWidth(1);
    }
    paint(label, QPalette::WindowText, QPalette::Window, spec);
    // Records the spec's fits flag on the widget as the kFitsText dynamic property.
    label->setProperty(kFitsText, spec.fits);
    return label;
}

// A control's own pointer is decoded after the window's first frame, which it does not change.
void setPointerLater(QWidget* control, const char* path) {
    // The QPointer skips a control already deleted before the first frame; `path` is kept as a raw
    // pointer, so it must stay valid until then.
    afterFirstFrame(control->window(), [control = QPointer<QWidget>(control), path] {
        if (control)
            control->setCursor(pictures::cursor(path));
    });
}

QLineEdit* makeTextBox(QWidget* client, const ControlSpec& spec) {
    auto* box = new QLineEdit(client);
    // Typed answers are cut to four characters.
    box->setMaxLength(4);
    box->setFrame(true);
    paint(box, QPalette::Text, QPalette::Base, spec);
    setPointerLater(box, assets::kAnswerPointer);
    box->setContextMenuPolicy(Qt::DefaultContextMenu);
    return box;
}

template <typename T> T* child(QWidget* client, const char* name) {
    // Returns null when no direct child of that type carries the name.
    return client->findChild<T*>(name, Qt::FindDirectChildrenOnly);
}

QToolButton* makeButton(QWidget* client, const ControlSpec& spec) {
    auto* button = new QToolButton(client);
    button->setText(QString::fromUtf8(spec.caption));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A 32×32 icon sits above the caption, as set by ToolButtonTextUnderIcon.
    button->setIconSize(QSize(32, 32));
    button->setFocusPolicy(Qt::StrongFocus);
    paint(button, QPalette::ButtonText, QPalette::Button, spec);
    return button;
}

} // namespace

// Built once on first use. build() creates widgets in this order, and in Qt later siblings stack
// above earlier ones.
const std::vector<ControlSpec>& controls() {
    static const std::vector<ControlSpec> table = {
        {"Label2",
         Kind::Label,
         "50*(85-(3*5)-(2+(2+1)))",
         0,
         0,
         7455,
         780,
         {"Times New Roman", 27.75, true, false},
         0,
         rgb(0x80FFFF),
         true,
         true,
         false,
         nullptr},
        {"Label4", Kind::Label, "=", 7440, 0, 615, 780, kTimes36, rgb(0x0000C0), rgb(0x80FFFF),
         true, true, false, nullptr},
        {"txtAnswer",
         Kind::TextBox,
         "",
         8040,
         0,
         1575,
         780,
         {"Arial", 27.75, true, false},
         0,
         rgb(0x80FFFF),
         false,
         false,
         false,
         "Inserisci  il risultato e  premi il tasto  Invio"},
        {"Image1", Kind::Image, "", 1080, 960, 480, 480, kDefault, 0, 0, false, false, false,
         "Clicca sotto di me per impostare il Timer"},
        {"Label11",
         Kind::Label,
         "Tempo restante",
         120,
         1560,
         2895,
         375,
         {"MS Sans Serif", 13.5, true, false},
         rgb(0xFF0000),
         0,
         false,
         false,
         false,
         nullptr},
        {"lblconto",
         Kind::Label,
         "00.15.00",
         480,
         2160,
         1575,
         495,
         {"Arial Black", 12, true, false},
         rgb(0xFFFF00),
         rgb(0x0000C0),
         true,
         false,
         false,
         nullptr},
        {"lblTime",
         Kind::Label,
         "",
         8400,
         1800,
         90,
         300,
         {"MS Sans Serif", 12, true, false},
         0,
         0,
         false,
         false,
         true,
         "Clicca sotto di me per attivare il Timer"},
        {"lblMessage",
         Kind::Label,
         "",
         4995,
         2280,
         15,
         75,
         {"MS Sans Serif", 24, true, true},
         rgb(0xFF0000),
         0,
         false,
         false,
         true,
         nullptr},
        {"Label6", Kind::Label, "Risposte esatte", 120, 2880, 2565, 495, kSans18, rgb(0x00C000),
         rgb(0xFFFF80), true, true, true, nullptr},
        {"Label3", Kind::Label, "Risposte totali", 6960, 2880, 2460, 495, kSans18, rgb(0x0000FF),
         rgb(0x80FF80), true, false, true, nullptr},
        {"lblScore", Kind::Label, "0", 960, 3600, 555, 885, kTimes36, 0, rgb(0xFFFF00), true, true,
         true, "Questo \u00E8 il tuo punteggio. Forza con il  record"},
        {"lblScore2", Kind::Label, "0", 8160, 3600, 555, 885, kTimes36, rgb(0x0000FF),
         rgb(0x00FF00), true, true, true, nullptr},
        {"Label1", Kind::Label, "Risposte errate", 3720, 3960, 2520, 495, kSans18, rgb(0xFF0000),
         rgb(0xFF80FF), true, false, true, nullptr},
        {"lblScore1", Kind::Label, "0", 4680, 4680, 540, 885, kTimes36, rgb(0xFF0000),
         rgb(0xFFC0C0), true, true, true, nullptr},
        {"cmdNext", Kind::Button, "&Nuovo calcolo", 360, 4680, 1815, 1095, kButtonFont, 0,
         rgb(0x80FF80), false, false, false, "Go"},
        {"cmdExit1", Kind::Button, "E&xit", 7440, 4680, 1815, 1095, kButtonFont, 0, rgb(0xFF8000),
         false, false, false, "Ti prego resta ancora, forse riuscirai a fare il record"},
        {"Label12", Kind::Label, "Il record  \u00E8 di ", 240, 6000, 2295, 375, kSans18,
         rgb(0xFFFFFF), 0, false, false, false, nullptr},
        {"lblnome", Kind::Label, "nome", 3240, 6000, 990, 435, kDefault, rgb(0xE0E0E0), 0, false,
         false, true, nullptr},
        {"Label13", Kind::Label, "con punti", 6120, 6000, 1455, 435, kSans18, rgb(0xFFFFFF), 0,
         false, false, true, nullptr},
        {"lblpunti", Kind::Label, "0", 8280, 6000, 195, 435, kSans18, rgb(0xFFFFFF), 0, false,
         false, true, nullptr},
        {"Label5", Kind::Label, "Sfidante", 240, 6480, 1455, 435, kDefault, rgb(0xFFFFFF), 0, false,
         false, true, nullptr},
        {"lblnome1",
         Kind::Label,
         "",
         2160,
         6480,
         105,
         360,
         {"MS Sans Serif", 13.5, true, false},
         rgb(0xFFFF80),
         0,
         false,
         false,
         true,
         nullptr},
    };
    return table;
}

QFont font(const FontSpec& spec) {
    const std::string_view family = spec.family;
    // Sizes in points at 96 dots per inch, as the layout was drawn.
    const int pixels = static_cast<int>(std::lround(spec.pointSize * 96.0 / 72.0));
    QFont f;
    f.setPixelSize(pixels);
    // The faces named by the description, then their metric-compatible stand-ins.
    if (family == "Times New Roman") {
        f.setFamilies({"Times New Roman", "Liberation Serif"});
    } else if (family == "Arial") {
        f.setFamilies({"Arial", "Liberation Sans"});
    } else if (family == "Arial Black") {
        f.setFamilies({"Arial Black", "Liberation Sans"});
    } else if (const int strike = msSansSerifStrike(pixels); strike > 0) {
        f.setFamilies({"MS Sans Serif", "Liberation Sans"});
        f.setPixelSize(strike);
    } else {
        // Any other family, or MS Sans Serif with no usable strike, falls back to Liberation Sans,
        // then Arial.
        f.setFamilies({"Liberation Sans", "Arial"});
    }
    // Arial Black always gets the Black weight, whatever its bold flag says.
    f.setWeight(family == "Arial Black" ? QFont::Black : (spec.bold ? QFont::Bold : QFont::Normal));
    f.setItalic(spec.italic);
    return f;
}

QFont windowFont() {
    return font(kWindowFont);
}

void registerFonts() {
    // The bitmap-era face the layout was drawn with, shipped by fonts-wine.
    static const char* const kMsSansSerif = "/usr/share/wine/fonts/ms_sans_serif.ttf";
    // Added only when the file is present; without it, MS Sans Serif specs fall through to
    // Liberation Sans.
    if (QFile::exists(kMsSansSerif))
        QFontDatabase::addApplicationFont(kMsSansSerif);
}

Controls build(QWidget* client) {
    // Value-initialised, so a name that findChild cannot find leaves its member null.
    Controls c{};
    for (const ControlSpec& spec : controls()) {
        QWidget* widget = nullptr;
        switch (spec.kind) {
        case Kind::Label:
            widget = makeLabel(client, spec);
            break;
        case Kind::TextBox:
            widget = makeTextBox(client, spec);
            break;
        case Kind::Image: {
            auto* image = new QLabel(client);
            image->setPixmap(pictures::sharpIcon(assets::kStopwatchPng).pixmap(QSize(32, 32)));
            widget = image;
            break;
        }
        case Kind::Button:
            widget = makeButton(client, spec);
            break;
        }
        widget->setObjectName(spec.name);
        // Sets the size from twips first; a fits control then resizes below, keeping its top-left
        // corner.
        widget->setGeometry(pixels(spec));
        if (spec.font.pointSize > 0)
            widget->setFont(font(spec.font));
        if (spec.tooltip != nullptr)
            widget->setToolTip(QString::fromUtf8(spec.tooltip));
        // Runs after setFont, so the size follows the final face and size.
        if (spec.fits)
            widget->adjustSize(); // fitted to its caption in the face this system has
    }
    // The lookups run only after every widget exists and carries its object name.
    c.Label2 = child<QLabel>(client, "Label2");
    c.txtAnswer = child<QLineEdit>(client, "txtAnswer");
    c.lblconto = child<QLabel>(client, "lblconto");
    c.lblMessage = child<QLabel>(client, "lblMessage");
    c.lblScore = child<QLabel>(client, "lblScore");
    c.lblScore1 = child<QLabel>(client, "lblScore1");
    c.lblScore2 = child<QLabel>(client, "lblScore2");
    c.lblnome = child<QLabel>(client, "lblnome");
    c.lblpunti = child<QLabel>(client, "lblpunti");
    c.lblnome1 = child<QLabel>(client, "lblnome1");
    c.cmdNext = child<QToolButton>(client, "cmdNext");
    c.cmdExit1 = child<QToolButton>(client, "cmdExit1");

    QIcon next;
    // A separate Disabled picture, because cmdNext starts disabled.
    next.addFile(assets::kNextPng, QSize(), QIcon::Normal);
    next.addFile(assets::kNextDisabledPng, QSize(), QIcon::Disabled);
    c.cmdNext->setIcon(next);
    c.cmdNext->setEnabled(false);
    setPointerLater(c.cmdNext, assets::kNextPointer);
    // The pressed face is shown while the button is held down. It is read once: an icon
    // read anew at every press would leave one more copy in the pixmap cache each time.
    const QIcon pressed = pictures::sharpIcon(assets::kNextPressedPng);
    // Pressed and released swap the icons by value; with cmdNext as context, the connections go
    // away with the button.
    QObject::connect(c.cmdNext, &QToolButton::pressed, c.cmdNext,
                     [b = c.cmdNext, pressed] { b->setIcon(pressed); });
    QObject::connect(c.cmdNext, &QToolButton::released, c.cmdNext,
                     [b = c.cmdNext, next] { b->setIcon(next); });
    c.cmdExit1->setIcon(pictures::sharpIcon(assets::kExitPng));
    setPointerLater(c.cmdExit1, assets::kExitPointer);
    return c;
}

namespace {

// The font of the control `name` as the layout gives it.
QFont designFont(std::string_view name) {
    // Linear search by name. An unknown name gives a default QFont, whose pixelSize() is -1, so
    // shrunkToFit leaves it as it is.
    for (const ControlSpec& spec : controls()) {
        if (name == spec.name)
            return spec.font.pointSize > 0 ? font(spec.font) : windowFont();
    }
    return QFont();
}

// `design`, made smaller one pixel at a time until `text` fits in `room` pixels.
QFont shrunkToFit(QFont design, const QString& text, int room) {
    // Never goes below 12 px: text still wider than `room` at 12 px is left to overflow.
    while (design.pixelSize() > 12 && QFontMetrics(design).horizontalAdvance(text) > room)
        design.setPixelSize(design.pixelSize() - 1);
    return design;
}

} // namespace

void fitExercise(QLabel* Label2) {
    // Static, so Label2's design font is computed once; every call starts shrinking again from
    // full size.
    static const QFont design = designFont("Label2");
    // Usable width is the contents rectangle minus both margins and 4 more pixels.
    const int room = Label2->contentsRect().width() - 2 * Label2->margin() - 4;
    Label2->setFont(shrunkToFit(design, Label2->text(), room));
}

void fitInside(QLabel* label) {
    const QFont design = designFont(label->objectName().toStdString());
    // Room runs from the label's left edge to the parent's right edge, less 4 pixels.
    const int room = label->parentWidget()->width() - label->x() - 4;
    label->setFont(shrunkToFit(design, label->text(), room));
    // Resized after the font change so the width follows the shrunk caption.
    label->adjustSize();
}

QIcon windowIcon() {
    return pictures::icon(assets::kWindowIcon);
}

QPixmap picture2() {
    return QPixmap(assets::kBackground);
}

} // namespace look
