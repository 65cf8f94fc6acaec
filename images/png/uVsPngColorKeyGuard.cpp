#include "images/png/uVsPngColorKeyGuard.h"

TVsPngColorKeyGuard::TVsPngColorKeyGuard(const TChunkIHDR& header, const TChunktRNS* key, const uint8_t* gamma)
    : colorType_(header.ColorType()), depth_(header.BitDepth()), bitCount_(header.BitCount()) {
    if (!key || (colorType_ != COLOR_GRAYSCALE && colorType_ != COLOR_RGB)) return;
    const uint8_t* v = key->PaletteValues;
    const uint32_t shown = key->TransparentColor();
    key_.emplace(header, *key, gamma);
    bool collisions = depth_ == 16 || !key_->Possible();
    if (colorType_ == COLOR_RGB) {
        for (int c = 0; c < 3; ++c) {
            sample_[c] = uint16_t(v[2 * c] << 8 | v[2 * c + 1]);
            // Stored blue, green, red.
            shown_[2 - c] = uint8_t(shown >> (8 * c));
            for (int i = 0; i < 256 && !collisions; ++i)
                collisions = i != v[2 * c + 1] && gamma[i] == gamma[v[2 * c + 1]];
        }
    } else {
        // Grey is stored raw, so the matcher tells the key exactly; what collides is the colour
        // the grey table shows for a field.
        const uint32_t entries = 1u << bitCount_;
        for (uint32_t i = 0; i < entries; ++i) table_[i] = header.BitmapInfo.bmiColors[i].rgbRed;
        shown_[0] = uint8_t(shown);
        uint32_t same = 0;
        for (uint32_t i = 0; i < entries; ++i) same += table_[i] == shown_[0];
        collisions = collisions || key_->High(0) >= entries || same > 1;
    }
    active_ = collisions;
}

void TVsPngColorKeyGuard::Row(const uint8_t* src, uint8_t* dst, const uint8_t* extra, uint32_t colStart,
                              uint32_t colInc, uint32_t count) const {
    uint32_t x = colStart;
    for (uint32_t k = 0; k < count; ++k, x += colInc) {
        if (colorType_ == COLOR_RGB)
            Rgb(src, dst + 3 * size_t(x), k);
        else
            Grey(dst, extra, x);
    }
}

uint16_t TVsPngColorKeyGuard::Sample(const uint8_t* src, uint32_t k, int c) const {
    return depth_ == 16 ? uint16_t(src[6 * k + 2 * c] << 8 | src[6 * k + 2 * c + 1]) : src[3 * k + c];
}

void TVsPngColorKeyGuard::Rgb(const uint8_t* src, uint8_t* p, uint32_t k) const {
    if (p[0] != shown_[0] || p[1] != shown_[1] || p[2] != shown_[2]) return;
    for (int c = 0; c < 3; ++c) {
        const uint16_t s = Sample(src, k, c);
        if (key_->Possible() && s == sample_[c]) continue;
        // The first channel, in file order, whose sample is not the key's moves one step its way.
        uint8_t& stored = p[2 - c];
        const bool up = key_->Possible() ? s > sample_[c] : stored == 0;
        stored = uint8_t(up ? (stored == 255 ? 254 : stored + 1) : (stored == 0 ? 1 : stored - 1));
        return;
    }
}

void TVsPngColorKeyGuard::Grey(uint8_t* row, const uint8_t* extra, uint32_t x) const {
    const uint8_t field = PngField(row, x, bitCount_);
    if (table_[field] != shown_[0] || key_->Matches(row, extra, x)) return;
    // Towards the pixel's own sample: above the key's field, or at it with a larger low byte.
    const uint8_t keyField = key_->High(0);
    const bool up = field > keyField || (field == keyField && extra && extra[x] > key_->Low(0));
    const int last = int(1u << bitCount_) - 1;
    for (int step : {up ? 1 : -1, up ? -1 : 1}) {
        for (int f = field + step; f >= 0 && f <= last; f += step) {
            if (table_[f] == shown_[0]) continue;
            PngSetField(row, x, bitCount_, uint8_t(f));
            return;
        }
    }
}
