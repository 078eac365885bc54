/*
 * Encodes an image as a baseline JPEG by hand. Each 8 by 8 block of each of three colour
 * components goes through a direct DCT, is divided by quality-scaled tables and is coded with
 * fixed-length Huffman codes. The headers declare exactly those tables and codes, so the symbol
 * order in acSymbols must match what the block loop emits. BitWriter packs the coded bits.
 */
#include "jpegwriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace assets {
namespace {

// Base quantisation values for luminance, in row-major order; scaled() adjusts them to the
// quality.
constexpr std::array<int, 64> kLuminance = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

constexpr std::array<int, 64> kChrominance = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Natural (row-major) index of each position along the zig-zag path.
std::array<int, 64> zigzag() {
    std::array<int, 64> order{};
    int k = 0;
    // Walks the 15 anti-diagonals where row + column = s. Even diagonals go from the lowest row
    // upwards and odd ones downwards, so the first six positions are 0, 1, 8, 16, 9 and 2.
    for (int s = 0; s < 15; ++s) {
        const int lo = std::max(0, s - 7), hi = std::min(s, 7);
        for (int i = 0; i <= hi - lo; ++i) {
            const int row = s % 2 == 0 ? hi - i : lo + i;
            order[static_cast<std::size_t>(k++)] = row * 8 + (s - row);
        }
    }
    return order;
}

std::array<int, 64> scaled(const std::array<int, 64>& base, int quality) {
    quality = std::clamp(quality, 1, 100);
    // Quality is clamped to 1..100. At 50 the base values are kept, at 75 they are halved (16
    // becomes 8), and at 10 they are multiplied by five. Each result is kept within 1..255 so it
    // fits an 8-bit table.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    std::array<int, 64> out{};
    for (std::size_t i = 0; i < 64; ++i)
        out[i] = std::clamp((base[i] * scale + 50) / 100, 1, 255);
    return out;
}

// Every DC category gets a 4-bit code and every AC symbol an 8-bit code, in symbol order.
std::vector<std::uint8_t> acSymbols() {
    // End of block (0x00), sixteen zeros (0xF0), and run/size pairs for runs 0..15 and sizes 1..10
    // give 162 symbols. The position of each symbol in this list becomes its 8-bit code.
    std::vector<std::uint8_t> symbols{0x00, 0xF0};
    for (int run = 0; run < 16; ++run)
        for (int size = 1; size <= 10; ++size)
            symbols.push_back(static_cast<std::uint8_t>(run << 4 | size));
    return symbols;
}

class BitWriter {
  public:
    explicit BitWriter(QByteArray& out) : out_(out) {}
    // Appends the low count bits of bits, most significant first.
    void put(std::uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = static_cast<std::uint8_t>(byte_ << 1 | ((bits >> i) & 1));
            if (++filled_ == 8)
                flushByte();
        }
    }
    void finish() {
        // Pads the last partial byte with one bits.
        while (filled_ != 0)
            put(1, 1);
    }

  private:
    void flushByte() {
        out_.append(static_cast<char>(byte_));
        // A 0xFF byte in the coded data is followed by a zero so that decoders do not read it as a
        // marker.
        if (byte_ == 0xFF)
            out_.append('\0');
        byte_ = 0;
        filled_ = 0;
    }
    QByteArray& out_;
    std::uint8_t byte_ = 0;
    int filled_ = 0;
};

// Number of bits in the magnitude: 0 gives 0, plus or minus 1 gives 1, and plus or minus 5 gives
// 3.
int category(int value) {
    int magnitude = std::abs(value), bits = 0;
    while (magnitude > 0)
        magnitude >>= 1, ++bits;
    return bits;
}

std::uint32_t amplitudeBits(int value, int bits) {
    // A negative value is sent as value + 2^bits - 1, so -5 with 3 bits becomes 2.
    return static_cast<std::uint32_t>(value >= 0 ? value : value + (1 << bits) - 1);
}

void put16(QByteArray& out, int v) {
    out.append(static_cast<char>((v >> 8) & 0xFF));
    out.append(static_cast<char>(v & 0xFF));
}

void marker(QByteArray& out, int code, const QByteArray& body) {
    out.append(static_cast<char>(0xFF));
    out.append(static_cast<char>(code));
    // The length field counts its own two bytes.
    put16(out, static_cast<int>(body.size()) + 2);
    out.append(body);
}

} // namespace

QByteArray writeJpeg(const QImage& source, int quality) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width(), height = image.height();
    const auto order = zigzag();
    const std::array<std::array<int, 64>, 2> tables = {scaled(kLuminance, quality),
                                                       scaled(kChrominance, quality)};
    const std::vector<std::uint8_t> ac = acSymbols();
    // Inverts acSymbols: the code for each symbol is its index there.
    std::array<int, 256> acCode{};
    for (std::size_t i = 0; i < ac.size(); ++i)
        acCode[ac[i]] = static_cast<int>(i);

    QByteArray out;
    out.append(static_cast<char>(0xFF));
    out.append(static_cast<char>(0xD8));
    marker(out, 0xE0, QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
    QByteArray dqt;
    for (int t = 0; t < 2; ++t) {
        dqt.append(static_cast<char>(t));
        for (int k = 0; k < 64; ++k)
            dqt.append(static_cast<char>(tables[static_cast<std::size_t>(
                t)][static_cast<std::size_t>(order[static_cast<std::size_t>(k)])]));
    }
    marker(out, 0xDB, dqt);
    QByteArray sof;
    sof.append('\x08');
    put16(sof, height);
    put16(sof, width);
    sof.append('\x03');
    sof.append(QByteArray("\x01\x11\x00\x02\x11\x01\x03\x11\x01", 9));
    marker(out, 0xC0, sof);
    QByteArray dht;
    dht.append('\x00');
    // Declares 12 DC codes, all 4 bits long, for symbols 0..11, which matches the 4-bit put in the
    // block loop.
    for (int len = 1; len <= 16; ++len)
        dht.append(static_cast<char>(len == 4 ? 12 : 0));
    for (int s = 0; s < 12; ++s)
        dht.append(static_cast<char>(s));
    dht.append('\x10');
    // Declares all 162 AC symbols with 8-bit codes.
    for (int len = 1; len <= 16; ++len)
        dht.append(static_cast<char>(len == 8 ? ac.size() : 0));
    for (std::uint8_t s : ac)
        dht.append(static_cast<char>(s));
    marker(out, 0xC4, dht);
    marker(out, 0xDA, QByteArray("\x03\x01\x00\x02\x00\x03\x00\x00\x3F\x00", 10));

    std::array<std::array<double, 8>, 8> cosines{};
    for (int x = 0; x < 8; ++x)
        for (int u = 0; u < 8; ++u)
            cosines[static_cast<std::size_t>(x)][static_cast<std::size_t>(u)] =
                std::cos((2 * x + 1) * u * std::numbers::pi / 16) * (u == 0 ? std::sqrt(0.5) : 1.0);

    BitWriter bits(out);
    std::array<int, 3> previousDc{};
    for (int by = 0; by < height; by += 8)
        for (int bx = 0; bx < width; bx += 8)
            for (int component = 0; component < 3; ++component) {
                std::array<double, 64> block{};
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) {
                        // Blocks that reach past the right or bottom edge repeat the last column
                        // or row.
                        const QRgb p =
                            image.pixel(std::min(bx + x, width - 1), std::min(by + y, height - 1));
                        const double r = qRed(p), g = qGreen(p), b = qBlue(p);
                        const double v = component == 0 ? 0.299 * r + 0.587 * g + 0.114 * b
                                         : component == 1
                                             ? -0.168736 * r - 0.331264 * g + 0.5 * b + 128
                                             : 0.5 * r - 0.418688 * g - 0.081312 * b + 128;
                        // Levels are shifted down by 128 so that samples are centred on zero
                        // before the transform.
                        block[static_cast<std::size_t>(y * 8 + x)] = v - 128;
                    }
                const auto& table = tables[component == 0 ? 0 : 1];
                std::array<int, 64> quantised{};
                for (int v = 0; v < 8; ++v)
                    for (int u = 0; u < 8; ++u) {
                        double sum = 0;
                        for (int y = 0; y < 8; ++y)
                            for (int x = 0; x < 8; ++x)
                                sum += block[static_cast<std::size_t>(y * 8 + x)] *
                                       cosines[static_cast<std::size_t>(x)]
                                              [static_cast<std::size_t>(u)] *
                                       cosines[static_cast<std::size_t>(y)]
                                              [static_cast<std::size_t>(v)];
                        const auto at = static_cast<std::size_t>(v * 8 + u);
                        // Coefficients are stored in row-major order here and read in zig-zag
                        // order when emitted.
                        quantised[at] = static_cast<int>(std::lround(sum / 4 / table[at]));
                    }
                const auto c = static_cast<std::size_t>(component);
                // The DC value is coded as the difference from the previous block of the same
                // component, starting from zero.
                const int diff = quantised[0] - previousDc[c];
                previousDc[c] = quantised[0];
                const int dcBits = category(diff);
                bits.put(static_cast<std::uint32_t>(dcBits), 4);
                bits.put(amplitudeBits(diff, dcBits), dcBits);
                int run = 0;
                for (int k = 1; k < 64; ++k) {
                    // Baseline codes reach category 10: larger values cannot arise from 8-bit
                    // input.
                    const int value = std::clamp(
                        quantised[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])],
                        -1023, 1023);
                    if (value == 0) {
                        ++run;
                        continue;
                    }
                    // A run of more than 15 zeros is sent as 0xF0 codes, sixteen zeros each. A run
                    // of 20 becomes one 0xF0 followed by a run of 4.
                    while (run > 15) {
                        bits.put(static_cast<std::uint32_t>(acCode[0xF0]), 8);
                        run -= 16;
                    }
                    const int size = category(value);
                    bits.put(static_cast<std::uint32_t>(
                                 acCode[static_cast<std::size_t>(run << 4 | size)]),
                             8);
                    bits.put(amplitudeBits(value, size), size);
                    run = 0;
                }
                // An end-of-block code is written only when trailing zeros remain; a nonzero last
                // coefficient needs none.
                if (run > 0)
                    bits.put(static_cast<std::uint32_t>(acCode[0x00]), 8);
            }
    bits.finish();
    out.append(static_cast<char>(0xFF));
    out.append(static_cast<char>(0xD9));
    return out;
}

} // namespace assets
