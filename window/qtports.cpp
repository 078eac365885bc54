#include "window/qtports.h"

#include "window/effects/animatedpointer.h"
#include "window/effects/soundplayer.h"
#include "window/firstframe.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QTime>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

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

EffectSounds::EffectSounds(QStringList folders) : folders_(std::move(folders)) {}

EffectSounds::~EffectSounds() = default;

void EffectSounds::load() {
    if (!player_)
        player_ = std::make_unique<effects::QtSoundPlayer>(folders_);
}

void EffectSounds::Suona(std::string_view nome) {
    load();
    player_->play(QString::fromUtf8(nome.data(), static_cast<qsizetype>(nome.size())));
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

QString dataFile(const QString& name) {
    const QStringList folders = effects::QtSoundPlayer::defaultFolders();
    for (const QString& folder : folders) {
        const QFileInfo file(QDir(folder), name);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return QDir(folders.value(0)).absoluteFilePath(name);
}
