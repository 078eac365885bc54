/*
 * Reduces an image to a 16-entry palette with an index and a transparency flag for each pixel.
 * Pixels with alpha of at least 128 are counted by exact colour. choosePalette keeps black at
 * entry 0 and either uses the other colours directly or seeds fifteen entries by median cut and
 * refines them by repeated nearest-entry reassignment. quantize16 then maps each opaque pixel to
 * its nearest entry under the weighted distance.
 */
#include "palette16.h"

#include <algorithm>
#include <limits>
#include <map>

namespace assets {
namespace {

struct Colour {
    int r = 0, g = 0, b = 0;
    // The ordering lets Colour key the std::map of counts, which also hands the colours over in
    // sorted order.
    auto operator<=>(const Colour&) const = default;
};

struct Weighted {
    Colour c;
    long count = 0;
};

// Green counts most and blue least, roughly as the eye weighs them.
long distance(const Colour& a, const Colour& b) {
    const long dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

int channel(const Colour& c, int axis) {
    return axis == 0 ? c.r : axis == 1 ? c.g : c.b;
}

// Median cut: start points for the refinement that follows.
std::vector<Colour> medianCut(std::vector<Weighted> colours, std::size_t wanted) {
    struct Box {
        std::size_t begin, end;
    };
    // Each box is a contiguous range of colours, sorted in place when it is split.
    std::vector<Box> boxes{{0, colours.size()}};
    auto spread = [&](const Box& box, int axis) {
        int lo = 255, hi = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            lo = std::min(lo, channel(colours[i].c, axis));
            hi = std::max(hi, channel(colours[i].c, axis));
        }
        return hi - lo;
    };
    while (boxes.size() < wanted) {
        // Picks the box and channel with the widest range. Boxes holding one colour are never
        // split, and if no box has any spread the loop stops with fewer than wanted boxes.
        std::size_t best = boxes.size();
        int bestSpread = 0, bestAxis = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2)
                continue;
            for (int axis = 0; axis < 3; ++axis) {
                const int s = spread(boxes[i], axis);
                if (s > bestSpread) {
                    best = i, bestSpread = s, bestAxis = axis;
                }
            }
        }
        if (best == boxes.size())
            break;
        Box box = boxes[best];
        auto first = colours.begin() + static_cast<std::ptrdiff_t>(box.begin);
        auto last = colours.begin() + static_cast<std::ptrdiff_t>(box.end);
        std::sort(first, last, [bestAxis](const Weighted& a, const Weighted& b) {
            return channel(a.c, bestAxis) < channel(b.c, bestAxis);
        });
        long total = 0;
        for (auto it = first; it != last; ++it)
            total += it->count;
        long running = 0;
        // Cuts at the weighted median while keeping at least one colour on each side. With counts
        // 1, 1 and 10, half the total is never reached before the end, so the cut falls before the
        // last colour.
        std::size_t cut = box.begin + 1;
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            running += colours[i].count;
            cut = i + 1;
            if (2 * running >= total)
                break;
        }
        boxes[best] = {box.begin, cut};
        boxes.push_back({cut, box.end});
    }
    std::vector<Colour> centres;
    for (const Box& box : boxes) {
        double r = 0, g = 0, b = 0, n = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            const double w = static_cast<double>(colours[i].count);
            r += w * colours[i].c.r, g += w * colours[i].c.g, b += w * colours[i].c.b, n += w;
        }
        // Every box holds at least one colour with a positive count, so n is never zero.
        centres.push_back({static_cast<int>(r / n + 0.5), static_cast<int>(g / n + 0.5),
                           static_cast<int>(b / n + 0.5)});
    }
    return centres;
}

std::size_t nearest(const std::vector<Colour>& palette, const Colour& c) {
    std::size_t best = 0;
    // Ties keep the lower index, so black at entry 0 wins over an equal entry.
    long bestDistance = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long d = distance(palette[i], c);
        if (d < bestDistance)
            best = i, bestDistance = d;
    }
    return best;
}

// Black stays fixed at entry 0; the other fifteen move to the means of their clusters.
std::vector<Colour> choosePalette(const std::vector<Weighted>& colours) {
    std::vector<Colour> palette{{0, 0, 0}};
    std::vector<Weighted> others;
    for (const Weighted& w : colours)
        if (w.c != Colour{0, 0, 0})
            others.push_back(w);
    // Fifteen or fewer other colours fit exactly, so no clustering is needed.
    if (others.size() <= 15) {
        for (const Weighted& w : others)
            palette.push_back(w.c);
        return palette;
    }
    for (const Colour& c : medianCut(others, 15))
        palette.push_back(c);
    // Runs at most 24 rounds. Each round assigns every colour, black included, to its nearest
    // entry and moves entries 1..15 to their weighted means. An entry left with no colours stays
    // put, and a round that moves nothing ends the loop.
    for (int round = 0; round < 24; ++round) {
        std::vector<double> r(palette.size()), g(palette.size()), b(palette.size()),
            n(palette.size());
        for (const Weighted& w : colours) {
            const std::size_t i = nearest(palette, w.c);
            const double k = static_cast<double>(w.count);
            r[i] += k * w.c.r, g[i] += k * w.c.g, b[i] += k * w.c.b, n[i] += k;
        }
        bool moved = false;
        for (std::size_t i = 1; i < palette.size(); ++i) {
            if (n[i] == 0)
                continue;
            const Colour mean{static_cast<int>(r[i] / n[i] + 0.5),
                              static_cast<int>(g[i] / n[i] + 0.5),
                              static_cast<int>(b[i] / n[i] + 0.5)};
            moved = moved || mean != palette[i];
            palette[i] = mean;
        }
        if (!moved)
            break;
    }
    return palette;
}

} // namespace

Indexed16 quantize16(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Indexed16 out;
    out.width = argb.width();
    out.height = argb.height();
    const std::size_t n =
        static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height);
    out.index.assign(n, 0);
    out.transparent.assign(n, true);

    std::map<Colour, long> counts;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const QRgb p = argb.pixel(x, y);
            // Pixels with alpha below 128 stay transparent with index 0.
            if (qAlpha(p) >= 128)
                ++counts[{qRed(p), qGreen(p), qBlue(p)}];
        }
    std::vector<Weighted> colours;
    for (const auto& [c, count] : counts)
        colours.push_back({c, count});
    const std::vector<Colour> palette = choosePalette(colours);
    for (std::size_t i = 0; i < 16; ++i) {
        // A palette shorter than 16 is padded with black; pixel indices only reach the entries
        // actually chosen.
        const Colour c = i < palette.size() ? palette[i] : Colour{};
        out.palette[i] = qRgb(c.r, c.g, c.b);
    }
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const QRgb p = argb.pixel(x, y);
            const std::size_t at = static_cast<std::size_t>(y * out.width + x);
            if (qAlpha(p) < 128)
                continue;
            out.transparent[at] = false;
            out.index[at] =
                static_cast<std::uint8_t>(nearest(palette, {qRed(p), qGreen(p), qBlue(p)}));
        }
    return out;
}

} // namespace assets
