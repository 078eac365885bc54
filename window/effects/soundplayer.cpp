#include "window/effects/soundplayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace effects {
namespace {

QString bareName(const QString& name) {
    QString bare = name;
    while (bare.startsWith(QLatin1Char('\\')) || bare.startsWith(QLatin1Char('/')))
        bare.remove(0, 1);
    return bare;
}

} // namespace

QStringList QtSoundPlayer::soundNames() {
    return {QStringLiteral("a.wav"), QStringLiteral("aok.wav"), QStringLiteral("c.wav"),
            QStringLiteral("e.wav")};
}

QStringList QtSoundPlayer::defaultFolders() {
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.absolutePath(),
            QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/quorvani")))};
}

QtSoundPlayer::QtSoundPlayer(const QStringList& folders, QObject* parent) : QObject(parent) {
    for (const QString& name : soundNames())
        for (const QString& folder : folders) {
            const QFileInfo file(QDir(folder), name);
            if (file.isFile() && file.isReadable()) {
                paths_.insert(name, file.absoluteFilePath());
                effectFor(file.absoluteFilePath()); // decoding starts now, in the background
                break;
            }
        }
}

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::play(const QString& name) {
    const auto found = paths_.constFind(bareName(name));
    if (found == paths_.cend()) {
        Suona(QString());
        return;
    }
    Suona(found.value());
}

void QtSoundPlayer::Suona(const QString& path) {
    if (current_) {
        current_->stop();
        current_ = nullptr;
    }
    if (path.isEmpty())
        return;
    QSoundEffect* effect = effectFor(QFileInfo(path).absoluteFilePath());
    if (!effect)
        return;
    // Before the file has finished loading, play() only marks it to start once loaded.
    effect->play();
    current_ = effect;
}

QString QtSoundPlayer::pathOf(const QString& name) const {
    return paths_.value(bareName(name));
}

QSoundEffect* QtSoundPlayer::effectFor(const QString& path) {
    if (QSoundEffect* known = effects_.value(path))
        return known;
    if (!QFileInfo(path).isFile())
        return nullptr;
    auto* effect = new QSoundEffect(this);
    effect->setSource(QUrl::fromLocalFile(path));
    effects_.insert(path, effect);
    return effect;
}

} // namespace effects
