// Fakes of the outside world for the window tests: boxes that answer at once and
// log what they showed, a fixed clock, and sounds, pointer and ending that record.
#pragma once

#include "platform/ports.h"

#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class FakeDialogs final : public Dialogs {
  public:
    std::deque<QString> names; // answers of the name prompt, in order; "" when none left
    QStringList log;           // "input:<title>:<prompt>" and "box:<title>:<text>"
    std::function<void(const QString&)> onBox; // sees each box's text while it is open

    QString inputBox(QWidget*, const QString& prompt, const QString& title) override {
        log << "input:" + title + ":" + prompt;
        if (names.empty())
            return {};
        QString name = names.front();
        names.pop_front();
        return name;
    }
    void messageBox(QWidget*, const QString& text, const QString& title) override {
        log << "box:" + title + ":" + text;
        if (onBox)
            onBox(text);
    }
};

class FakeClock final : public Clock {
  public:
    int seconds = 36000;
    int secondsSinceMidnight() override { return seconds; }
    QString shortDate() override { return "15/03/2002"; }
};

class FakeSounds final : public Sounds {
  public:
    std::vector<std::string> played;
    void Suona(std::string_view nome) override { played.emplace_back(nome); }
};

class FakePointer final : public Pointer {
  public:
    QStringList log;
    void install(QWidget*) override { log << "install"; }
    void restore(QWidget*) override { log << "restore"; }
};

class FakeEnding final : public Ending {
  public:
    int calls = 0;
    void endNow() override { ++calls; }
};

// The fakes of one game, with the record kept in a fresh folder of its own unless an
// environment is given, and the real sounds or pointer where a test passes them. The name
// prompt answers "Sole".
struct FakeWorld {
    explicit FakeWorld(std::optional<record::Environment> environment = std::nullopt,
                       std::uint64_t seed = 20261213, Sounds* realSounds = nullptr,
                       Pointer* realPointer = nullptr)
        : random(seed), world{dialogs,
                              clock,
                              realSounds != nullptr ? *realSounds : sounds,
                              realPointer != nullptr ? *realPointer : pointer,
                              ending,
                              random,
                              environment.value_or(
                                  record::Environment{home.path().toStdString(), {}})} {
        dialogs.names = {"Sole"};
    }

    QTemporaryDir home;
    FakeDialogs dialogs;
    FakeClock clock;
    FakeSounds sounds;
    FakePointer pointer;
    FakeEnding ending;
    generator::UniformRandom random;
    World world;
};
