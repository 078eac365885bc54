// The look of the window: where each control stands, its font, colours and
// pictures, as the window description gives them. Positions are in twips, 15 to
// the pixel.
#pragma once

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <string_view>

class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace look {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kClientWidth = 9600 / kTwipsPerPixel;  // 640
inline constexpr int kClientHeight = 7110 / kTwipsPerPixel; // 474

// Dynamic property of the labels that resize to their caption, keeping Left and Top.
inline constexpr const char* kFitsText = "fitsText";

// The notices of the menu entries copy and copyr.
inline constexpr const char* kCopyNotice = "Quorvani: espressioni con le parentesi per la scuola";
inline constexpr const char* kCopyrNotice = "\u00A9 Quorvani, gioco libero per la scuola";

enum class Kind { Label, TextBox, Image, Button };

// A font of the description; pointSize 0 is the window's font.
struct FontSpec {
    const char* family = nullptr;
    double pointSize = 0;
    bool bold = false;
    bool italic = false;
};

// One visible control, as the description lists it.
struct ControlSpec {
    const char* name;
    Kind kind;
    const char* caption;
    int left, top, width, height; // twips
    FontSpec font;
    QRgb text;       // 0 is the default text colour
    QRgb background; // 0 is transparent
    bool border;
    bool centred;
    bool fits;
    const char* tooltip;
};

// Every visible control, in the order of the description.
const std::vector<ControlSpec>& controls();

// The font a spec names, from the faces this system has.
QFont font(const FontSpec& spec);
// MS Sans Serif 18 pt bold.
QFont windowFont();

// The controls that Tavola talks to.
struct Controls {
    QLabel* Label2;
    QLineEdit* txtAnswer;
    QLabel* lblconto;
    QLabel* lblMessage;
    QLabel* lblScore;
    QLabel* lblScore1;
    QLabel* lblScore2;
    QLabel* lblnome;
    QLabel* lblpunti;
    QLabel* lblnome1;
    QToolButton* cmdNext;
    QToolButton* cmdExit1;
};

// Makes every visible control as a child of `client`.
Controls build(QWidget* client);

// Shows a long exercise in a smaller size of its font rather than clipping it:
// Label2 neither wraps nor grows.
void fitExercise(QLabel* Label2);

// Fits a label that grows to the right with its caption (fitsText) inside its parent: a
// caption that would run past the parent's right edge is shown in a smaller size of the
// label's font instead of being cut off.
void fitInside(QLabel* label);

// Registers the fonts the program brings along; call once, after the application starts.
void registerFonts();

QIcon windowIcon();
QPixmap picture2();

} // namespace look
