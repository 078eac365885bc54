// What screen readers are told about the window: an Italian name and description for every
// control, the value of each label that shows one, and the exercise and the verdict on the
// control that takes the focus next, where a screen reader speaks them.
#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace tabella {
struct Controllo;
}

namespace accessibile {

// Dynamic property of a label that shows a value: its accessible name before the value.
inline constexpr const char* kSpokenName = "spokenName";

// Gives `control` the Italian name and description of its row.
void describe(QWidget* control, const tabella::Controllo& row);

// Rewrites the accessible name of a label that shows a value: "Risposte esatte: 3". Labels
// with a fixed text are left alone.
void speakCaption(QLabel* label);

// The exercise as words, for speech: "2x{3:[1+(4-2)]}" reads "2 per aperta graffa 3 diviso
// aperta quadra 1 più aperta tonda 4 meno 2 chiusa tonda chiusa quadra chiusa graffa".
QString spokenExpression(const QString& shown);

// Puts the exercise on the answer box and the verdict on cmdNext, the two controls that take
// the focus after a new exercise and after a verdict: a screen reader speaks the description
// when the focus arrives, and when the description of the focused control changes.
void announce(QLineEdit* txtAnswer, QToolButton* cmdNext, const QString& exercise,
              const QString& verdict);

} // namespace accessibile
