#include "tests/images/support/PngComposite.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pngtest {
namespace {

uint32_t BE32(const Bytes& d, size_t at) {
    return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}

// The file's gamma correction of a sample byte (identity without a gamma chunk or with gamma 0).
struct Gamma {
    uint8_t table[256];
    explicit Gamma(uint32_t g) {
        for (int i = 0; i < 256; ++i) {
            table[i] = uint8_t(i);
            if (g == 0) continue;
            const double v = std::nearbyint(255.0 * std::pow(i / 255.0, 1.0 / (g / 100000.0 * 2.2)));
            table[i] = uint8_t(std::clamp(v, 0.0, 255.0));
        }
    }
    uint8_t operator()(uint32_t v) const { return table[v]; }
};

uint32_t Argb(const SourcePixel& p) { return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b; }

uint8_t Over(uint32_t a, uint32_t s, uint32_t t) { return uint8_t(((255 - a) * t + a * s + 127) / 255); }

}  // namespace

uint32_t SourceIndex(uint32_t x, uint32_t W, uint32_t width) {
    if (W == width) return x;
    const double ratio = double(W) / double(width);
    return std::min(uint32_t(std::trunc(x / ratio)), width - 1);
}

Expected ExpectedOf(const Bytes& file) {
    const Image im = DecodePng(file);
    uint32_t gamma = 0;
    Bytes trns;
    bool hasTrns = false;
    for (const RawChunk& c : SplitChunks(file)) {
        if (c.type == "gAMA" && c.data.size() == 4) gamma = BE32(c.data, 0);
        if (c.type == "tRNS") trns = c.data, hasTrns = true;
    }
    const Gamma g(gamma);
    const bool wide = im.depth == 16;
    const uint32_t max = wide ? 65535 : (1u << im.depth) - 1;
    auto hi = [&](uint32_t s) { return wide ? s >> 8 : s; };
    // Grey through the grey palette: the sample spread over a byte, then the gamma.
    auto greyColour = [&](uint32_t s) { return g(wide ? s >> 8 : s * 255 / max); };
    auto key16 = [&](int c) { return uint32_t(trns[2 * c]) << 8 | trns[2 * c + 1]; };

    Expected e;
    e.width = im.width;
    e.height = im.height;
    e.pixels.resize(size_t(im.width) * im.height);
    e.converted.resize(e.pixels.size());
    switch (im.colorType) {
        case 0: e.road = hasTrns ? Road::Masked : Road::Plain; break;
        case 2: e.road = hasTrns ? Road::Masked : Road::Plain; break;
        case 3: {
            size_t below = 0, zeros = 0;
            for (uint8_t v : trns) below += v < 255, zeros += v == 0;
            e.road = !hasTrns ? Road::Plain : below == 1 && zeros == 1 ? Road::Masked : Road::BlendedPalette;
            break;
        }
        default: e.road = Road::Blended; break;
    }
    if (e.road == Road::Masked) {
        if (im.colorType == 0) {
            const uint8_t v = greyColour(key16(0));
            e.key = uint32_t(v) * 0x010101u;
        } else if (im.colorType == 2) {
            e.key = uint32_t(g(hi(key16(0)))) << 16 | uint32_t(g(hi(key16(1)))) << 8 | g(hi(key16(2)));
        } else {
            const size_t i = size_t(std::find(trns.begin(), trns.end(), 0) - trns.begin());
            e.key = uint32_t(g(im.palette[3 * i])) << 16 | uint32_t(g(im.palette[3 * i + 1])) << 8 | g(im.palette[3 * i + 2]);
        }
    }
    for (uint32_t y = 0; y < im.height; ++y) {
        for (uint32_t x = 0; x < im.width; ++x) {
            SourcePixel& p = e.pixels[size_t(y) * im.width + x];
            auto s = [&](int c) -> uint32_t { return im.Sample(x, y, c); };
            switch (im.colorType) {
                case 0: p.r = p.g = p.b = greyColour(s(0)); break;
                case 2:
                case 6:
                    p.r = g(hi(s(0))), p.g = g(hi(s(1))), p.b = g(hi(s(2)));
                    if (im.colorType == 6) p.a = uint8_t(hi(s(3)));
                    break;
                case 3: {
                    const uint32_t i = s(0);
                    if (3 * i + 2 >= im.palette.size()) throw std::runtime_error("index beyond the palette");
                    p.r = g(im.palette[3 * i]), p.g = g(im.palette[3 * i + 1]), p.b = g(im.palette[3 * i + 2]);
                    if (i < trns.size()) p.a = trns[i];
                    break;
                }
                case 4:
                    // Grey with alpha is blended from its stored sample, without the grey palette.
                    p.r = p.g = p.b = uint8_t(hi(s(0)));
                    p.a = uint8_t(hi(s(1)));
                    break;
                default: break;
            }
            uint32_t& c = e.converted[size_t(y) * im.width + x];
            c = Argb(p);
            if (hasTrns && im.colorType == 0) {
                const uint32_t v = wide ? s(0) >> 8 : s(0) * 255 / max;
                c = (s(0) == key16(0) ? 0u : 0xFF000000u) | v * 0x010101u;
            } else if (hasTrns && im.colorType == 2) {
                bool keyed = true;
                for (int k = 0; k < 3; ++k)
                    keyed = keyed && g(hi(s(k))) == g(hi(key16(k))) && (!wide || g(s(k) & 255) == g(key16(k) & 255));
                if (keyed) c &= 0x00FFFFFFu;
            }
        }
    }
    return e;
}

uint32_t Composite(const Expected& e, uint32_t x, uint32_t y, uint32_t W, uint32_t H, uint32_t Background) {
    const uint32_t tb = Background & 255, tg = (Background >> 8) & 255, tr = (Background >> 16) & 255,
                   t4 = Background >> 24;
    switch (e.road) {
        case Road::Plain:
        case Road::Masked: {
            const SourcePixel& p = e.At(x * e.width / W, y * e.height / H);
            const uint32_t colour = uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
            return e.road == Road::Masked && colour == e.key ? Background : colour;
        }
        case Road::Blended: {
            const SourcePixel& p = e.At(SourceIndex(x, W, e.width), SourceIndex(y, H, e.height));
            if (p.a == 0) return Background;
            const uint32_t fourth = 255 - ((255 - t4) * (255 - p.a) + 127) / 255;
            return fourth << 24 | uint32_t(Over(p.a, p.r, tr)) << 16 | uint32_t(Over(p.a, p.g, tg)) << 8 |
                   Over(p.a, p.b, tb);
        }
        case Road::BlendedPalette: {
            const SourcePixel& p = e.At(SourceIndex(x, W, e.width), SourceIndex(y, H, e.height));
            auto mix = [&](uint32_t s, uint32_t t) { return (p.a * s + (255 - p.a) * t + 255) / 256; };
            return t4 << 24 | mix(p.r, tr) << 16 | mix(p.g, tg) << 8 | mix(p.b, tb);
        }
    }
    return 0;
}

}  // namespace pngtest
