// The game's modal boxes as Qt makes them.
#pragma once

#include "platform/ports.h"

namespace platform {

// The name prompt and the message boxes. A box stands over its parent only once the parent is
// on screen: a window still hidden (the name prompt comes before the window is shown) stays
// out of the desktop's and the screen reader's view. A box is pressed only by keys pressed
// after it appeared: a key held down from before (Enter held as the clock ran out) repeats
// into nothing.
class QtDialogs final : public Dialogs {
  public:
    QString inputBox(QWidget* parent, const QString& prompt, const QString& title) override;
    void messageBox(QWidget* parent, const QString& text, const QString& title) override;
};

} // namespace platform
