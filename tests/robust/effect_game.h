// A game in the window offscreen with the fakes of tests/window, except for what a test
// passes in real: the sounds, the pointer or both. Shared by the tests of sounds and
// pointers that fail under the game.
#pragma once

#include "../window/fakes.h"
#include "window/effects/soundplayer.h"
#include "window/programma.h"
#include "window/tavola.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

// The sounds port over a real player, as the game's sound module gives it.
class PlayerSounds final : public Sounds {
  public:
    explicit PlayerSounds(effects::SoundPlayer& player) : player_(player) {}
    void Suona(std::string_view nome) override {
        ++played;
        player_.play(QString::fromUtf8(nome.data(), static_cast<qsizetype>(nome.size())));
    }
    int played = 0;

  private:
    effects::SoundPlayer& player_;
};

// One game: its outside world, real where the test says so, and its window.
class EffectGame {
  public:
    EffectGame(Sounds* sounds, Pointer* pointer)
        : world_{dialogs,
                 clock,
                 sounds ? *sounds : fakeSounds,
                 pointer ? *pointer : fakePointer,
                 ending,
                 random,
                 record::Environment{home_.path().toStdString(), {}}} {
        dialogs.names = {"Sole", "Bea", "Ugo"};
    }

    // Loads and shows the window and lets its first frame and exercise come.
    Tavola& start() {
        programma = std::make_unique<Programma>(world_);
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

    FakeDialogs dialogs;
    FakeClock clock;
    FakeSounds fakeSounds;
    FakePointer fakePointer;
    FakeEnding ending;
    generator::UniformRandom random{99};
    std::unique_ptr<Programma> programma;

  private:
    QTemporaryDir home_;
    World world_;
};
