#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <vector>

namespace assets {

// A picture reduced to 16 colours plus a transparency mask, the form of a 4-bit icon image.
struct Indexed16 {
    int width = 0;
    int height = 0;
    std::array<QRgb, 16> palette{};  // entry 0 is always black: transparent pixels use it
    std::vector<std::uint8_t> index; // width * height entries, rows top to bottom
    std::vector<bool> transparent;   // width * height entries
};

// Reduces `image` to the 16 colours that suit it best; pixels under half opacity become
// transparent.
Indexed16 quantize16(const QImage& image);

} // namespace assets
