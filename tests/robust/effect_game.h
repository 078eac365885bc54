// A game in the window offscreen with the fake world, except for what a test passes in
// real: the sounds, the pointer or both. Shared by the tests of sounds and
// pointers that fail under the game.
#pragma once

#include "gioco/programma.h"
#include "gioco/tavola.h"
#include "support/fakes.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

// The sounds a test passes in, counted: each verdict must ask for one.
class CountedSounds final : public Sounds {
  public:
    explicit CountedSounds(Sounds& real) : real_(real) {}
    void Suona(std::string_view nome) override {
        ++played;
        real_.Suona(nome);
    }
    int played = 0;

  private:
    Sounds& real_;
};

// One game: its outside world, real where the test says so, and its window.
class EffectGame {
  public:
    EffectGame(Sounds* sounds, Pointer* pointer) : fake(std::nullopt, 99, sounds, pointer) {
        fake.dialogs.names = {"Sole", "Bea", "Ugo"};
    }

    // Loads and shows the window and lets its first frame and exercise come.
    Tavola& start() {
        programma = std::make_unique<Programma>(fake.world);
        programma->start();
        Tavola& t = *programma->tavola();
        t.Timer1()->stop();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&t));
        QTest::qWait(50);
        return t;
    }

    // Answers `count` exercises, two in three right, waiting `ms` after each verdict
    // (for a sound to start); returns how many were right.
    int answer(int count, int ms) {
        Tavola& t = *programma->tavola();
        auto* box = t.findChild<QLineEdit*>("txtAnswer");
        auto* next = t.findChild<QToolButton*>("cmdNext");
        int right = 0;
        for (int i = 0; i < count; ++i) {
            const int risultato = t.partita().risultato();
            const bool typable = risultato >= 0 && risultato <= 9999;
            const bool isRight = typable && i % 3 != 2;
            QTest::keyClicks(
                box,
                QString::number(isRight ? risultato : (typable ? (risultato + 1) % 10000 : 0)));
            QTest::keyClick(box, Qt::Key_Return);
            right += isRight ? 1 : 0;
            QTest::qWait(ms);
            QTest::keyClick(next, Qt::Key_Return);
        }
        return right;
    }

    FakeWorld fake;
    std::unique_ptr<Programma> programma;
};
