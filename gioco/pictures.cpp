#include "gioco/pictures.h"

#include <QFile>
#include <QPixmap>

namespace pictures {

QIcon icon(const char* path) {
    return QIcon(QString::fromLatin1(path));
}

QCursor cursor(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return QCursor(Qt::ArrowCursor);
    const QByteArray data = file.readAll();
    QPixmap pixmap;
    if (!pixmap.loadFromData(data, "ico"))
        return QCursor(Qt::ArrowCursor);
    // The first directory entry of a .cur file holds the hot spot where an icon
    // keeps its planes and bit count; Qt does not expose it.
    int hotX = -1;
    int hotY = -1;
    if (data.size() >= 22 && data[2] == 2) {
        const auto word = [&data](int at) {
            return static_cast<unsigned char>(data[at]) |
                   (static_cast<unsigned char>(data[at + 1]) << 8);
        };
        hotX = word(10);
        hotY = word(12);
    }
    return QCursor(pixmap, hotX, hotY);
}

} // namespace pictures
