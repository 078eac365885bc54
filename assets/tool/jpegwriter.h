#pragma once

#include <QByteArray>
#include <QImage>

namespace assets {

// A baseline JPEG of `image` made without Qt's image plugins, for machines that lack them.
// Simple fixed-length Huffman codes: larger than a tuned encoder's file, but every decoder reads
// it.
QByteArray writeJpeg(const QImage& image, int quality);

} // namespace assets
