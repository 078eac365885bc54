// The outside world of the benchmark builds of the game: boxes that answer at once in
// place of a child at the keyboard, and an ending that leaves as the real one does.
#pragma once

#include "platform/ports.h"

#include <cstdio>
#include <cstdlib>

class AnsweringDialogs final : public Dialogs {
  public:
    QString inputBox(QWidget*, const QString&, const QString&) override { return "Bench"; }
    void messageBox(QWidget*, const QString&, const QString&) override {}
};

class QuittingEnding final : public Ending {
  public:
    void endNow() override {
        std::fflush(nullptr);
        std::_Exit(EXIT_SUCCESS);
    }
};
