/*
 * Prepares what turning stored pixels into 32-bit colours needs: palette colours with alpha, the
 * colour key in its stored form and the grey scale factor. The converter gathers these once from
 * the owner's chunks, and its row method then only looks them up, so a converter does not follow
 * later palette or transparency changes.
 */
#include "images/png/uVsPngPixelAccess.h"

#include <algorithm>

TVsColorTable PngPaletteColors(const TVsPngChunkOwner& Owner) {
    const TChunkIHDR& header = Owner.Header();
    const TChunkPLTE* plte = Owner.Chunks().FindChunk<TChunkPLTE>();
    const TChunktRNS* trns = Owner.Chunks().FindChunk<TChunktRNS>();
    // A 2-bit palette image is held in 4-bit fields, so up to 16 entries are taken.
    const uint32_t entries = 1u << std::min<uint16_t>(header.BitCount(), 8);
    const uint32_t count = plte && plte->Count() > 0 ? std::min(uint32_t(plte->Count()), entries) : 0;
    TVsColorTable colors;
    for (uint32_t i = 0; i < count; ++i) {
        const RGBQUAD q = plte->Item(int32_t(i));
        colors.Add(TVsColorTable::Color(q.rgbRed, q.rgbGreen, q.rgbBlue, trns ? trns->PaletteValues[i] : 255));
    }
    return colors;
}

TVsPngColorKey::TVsPngColorKey(const TChunkIHDR& Header, const TChunktRNS& Key, const uint8_t* GammaTable) {
    const uint8_t* v = Key.PaletteValues;
    const bool wide = Header.BitDepth() == 16;
    fBitCount = Header.BitCount();
    switch (Header.ColorType()) {
        case COLOR_GRAYSCALE:
            // Grey is stored raw: the 16-bit sample's high byte, or the sample itself.
            fGrey = true;
            // Below 16 bits the key's high byte must be zero: key bytes 1, 5 match no 8-bit pixel.
            fPossible = wide || v[0] == 0;
            fHigh[0] = wide ? v[0] : v[1];
            fLow[0] = v[1];
            break;
        case COLOR_RGB:
            // Colour bytes are stored blue, green, red, each through the gamma table.
            fPossible = wide || (v[0] == 0 && v[2] == 0 && v[4] == 0);
            for (int c = 0; c < 3; ++c) {
                // The key lists red, green, blue; c = 0 gives offset 4, blue.
                const int sample = 2 * (2 - c);
                fHigh[c] = GammaTable[wide ? v[sample] : v[sample + 1]];
                fLow[c] = GammaTable[v[sample + 1]];
            }
            break;
        default: break;
    }
}

TVsPngRowConverter::TVsPngRowConverter(const TVsPngChunkOwner& Owner)
    : fHeader(Owner.Header()), fBitCount(fHeader.BitCount()) {
    // A 4-bit field of 10 becomes 10 x 17 = 170 in each colour byte.
    fGreySpread = (fBitCount == 1 ? 255u : fBitCount == 4 ? 17u : 1u) * 0x010101u;
    if (fHeader.ColorType() == COLOR_PALETTE) fColors = PngPaletteColors(Owner);
    const TChunktRNS* trns = Owner.Chunks().FindChunk<TChunktRNS>();
    if (trns && (fHeader.ColorType() == COLOR_RGB || fHeader.ColorType() == COLOR_GRAYSCALE))
        fKey.emplace(fHeader, *trns, Owner.GammaTable);
}
