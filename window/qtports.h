// The real outside world of the game: Qt's boxes, the system clock and the end
// of the process.
#pragma once

#include "window/ports.h"

class QtDialogs final : public Dialogs {
  public:
    QString inputBox(QWidget* parent, const QString& prompt, const QString& title) override;
    void messageBox(QWidget* parent, const QString& text, const QString& title) override;
};

class SystemClock final : public Clock {
  public:
    int secondsSinceMidnight() override;
    // strftime's %x in the process locale: 13/12/2026 under it_IT.UTF-8.
    QString shortDate() override;
};

class ProcessEnding final : public Ending {
  public:
    [[noreturn]] void endNow() override;
};
