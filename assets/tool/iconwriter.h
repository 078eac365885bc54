#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>

namespace assets {

// An ICO file holding each picture as a 16-colour image with a transparency mask, in order.
QByteArray writeIcon16(const QList<QImage>& images);

// A CUR file holding one 16-colour image whose hot spot is `hotSpot`.
QByteArray writeCursor16(const QImage& image, QPoint hotSpot);

} // namespace assets
