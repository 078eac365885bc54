#pragma once

class QImage;

// Where the window finds the pictures drawn at build time: all are compiled into the program
// (target `assets`). Sounds and numeri.ani are files beside the program instead.

namespace assets {

inline constexpr char kWindowIcon[] = ":/pictures/quorvani.ico";          // 32 x 32, 16 colours
inline constexpr char kAnswerPointer[] = ":/pictures/pointer-answer.cur"; // over `txtAnswer`
inline constexpr char kExitPointer[] = ":/pictures/pointer-exit.cur";     // over `cmdExit1`
inline constexpr char kNextPointer[] = ":/pictures/pointer-next.cur";     // over `cmdNext`
// `Picture2`, 640 x 480: its pixels as the window paints them (QImage::Format_RGB32, one row
// after the other), stored as they are, so that nothing is decoded at the start.
inline constexpr char kBackground[] = ":/pictures/background.rgb32";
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

// The background picture over the program's own copy of its pixels, not copied; a null image
// when it is missing or cut short.
QImage background();

} // namespace assets
