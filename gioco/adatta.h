// Fitting a caption into the room it has: a text too long for its label is shown in a
// smaller size of the label's font rather than cut off.
#pragma once

#include <QFont>
#include <QString>

class QLabel;

namespace adatta {

// `design`, made smaller one pixel at a time (down to 12 pixels) until `text` fits in `room`
// pixels.
QFont shrunkToFit(QFont design, const QString& text, int room);

// Shows the exercise in `Label2`, which neither wraps nor grows, in `design` or smaller.
void fitExercise(QLabel* Label2, const QFont& design);

// Fits a label that grows to the right with its caption inside its parent, in `design` or
// smaller, keeping its left and top.
void fitInside(QLabel* label, const QFont& design);

} // namespace adatta
