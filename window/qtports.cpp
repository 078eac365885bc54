#include "window/qtports.h"

#include "window/effects/animatedpointer.h"
#include "window/effects/soundplayer.h"
#include "window/firstframe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLibrary>
#include <QMessageBox>
#include <QThread>
#include <QTime>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <mutex>
#include <utility>
#include <vector>

QString QtDialogs::inputBox(QWidget* parent, const QString& prompt, const QString& title) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, QString(), &ok);
    return ok ? text : QString();
}

void QtDialogs::messageBox(QWidget* parent, const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

int SystemClock::secondsSinceMidnight() {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000;
}

QString SystemClock::shortDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 64> text{};
    const std::size_t n = std::strftime(text.data(), text.size(), "%x", &local);
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(n));
}

void ProcessEnding::endNow() {
    // The record files were flushed when they were written; nothing else is kept.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

SoundPlayerMaker moduleSoundPlayer() {
    return [](const QStringList& folders) -> effects::SoundPlayer* {
        const QDir program(QCoreApplication::applicationDirPath());
        const QStringList places = {
            program.filePath(QStringLiteral("quorvani-suoni")),
            program.filePath(QStringLiteral(QUORVANI_MODULE_DIR "/quorvani-suoni"))};
        using Make = effects::SoundPlayer* (*)(const QStringList&);
        for (const QString& place : places) {
            QLibrary module(place); // the module stays loaded while the program runs
            if (const auto make = reinterpret_cast<Make>(module.resolve("quorvani_suoni_player")))
                return make(folders);
        }
        qWarning("quorvani: the sounds are off: no module quorvani-suoni beside the program or "
                 "in %s",
                 QUORVANI_MODULE_DIR);
        return nullptr;
    };
}

EffectSounds::EffectSounds(QStringList folders, SoundPlayerMaker make)
    : folders_(std::move(folders)), make_(std::move(make)) {}

namespace {

// Keeps what the program leaves to the end of the process reachable, so that a leak checker
// does not take it for a leak.
void keepToTheEnd(std::initializer_list<const void*> objects) {
    static std::mutex guard;
    static auto* kept = new std::vector<const void*>;
    const std::lock_guard lock(guard);
    kept->insert(kept->end(), objects);
}

} // namespace

EffectSounds::~EffectSounds() {
    if (!thread_)
        return;
    thread_->quit();
    // A thread still waiting for a dead sound server is left to the end of the process.
    if (!thread_->wait(QDeadlineTimer(500))) {
        keepToTheEnd({thread_, onThread_});
        return;
    }
    delete onThread_;
    delete thread_;
}

void EffectSounds::load() {
    if (loaded_)
        return;
    loaded_ = true;
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("quorvani sounds"));
    onThread_ = new QObject;
    onThread_->moveToThread(thread_);
    thread_->start();
    QMetaObject::invokeMethod(onThread_, [this] {
        player_ = make_(folders_);
        // The player is left to the end of the process: Qt 6.4's QSoundEffect destructor
        // waits for the sample loader's thread, which can go on waiting forever (seen when the
        // program quits while its sounds are loading).
        keepToTheEnd({player_});
    });
}

void EffectSounds::Suona(std::string_view nome) {
    load();
    if (!onThread_)
        return;
    QMetaObject::invokeMethod(
        onThread_,
        [this, name = QString::fromUtf8(nome.data(), static_cast<qsizetype>(nome.size()))] {
            if (player_)
                player_->play(name);
        });
}

void EffectPointer::install(QWidget* window) {
    const int ticket = ++ticket_;
    if (window->isVisible()) {
        pointer_.install(*window);
        return;
    }
    // The frame filter is the window's child: it never runs after the window is gone.
    afterFirstFrame(window, [this, window, ticket] {
        if (ticket == ticket_)
            pointer_.install(*window);
    });
}

void EffectPointer::restore(QWidget*) {
    ++ticket_;
    pointer_.giveBack();
}

QStringList dataFolders() {
    // As effects::QtSoundPlayer::defaultFolders(), which lives in the sound module.
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.absolutePath(),
            QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/quorvani")))};
}

QString dataFile(const QString& name) {
    const QStringList folders = dataFolders();
    for (const QString& folder : folders) {
        const QFileInfo file(QDir(folder), name);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return QDir(folders.value(0)).absoluteFilePath(name);
}
