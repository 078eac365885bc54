// The window's controls, each described once: where it stands, how it looks, what it says
// when the pointer rests on it, its own pointer, and what a screen reader calls it. Tavola
// makes every control from its row and never looks one up again by name.
#pragma once

#include "avvioqt/caratteri.h"

#include <QRgb>
#include <span>

class QLabel;
class QLineEdit;
class QToolButton;

namespace tabella {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kClientWidth = 9600 / kTwipsPerPixel;  // 640
inline constexpr int kClientHeight = 7110 / kTwipsPerPixel; // 474

// The controls the window writes to.
struct Vista {
    QLabel* Label2 = nullptr;
    QLineEdit* txtAnswer = nullptr;
    QLabel* lblconto = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblScore = nullptr;
    QLabel* lblScore1 = nullptr;
    QLabel* lblScore2 = nullptr;
    QLabel* lblnome = nullptr;
    QLabel* lblpunti = nullptr;
    QLabel* lblnome1 = nullptr;
    QToolButton* cmdNext = nullptr;
    QToolButton* cmdExit1 = nullptr;
};

enum class Kind { Label, TextBox, Image, Button };

// One control, in the order of the layout (which is also the order in which a screen reader
// meets them).
struct Controllo {
    const char* name; // the Qt object name
    Kind kind;
    const char* caption;          // at load; a placeholder for the labels the game fills in
    int left, top, width, height; // twips
    caratteri::FontSpec font{};   // pointSize 0: the window's font
    QRgb text = 0;                // 0 is the default text colour
    QRgb background = 0;          // 0 is transparent
    bool border = false;
    bool centred = false;
    bool fits = false;                 // grows with its caption, keeping left and top
    const char* tooltip = nullptr;     // Italian, as the layout has it
    const char* pointer = nullptr;     // resource of its own pointer (.cur)
    const char* picture = nullptr;     // resource of its picture (PNG with an "@2x" twin)
    const char* spokenName = nullptr;  // for screen readers
    const char* description = nullptr; // for screen readers
    bool speaksValue = false;          // the spoken name is followed by the caption
    bool showsName = false;            // shows a name as a player typed it, in any script
    // Where the made control goes, if the window writes to it.
    QLabel* Vista::*label = nullptr;
    QLineEdit* Vista::*box = nullptr;
    QToolButton* Vista::*button = nullptr;
};

// Every control of the window.
std::span<const Controllo> controlli();

// The row of the control `name`; the first row when there is none (a programming error).
const Controllo& riga(const char* name);

// The notices of the menu entries copy and copyr.
inline constexpr const char* kCopyNotice = "Quorvani: espressioni con le parentesi per la scuola";
inline constexpr const char* kCopyrNotice = "\u00A9 Quorvani, gioco libero per la scuola";

} // namespace tabella
