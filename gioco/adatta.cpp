/*
 * Shrinks a label's font one pixel at a time, down to 12 pixels, until its text fits the width it
 * has.
 */
#include "gioco/adatta.h"

#include <QFontMetrics>
#include <QLabel>

namespace adatta {

QFont shrunkToFit(QFont design, const QString& text, int room) {
    // A font sized in points reports pixelSize -1, so it comes back unchanged.
    while (design.pixelSize() > 12 && QFontMetrics(design).horizontalAdvance(text) > room)
        design.setPixelSize(design.pixelSize() - 1);
    return design;
}

void fitExercise(QLabel* Label2, const QFont& design) {
    // Room left after the margin on both sides and 4 pixels of slack.
    const int room = Label2->contentsRect().width() - 2 * Label2->margin() - 4;
    Label2->setFont(shrunkToFit(design, Label2->text(), room));
}

void fitInside(QLabel* label, const QFont& design) {
    // Room from the label's left edge to its parent's right edge; adjustSize then sizes it to the
    // new font.
    const int room = label->parentWidget()->width() - label->x() - 4;
    label->setFont(shrunkToFit(design, label->text(), room));
    label->adjustSize();
}

} // namespace adatta
