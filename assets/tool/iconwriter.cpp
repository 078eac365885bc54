#include "iconwriter.h"

#include "palette16.h"

#include <cstdint>

namespace assets {
namespace {

void put16(QByteArray& out, std::uint32_t v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

void put32(QByteArray& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The image as it lies in an icon file: BITMAPINFOHEADER, palette, colour rows, mask rows,
// both bottom-up and padded to four bytes.
QByteArray bitmapOf(const QImage& image) {
    const Indexed16 q = quantize16(image);
    const int colourStride = ((q.width * 4 + 31) / 32) * 4;
    const int maskStride = ((q.width + 31) / 32) * 4;
    const auto colourBytes = static_cast<std::uint32_t>(colourStride * q.height);
    const auto maskBytes = static_cast<std::uint32_t>(maskStride * q.height);

    QByteArray out;
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(q.width));
    put32(out, static_cast<std::uint32_t>(q.height * 2)); // colour rows and mask rows together
    put16(out, 1);
    put16(out, 4);
    put32(out, 0);
    put32(out, colourBytes + maskBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 16);
    put32(out, 0);
    for (QRgb c : q.palette) {
        out.append(static_cast<char>(qBlue(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qRed(c)));
        out.append('\0');
    }
    for (int y = q.height - 1; y >= 0; --y) {
        QByteArray row(colourStride, '\0');
        for (int x = 0; x < q.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * q.width + x);
            const int value = q.transparent[at] ? 0 : q.index[at];
            row[x / 2] = static_cast<char>(row[x / 2] | (x % 2 == 0 ? value << 4 : value));
        }
        out.append(row);
    }
    for (int y = q.height - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < q.width; ++x)
            if (q.transparent[static_cast<std::size_t>(y * q.width + x)])
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

// One picture in an icon file (type 1) or a cursor file (type 2, with its hot spot).
QByteArray iconFile(int type, const QImage& image, QPoint hotSpot) {
    const QByteArray bitmap = bitmapOf(image);
    QByteArray out;
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(type));
    put16(out, 1);
    out.append(static_cast<char>(image.width() & 0xFF)); // 0 stands for 256
    out.append(static_cast<char>(image.height() & 0xFF));
    out.append(static_cast<char>(16));
    out.append('\0');
    if (type == 2) {
        put16(out, static_cast<std::uint32_t>(hotSpot.x()));
        put16(out, static_cast<std::uint32_t>(hotSpot.y()));
    } else {
        put16(out, 1);
        put16(out, 4);
    }
    put32(out, static_cast<std::uint32_t>(bitmap.size()));
    put32(out, 6 + 16); // the bitmap follows the header and the one directory entry
    out.append(bitmap);
    return out;
}

} // namespace

QByteArray writeIcon16(const QImage& image) {
    return iconFile(1, image, {});
}

QByteArray writeCursor16(const QImage& image, QPoint hotSpot) {
    return iconFile(2, image, hotSpot);
}

} // namespace assets
