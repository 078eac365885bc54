#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPoint>

namespace assets {

enum class Face { Smiling, Neutral, Disabled };

// Each picture is drawn for the size asked, in full colour with transparency; the icon writer
// reduces the window icon and the pointers to 16 colours afterwards.

// The program's icon: brackets around a plus on a bright tile, at any desktop size.
QImage drawAppIcon(int size);
// The pictures of the controls, drawn at 32 pixels and twice that for sharp screens.
// `Image1`: a stopwatch.
QImage drawStopwatch(int size);
// `cmdNext`: smiling (normal), neutral (pressed), grey smiling (disabled).
QImage drawFace(int size, Face face);
// `cmdExit1`: a no-entry sign.
QImage drawNoEntry(int size);

// Mouse pointers, 32 x 32, with their hot spots.
QImage drawKeypadPointer();
inline constexpr QPoint kKeypadHotSpot{16, 16};
QImage drawExitPointer();
inline constexpr QPoint kExitHotSpot{0, 0};
QImage drawSquarePointer();
inline constexpr QPoint kSquareHotSpot{16, 16};
// One frame of the animated pointer: an arrow with a coloured badge showing `digit`.
QImage drawDigitPointer(int digit);
inline constexpr QPoint kDigitHotSpot{0, 0};

// `Picture2`: a squared exercise-book page over a blackboard strip, 640 x 480.
QImage drawBackground();

// The outline of a handwritten digit in a box 6 wide and 10 high, to be stroked.
QPainterPath digitPath(int digit);

} // namespace assets
