#pragma once
// Reading the pixel memory as drawing and conversion need it: packed fields (and their writing),
// the colours of a palette image with their transparency, the transparency chunk's colour key,
// and the one conversion of image rows into straight 32-bit colours.
#include <cstdint>
#include <optional>
#include <type_traits>

#include "images/png/uVsPngChunks.h"
#include "images/png/uVsPngRowKernels.h"
#include "images/uVsColorTable.h"

// The field of pixel x in a packed row of 1, 4 or 8 bits per pixel.
inline uint8_t PngField(const uint8_t* row, uint32_t x, uint16_t bitCount) {
    switch (bitCount) {
        case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u;
        default: return row[x];
    }
}

// Sets that field to the low bits of value.
inline void PngSetField(uint8_t* row, uint32_t x, uint16_t bitCount, uint8_t value) {
    switch (bitCount) {
        case 1: {
            const uint32_t shift = 7 - (x & 7);
            row[x >> 3] = uint8_t((row[x >> 3] & ~(1u << shift)) | ((value & 1u) << shift));
            break;
        }
        case 4: {
            const uint32_t shift = (x & 1) ? 0 : 4;
            row[x >> 1] = uint8_t((row[x >> 1] & ~(15u << shift)) | ((value & 15u) << shift));
            break;
        }
        default: row[x] = value; break;
    }
}

// The colours of a palette image, alpha being the transparency chunk's value of the index, read
// through the palette chunk: as many entries as it has (none without one), at most as many as the
// layout can index.
TVsColorTable PngPaletteColors(const TVsPngChunkOwner& Owner);
// Entry Index; one at or beyond the table's count raises EVsPngUsageError with "There is no such
// palette entry.".
inline uint32_t PngPaletteColor(const TVsColorTable& Colors, uint8_t Index) {
    if (Index >= Colors.Count()) RaiseError<EVsPngUsageError>(EPngUsageErrorNoPaletteEntryText);
    return Colors[Index];
}

// The transparency chunk's colour key of a grey or RGB image, compared with pixels as the pixel
// memory holds them: the stored field or bytes, and for 16-bit samples the low bytes too, so that
// only pixels whose file samples equal the key match.
class TVsPngColorKey {
public:
    TVsPngColorKey(const TChunkIHDR& Header, const TChunktRNS& Key, const uint8_t* GammaTable);
    // Row and Extra are the image row's pixel memory and extra plane (nullptr unless 16-bit).
    bool Matches(const uint8_t* Row, const uint8_t* Extra, uint32_t X) const {
        if (!fPossible) return false;
        if (fGrey) return PngField(Row, X, fBitCount) == fHigh[0] && (!Extra || Extra[X] == fLow[0]);
        const uint8_t* p = Row + size_t(X) * 3;
        if (p[0] != fHigh[0] || p[1] != fHigh[1] || p[2] != fHigh[2]) return false;
        if (!Extra) return true;
        const uint8_t* e = Extra + size_t(X) * 3;
        return e[0] == fLow[0] && e[1] == fLow[1] && e[2] == fLow[2];
    }
    bool Possible() const noexcept { return fPossible; }
    uint8_t High(int C) const noexcept { return fHigh[C]; }
    uint8_t Low(int C) const noexcept { return fLow[C]; }

private:
    bool fPossible = false;  // a key beyond the image's sample range matches nothing
    bool fGrey = false;
    uint16_t fBitCount = 8;
    uint8_t fHigh[3]{};  // grey field, or blue, green, red as stored
    uint8_t fLow[3]{};   // the low bytes of 16-bit samples, as the extra plane stores them
};

// The source columns of a row conversion: each target column's own plus an offset, or those of a map.
struct TVsPngSameColumns {
    uint32_t Offset = 0;
    uint32_t operator()(uint32_t X) const noexcept { return X + Offset; }
};
struct TVsPngMappedColumns {
    const uint32_t* Map;
    uint32_t operator()(uint32_t X) const noexcept { return Map[X]; }
};

// Image rows of a picture with transparency as straight 32-bit colours (alpha << 24 | red << 16 |
// green << 8 | blue), target pixel x from source column Columns(x): RGB and grey with alpha (the
// stored grey byte, not looked up in the grey table), palette colours with their transparency
// values (an index beyond the palette raises EVsPngUsageError), RGB and grey with a colour key
// (alpha 0 where the pixel is keyed, grey samples spread over a byte: 1-bit x 255, 4-bit fields,
// which also hold 2-bit images, x 17). The layout is chosen once per row.
class TVsPngRowConverter {
public:
    explicit TVsPngRowConverter(const TVsPngChunkOwner& Owner);

    template <class Columns>
    void Row(uint32_t* Out, int32_t Y, uint32_t Count, Columns Column) const {
        const uint8_t* src = fHeader.Scanline(Y);
        const uint8_t* alpha = fHeader.AlphaScanline(Y);
        const uint8_t* extra = fHeader.ExtraScanline(Y);
        switch (fHeader.ColorType()) {
            case COLOR_RGBALPHA:
                if constexpr (std::is_same_v<Columns, TVsPngSameColumns>) {
                    PngBgrAlphaToBgra(src + size_t(Column.Offset) * 3, alpha + Column.Offset, Out, Count);
                } else {
                    for (uint32_t x = 0; x < Count; ++x) {
                        const uint32_t sx = Column(x);
                        const uint8_t* s = src + size_t(sx) * 3;
                        Out[x] = uint32_t(alpha[sx]) << 24 | uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
                    }
                }
                break;
            case COLOR_GRAYSCALEALPHA:
                for (uint32_t x = 0; x < Count; ++x) {
                    const uint32_t sx = Column(x);
                    Out[x] = uint32_t(alpha[sx]) << 24 | uint32_t(src[sx]) * 0x010101u;
                }
                break;
            case COLOR_PALETTE:
                for (uint32_t x = 0; x < Count; ++x) Out[x] = PngPaletteColor(fColors, PngField(src, Column(x), fBitCount));
                break;
            case COLOR_RGB:
                for (uint32_t x = 0; x < Count; ++x) {
                    const uint32_t sx = Column(x);
                    const uint8_t* s = src + size_t(sx) * 3;
                    Out[x] = Keyed(src, extra, sx) | uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
                }
                break;
            case COLOR_GRAYSCALE:
                for (uint32_t x = 0; x < Count; ++x) {
                    const uint32_t sx = Column(x);
                    Out[x] = Keyed(src, extra, sx) | PngField(src, sx, fBitCount) * fGreySpread;
                }
                break;
            default: break;
        }
    }

private:
    // The alpha byte of a pixel of a colour-keyed layout.
    uint32_t Keyed(const uint8_t* Row, const uint8_t* Extra, uint32_t X) const noexcept {
        return fKey && fKey->Matches(Row, Extra, X) ? 0 : 0xFF000000u;
    }

    const TChunkIHDR& fHeader;
    uint16_t fBitCount;
    uint32_t fGreySpread;  // grey field x this: the grey in blue, green and red
    TVsColorTable fColors;
    std::optional<TVsPngColorKey> fKey;
};
