#pragma once

#include <QtGlobal>
#include <vector>

class QImage;
class QPainter;
class QRect;

// Where the window finds the pictures drawn at build time: all are compiled into the program
// (target `assets`). Sounds and numeri.ani are files beside the program instead.

namespace assets {

inline constexpr char kWindowIcon[] = ":/pictures/quorvani.ico";          // 32 x 32, 16 colours
inline constexpr char kAnswerPointer[] = ":/pictures/pointer-answer.cur"; // over `txtAnswer`
inline constexpr char kExitPointer[] = ":/pictures/pointer-exit.cur";     // over `cmdExit1`
inline constexpr char kNextPointer[] = ":/pictures/pointer-next.cur";     // over `cmdNext`
// `Picture2`, 640 x 480, as runs of equal pixels, row after row: each run a 16-bit count, then
// the pixel as QImage::Format_RGB32 keeps it (0xffRRGGBB), both little-endian. A sixth of the
// pixels' size, painted from where the program is mapped, with nothing decoded at the start.
inline constexpr char kBackground[] = ":/pictures/background.runs";
inline constexpr int kBackgroundWidth = 640;
inline constexpr int kBackgroundHeight = 480;

// The full-colour pictures of `Image1`, `cmdNext` and `cmdExit1`, each with an "@2x" sibling that
// QIcon picks on screens with two device pixels per point.
inline constexpr char kStopwatchPng[] = ":/pictures/stopwatch.png";
inline constexpr char kNextPng[] = ":/pictures/next.png";
inline constexpr char kNextPressedPng[] = ":/pictures/next-pressed.png";
inline constexpr char kNextDisabledPng[] = ":/pictures/next-disabled.png";
inline constexpr char kExitPng[] = ":/pictures/exit.png";

// The program icon drawn at each desktop size: ":/icons/quorvani-N.png". The asset tool, the
// build and the install checks take the sizes from here.
inline constexpr char kAppIconPattern[] = ":/icons/quorvani-%1.png";
inline constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The colours of the three kinds of bracket in the background picture, as 0xRRGGBB; la
// lavagna marks the work of each kind in the same colour.
inline constexpr unsigned kColoreTonde = 0xA8E6B0;  // ( )
inline constexpr unsigned kColoreQuadre = 0xF8B4D9; // [ ]
inline constexpr unsigned kColoreGraffe = 0x9FC5F8; // { }

// The colours of the right and the wrong answers in the game's counters ("Risposte esatte",
// "Risposte errate"), as 0xRRGGBB; the progress window draws them in the same colours.
inline constexpr unsigned kColoreEsatte = 0x00C000;
inline constexpr unsigned kColoreErrate = 0xFF0000;

// True when the pictures above were linked into the program.
bool picturesPresent();

// The background picture as its runs (see kBackground), read where they lie, never copied:
// the window paints the rows it needs straight from them.
class Sfondo {
  public:
    // Over the program's own copy; not valida() when it is missing or damaged.
    static Sfondo delProgramma();
    // Over `size` bytes at `dati`, which must outlive it; not valida() unless every row's runs
    // add up to the width and nothing is left over.
    static Sfondo daDati(const uchar* dati, qsizetype size);

    bool valida() const { return !righe_.empty(); }
    // Paints the part `area` of the picture (in its own coordinates) at the same place on
    // `painter`; nothing outside the picture.
    void dipingi(QPainter& painter, const QRect& area) const;
    // The whole picture (Format_RGB32); a null image when not valida().
    QImage immagine() const;

  private:
    // The pixels from `x` to `x` + `count` of row `y` into `out`.
    void riga(int y, int x, int count, quint32* out) const;

    const uchar* dati_ = nullptr;
    std::vector<qsizetype> righe_; // where each row's runs begin
};

} // namespace assets
