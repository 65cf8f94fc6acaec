/*
 * Works out expected pixels in two steps. ExpectedOf decodes a file and settles each pixel's drawn
 * colour, alpha and converted value; Composite then turns that result into one target pixel over a
 * background. The road that ExpectedOf picks from the colour type and the transparency chunk
 * decides which formula Composite uses. Colour keys go through ApplyGreyKey and ApplyRgbKey, which
 * may move a stored value, so the final colour is taken after them.
 */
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
            // g is the gamma times 100000. A g of 100000 gives the exponent 1/2.2 and takes byte
            // 64 to 136; 45455 gives an exponent of about 1 and leaves the bytes as they are.
            const double v = std::nearbyint(255.0 * std::pow(i / 255.0, 1.0 / (g / 100000.0 * 2.2)));
            table[i] = uint8_t(std::clamp(v, 0.0, 255.0));
        }
    }
    uint8_t operator()(uint32_t v) const { return table[v]; }
};

uint32_t Argb(const SourcePixel& p) { return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b; }

// The weights a and 255 - a add up to 255 and the 127 rounds to nearest: a 128, s 200, t 100 gives
// (12700 + 25600 + 127) / 255 = 150.
uint8_t Over(uint32_t a, uint32_t s, uint32_t t) { return uint8_t(((255 - a) * t + a * s + 127) / 255); }

}  // namespace

bool ApplyRgbKey(const uint32_t samples[3], const uint32_t key[3], bool wide, const uint8_t keyShown[3], uint8_t bgr[3]) {
    // Samples of 8 bits can't equal a key value of 256 or more, so such a key makes no pixel
    // transparent.
    const bool possible = wide || (key[0] < 256 && key[1] < 256 && key[2] < 256);
    if (possible && samples[0] == key[0] && samples[1] == key[1] && samples[2] == key[2]) return true;
    // From here on the pixel is opaque, and it needs moving only if all three shown bytes match
    // the key's.
    if (bgr[0] != keyShown[0] || bgr[1] != keyShown[1] || bgr[2] != keyShown[2]) return false;
    for (int c = 0; c < 3; ++c) {
        if (possible && samples[c] == key[c]) continue;
        uint8_t& v = bgr[2 - c];
        // Samples run red, green, blue and bgr the other way round. With wide samples 0x1234
        // against key 0x1200 in red and the rest equal, both may be stored as 0x12; the sample is
        // larger, so red becomes 0x13. If the key is out of range there is no sample to step
        // towards, and red goes down by one, or up from 0.
        const bool up = possible ? samples[c] > key[c] : v == 0;
        // At the ends of the range the step turns back, 255 to 254 and 0 to 1, since a wrapped
        // byte would be a visibly different colour.
        v = up ? (v == 255 ? 254 : v + 1) : (v == 0 ? 1 : v - 1);
        break;
    }
    return false;
}

bool ApplyGreyKey(uint32_t& field, uint32_t low, uint32_t keyField, uint32_t keyLow, bool wide, bool possible,
                  uint8_t keyShown, const std::vector<uint8_t>& shown) {
    if (possible && field == keyField && (!wide || low == keyLow)) return true;
    // field indexes the table directly, so it must be below shown.size().
    if (shown[field] != keyShown) return false;
    // Equal 16-bit fields are told apart by their low bytes: field 0x80 with low byte 0x10 against
    // a key low byte of 0x20 searches downwards first.
    const bool up = field > keyField || (field == keyField && wide && low > keyLow);
    // The other direction is tried only when the first finds no different grey before the table
    // ends. Neighbouring fields can share a grey after the gamma, so the search may pass several.
    for (int step : {up ? 1 : -1, up ? -1 : 1})
        for (int f = int(field) + step; f >= 0 && f < int(shown.size()); f += step)
            if (shown[size_t(f)] != keyShown) {
                field = uint32_t(f);
                return false;
            }
    // The whole table shows the key's grey; the field stays as it is and the pixel still counts as
    // opaque.
    return false;
}

uint32_t SourceIndex(uint32_t x, uint32_t W, uint32_t width) {
    if (W == width) return x;
    const double ratio = double(W) / double(width);
    // Truncation picks the source column, e.g. width 3 drawn 7 wide takes x 6 to 6 / 2.333 = 2.
    // The minimum keeps the result inside the row; width must not be 0.
    return std::min(uint32_t(std::trunc(x / ratio)), width - 1);
}

Expected ExpectedOf(const Bytes& file) {
    const Image im = DecodePng(file);
    uint32_t gamma = 0;
    Bytes trns;
    bool hasTrns = false;
    for (const RawChunk& c : SplitChunks(file)) {
        // Without a four-byte gAMA chunk gamma stays 0, which makes the table the identity.
        if (c.type == "gAMA" && c.data.size() == 4) gamma = BE32(c.data, 0);
        if (c.type == "tRNS") trns = c.data, hasTrns = true;
    }
    const Gamma g(gamma);
    const bool wide = im.depth == 16;
    const uint32_t max = wide ? 65535 : (1u << im.depth) - 1;
    auto hi = [&](uint32_t s) { return wide ? s >> 8 : s; };
    // Grey through the grey palette: the sample spread over a byte, then the gamma.
    auto greyColor = [&](uint32_t s) { return g(wide ? s >> 8 : s * 255 / max); };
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
            // A palette is masked only when exactly one entry is below 255 and that entry is 0.
            // Values 255, 0 give Masked; 0, 0 or a single 128 give BlendedPalette, and so does a
            // chunk holding only 255s.
            for (uint8_t v : trns) below += v < 255, zeros += v == 0;
            e.road = !hasTrns ? Road::Plain : below == 1 && zeros == 1 ? Road::Masked : Road::BlendedPalette;
            break;
        }
        default: e.road = Road::Blended; break;
    }
    // The colour key as the picture holds it: grey fields (2-bit samples in 4-bit fields, 16-bit
    // ones by their high byte) shown through the grey table, RGB bytes through the gamma.
    const uint32_t bitCount = wide ? 8 : im.depth == 2 ? 4 : im.depth;
    std::vector<uint8_t> shown(size_t(1) << bitCount);
    for (size_t f = 0; f < shown.size(); ++f) shown[f] = g(uint32_t(f * 255 / (shown.size() - 1)));
    uint8_t keyBytes[2] = {};
    uint32_t rgbKey[3] = {};
    uint8_t rgbKeyShown[3] = {};
    if (hasTrns && im.colorType == 0) {
        keyBytes[0] = trns[0], keyBytes[1] = trns[1];
        // Times 5 repeats the two bits in a 4-bit field, so key 2 (binary 10) becomes 10 (binary
        // 1010). Higher bits of the key are dropped first, so a 2-bit key is never out of range.
        if (im.depth == 2) keyBytes[0] = 0, keyBytes[1] = uint8_t((key16(0) & 3) * 5);
    }
    const uint32_t keyField = wide ? keyBytes[0] : keyBytes[1];
    // A 4-bit key of 20 lies beyond the 16 fields: no pixel is keyed, and the key's shown grey
    // falls back to 0.
    const bool greyKeyPossible = (wide || keyBytes[0] == 0) && keyField < shown.size();
    const uint8_t greyKeyShown = keyField < shown.size() ? shown[keyField] : 0;
    if (hasTrns && im.colorType == 2)
        for (int c = 0; c < 3; ++c) rgbKey[c] = key16(c), rgbKeyShown[2 - c] = g(wide ? rgbKey[c] >> 8 : rgbKey[c] & 255);
    for (uint32_t y = 0; y < im.height; ++y) {
        for (uint32_t x = 0; x < im.width; ++x) {
            SourcePixel& p = e.pixels[size_t(y) * im.width + x];
            auto s = [&](int c) -> uint32_t { return im.Sample(x, y, c); };
            switch (im.colorType) {
                case 0: p.r = p.g = p.b = greyColor(s(0)); break;
                case 2:
                case 6:
                    p.r = g(hi(s(0))), p.g = g(hi(s(1))), p.b = g(hi(s(2)));
                    if (im.colorType == 6) p.a = uint8_t(hi(s(3)));
                    break;
                case 3: {
                    const uint32_t i = s(0);
                    if (3 * i + 2 >= im.palette.size()) throw std::runtime_error("index beyond the palette");
                    p.r = g(im.palette[3 * i]), p.g = g(im.palette[3 * i + 1]), p.b = g(im.palette[3 * i + 2]);
                    // Indices past the end of the transparency values keep the default alpha of
                    // 255.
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
                uint32_t field = wide ? s(0) >> 8 : im.depth == 2 ? s(0) * 5 : s(0);
                // field is passed by reference and may come back moved, so the drawn grey and the
                // converted grey are both taken from it afterwards.
                const bool keyed = ApplyGreyKey(field, s(0) & 255, keyField, keyBytes[1], wide, greyKeyPossible,
                                                greyKeyShown, shown);
                p.r = p.g = p.b = shown[field];
                // Converted from the stored field spread over a byte, not through the grey table.
                c = (keyed ? 0u : 0xFF000000u) | uint32_t(field * 255 / (shown.size() - 1)) * 0x010101u;
            } else if (hasTrns && im.colorType == 2) {
                const uint32_t samples[3] = {s(0), s(1), s(2)};
                uint8_t bgr[3] = {p.b, p.g, p.r};
                const bool keyed = ApplyRgbKey(samples, rgbKey, wide, rgbKeyShown, bgr);
                p.b = bgr[0], p.g = bgr[1], p.r = bgr[2];
                c = (keyed ? 0u : 0xFF000000u) | (Argb(p) & 0x00FFFFFFu);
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
            // Integer division repeats each source pixel: width 3 drawn 6 wide takes x 4 and 5 to
            // column 2.
            const uint32_t sx = x * e.width / W, sy = y * e.height / H;
            const SourcePixel& p = e.At(sx, sy);
            // Keyed by the pixel's own samples (or index), whatever colour it shows.
            const bool keyed = e.road == Road::Masked && e.converted[size_t(sy) * e.width + sx] >> 24 == 0;
            // A keyed pixel keeps the background's fourth byte, while a drawn one gets 0 there.
            return keyed ? Background : uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
        }
        case Road::Blended: {
            const SourcePixel& p = e.At(SourceIndex(x, W, e.width), SourceIndex(y, H, e.height));
            if (p.a == 0) return Background;
            // The transparencies are multiplied: alpha 128 over a fourth byte of 0 gives 255 -
            // (255 * 127 + 127) / 255 = 128, and a fourth byte of 255 stays 255.
            const uint32_t fourth = 255 - ((255 - t4) * (255 - p.a) + 127) / 255;
            return fourth << 24 | uint32_t(Over(p.a, p.r, tr)) << 16 | uint32_t(Over(p.a, p.g, tg)) << 8 |
                   Over(p.a, p.b, tb);
        }
        case Road::BlendedPalette: {
            const SourcePixel& p = e.At(SourceIndex(x, W, e.width), SourceIndex(y, H, e.height));
            // This road divides by 256 after adding 255, unlike Over, so that alpha 255 still
            // gives s exactly and alpha 0 gives t. The background's fourth byte is kept.
            auto mix = [&](uint32_t s, uint32_t t) { return (p.a * s + (255 - p.a) * t + 255) / 256; };
            return t4 << 24 | mix(p.r, tr) << 16 | mix(p.g, tg) << 8 | mix(p.b, tb);
        }
    }
    return 0;
}

}  // namespace pngtest
