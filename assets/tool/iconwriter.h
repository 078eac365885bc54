#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>

namespace assets {

// An ICO file holding `image` as a 16-colour picture with a transparency mask.
QByteArray writeIcon16(const QImage& image);

// A CUR file holding one 16-colour image whose hot spot is `hotSpot`.
QByteArray writeCursor16(const QImage& image, QPoint hotSpot);

} // namespace assets
