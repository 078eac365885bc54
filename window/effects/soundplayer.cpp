#include "window/effects/soundplayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace effects {
namespace {

// True when the file at `path` is a whole RIFF/WAVE file: a "fmt " chunk and then a "data"
// chunk that ends inside the file. Qt's sample loader waits forever for the rest of a file
// cut short, and a player destroyed while it waits never returns; such a file stays silent.
bool isWholeWave(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const auto u32 = [](const QByteArray& b, int at) {
        return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
               quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
    };
    const QByteArray riff = file.read(12);
    if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return false;
    const qint64 size = file.size();
    bool format = false;
    for (qint64 at = 12; at + 8 <= size;) {
        if (!file.seek(at))
            return false;
        const QByteArray header = file.read(8);
        if (header.size() != 8)
            return false;
        const qint64 end = at + 8 + qint64(u32(header, 4));
        if (end > size)
            return false;
        if (header.startsWith("fmt "))
            format = end - at - 8 >= 16;
        else if (header.startsWith("data"))
            return format;
        at = end + (end & 1); // chunks are padded to an even length
    }
    return false;
}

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
    if (!QFileInfo(path).isFile() || !isWholeWave(path))
        return nullptr;
    auto* effect = new QSoundEffect(this);
    effect->setSource(QUrl::fromLocalFile(path));
    effects_.insert(path, effect);
    return effect;
}

} // namespace effects
