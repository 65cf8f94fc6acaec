// One file row to and from the pixel memory's layout (uVsPngPixelMemory.cpp describes it), and
// the row geometry of the image data.
#include "images/png/uVsPngRowCoding.h"

#include <cstring>

#include "images/png/uVsPngImageData.h"
#include "images/png/uVsPngPixelAccess.h"
#include "images/png/uVsPngRowKernels.h"

// Offset is the distance in bytes to the matching byte of the pixel on the left, as PNG row
// filters need it, and is 1 where a pixel is smaller than a byte. Packed types round the row up:
// 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. The products are 64-bit because a row's bit
// count can pass 32 bits before the division by 8. An unknown colour type sets both results to 0.
void PngRowGeometry(uint8_t ColorType, uint8_t BitDepth, uint32_t Width, uint32_t& RowBytes, uint32_t& Offset) {
    const uint64_t w = Width, d = BitDepth;
    switch (ColorType) {
        case COLOR_GRAYSCALE:
            RowBytes = static_cast<uint32_t>((w * d + 7) / 8);
            Offset = d == 16 ? 2 : 1;
            break;
        case COLOR_PALETTE:
            RowBytes = static_cast<uint32_t>((w * d + 7) / 8);
            Offset = 1;
            break;
        case COLOR_RGB:
            RowBytes = static_cast<uint32_t>(w * d * 3 / 8);
            Offset = static_cast<uint32_t>(d * 3 / 8);
            break;
        case COLOR_GRAYSCALEALPHA:
            RowBytes = static_cast<uint32_t>(w * d * 2 / 8);
            Offset = static_cast<uint32_t>(d / 4);
            break;
        case COLOR_RGBALPHA:
            RowBytes = static_cast<uint32_t>(w * d * 4 / 8);
            Offset = static_cast<uint32_t>(d / 2);
            break;
        default:
            RowBytes = 0;
            Offset = 0;
            break;
    }
}

// Adds up the unfiltered row sizes of the picture, or of its seven passes. A 3 x 3 grey picture of
// 8 bits takes 3 x (3 + 1) = 12 bytes plain. With Adam7, passes 1, 4, 5, 6 and 7 give 2 + 2 + 3 +
// 4 + 4 = 15, since each pass row has its own filter byte.
uint64_t PngFilteredSize(uint8_t ColorType, uint8_t BitDepth, uint32_t Width, uint32_t Height, bool Adam7) {
    auto rows = [&](uint32_t width, uint64_t count) {
        uint32_t rowBytes = 0, bpp = 0;
        PngRowGeometry(ColorType, BitDepth, width, rowBytes, bpp);
        // The extra byte is the filter type that precedes each row; a row of no bytes has none and
        // counts as 0.
        return rowBytes == 0 ? 0 : count * (uint64_t(rowBytes) + 1);
    };
    if (!Adam7) return rows(Width, Height);
    uint64_t total = 0;
    for (const TVsPngPass& p : PngAdam7Passes) {
        // Small pictures leave some passes without pixels, and those have no rows and no filter
        // bytes in the data.
        if (!p.Empty(Width, Height)) total += rows(p.Width(Width), p.Rows(Height));
    }
    return total;
}

namespace {

// The sample of depth d at index k of a packed row.
inline uint32_t PackedSample(const uint8_t* src, uint32_t k, uint32_t d) {
    if (d == 8) return src[k];
    // Samples are packed from the high bits down. For d = 2 and k = 5 the bit is 10, so byte 1 is
    // shifted right by 8 - 2 - 2 = 4 and masked with 3.
    const uint32_t bit = k * d;
    return (src[bit >> 3] >> (8 - d - (bit & 7))) & ((1u << d) - 1);
}

}  // namespace

// In every branch k counts the samples of the file row and x the image column, so one loop serves
// whole rows and Adam7 passes. Colours go through the gamma table here, while grey samples,
// palette indices and alpha are stored without it.
void PngDecodeRow(const TVsPngRowTarget& t, const uint8_t* src, uint32_t row, uint32_t colStart, uint32_t colInc,
               uint32_t count) {
    TChunkIHDR& h = *t.header;
    uint8_t* dst = h.Scanline(static_cast<int32_t>(row));
    // Only 16-bit samples use this second plane, which takes their low bytes; the alpha row is
    // used only by the two colour types with alpha.
    uint8_t* extra = h.ExtraScanline(static_cast<int32_t>(row));
    uint8_t* alpha = h.AlphaScanline(static_cast<int32_t>(row));
    const uint8_t* g = t.gamma;
    uint32_t x = colStart;
    switch (t.colorType) {
        case COLOR_GRAYSCALE:
        case COLOR_PALETTE:
            if (t.depth == 16) {
                for (uint32_t k = 0; k < count; ++k, x += colInc) {
                    // PNG stores 16-bit samples high byte first, so the even byte is the one for
                    // the main plane.
                    dst[x] = src[2 * k];
                    extra[x] = src[2 * k + 1];
                }
            } else if (t.depth == 2) {
                // 2-bit samples live in 4-bit fields; grey is rescaled (s x 5) so the 4-bit value
                // means the same grey, palette indices are kept.
                const uint32_t scale = t.colorType == COLOR_GRAYSCALE ? 5 : 1;
                for (uint32_t k = 0; k < count; ++k, x += colInc)
                    PngSetField(dst, x, 4, uint8_t(PackedSample(src, k, 2) * scale));
            } else if (colInc == 1 && colStart == 0) {
                // A full row at the remaining depths is copied as packed, with the byte count
                // rounded up: 10 samples of 1 bit copy 2 bytes.
                std::memcpy(dst, src, (size_t(count) * t.depth + 7) / 8);
            } else {
                for (uint32_t k = 0; k < count; ++k, x += colInc)
                    PngSetField(dst, x, t.depth, uint8_t(PackedSample(src, k, t.depth)));
            }
            break;
        case COLOR_RGB:
            // The kernel only reverses the byte order and writes neighbouring pixels, so it can
            // stand in for the loop only when gamma changes nothing and columns are not skipped.
            if (t.depth == 8 && t.identityGamma && colInc == 1) {
                PngSwapRgbRow(src, dst + 3 * x, count);
            } else if (t.depth == 8) {
                for (uint32_t k = 0; k < count; ++k, x += colInc, src += 3) {
                    uint8_t* p = dst + 3 * x;
                    p[0] = g[src[2]];
                    p[1] = g[src[1]];
                    p[2] = g[src[0]];
                }
            } else {
                for (uint32_t k = 0; k < count; ++k, x += colInc, src += 6) {
                    uint8_t* p = dst + 3 * x;
                    uint8_t* e = extra + 3 * x;
                    // Bytes 0, 2 and 4 are the high bytes of red, green and blue, and the odd ones
                    // their low bytes; both planes keep blue first.
                    p[0] = g[src[4]], p[1] = g[src[2]], p[2] = g[src[0]];
                    e[0] = g[src[5]], e[1] = g[src[3]], e[2] = g[src[1]];
                }
            }
            break;
        case COLOR_GRAYSCALEALPHA:
            if (t.depth == 8) {
                for (uint32_t k = 0; k < count; ++k, x += colInc, src += 2) {
                    dst[x] = src[0];
                    alpha[x] = src[1];
                }
            } else {
                for (uint32_t k = 0; k < count; ++k, x += colInc, src += 4) {
                    dst[x] = src[0];
                    extra[x] = src[1];
                    // Alpha is kept in 8 bits: the high byte is stored and src[3] is passed over.
                    alpha[x] = src[2];
                }
            }
            break;
        case COLOR_RGBALPHA:
            if (t.depth == 8 && t.identityGamma && colInc == 1) {
                PngSplitRgbaRow(src, dst + 3 * x, alpha + x, count);
            } else if (t.depth == 8) {
                for (uint32_t k = 0; k < count; ++k, x += colInc, src += 4) {
                    uint8_t* p = dst + 3 * x;
                    p[0] = g[src[2]];
                    p[1] = g[src[1]];
                    p[2] = g[src[0]];
                    alpha[x] = src[3];
                }
            } else {
                for (uint32_t k = 0; k < count; ++k, x += colInc, src += 8) {
                    uint8_t* p = dst + 3 * x;
                    uint8_t* e = extra + 3 * x;
                    p[0] = g[src[4]], p[1] = g[src[2]], p[2] = g[src[0]];
                    e[0] = g[src[5]], e[1] = g[src[3]], e[2] = g[src[1]];
                    // As with grey and alpha, only the high alpha byte is kept; src[7] is skipped
                    // by the step of 8.
                    alpha[x] = src[6];
                }
            }
            break;
        default: break;
    }
}

// Out must have room for RowBytes bytes, the size PngRowGeometry gives for Count pixels. Colours
// pass through the inverse table and alpha does not. The second plane is not read, so 16-bit
// samples are written as the stored high byte followed by 0: a stored 0xAB becomes AB 00.
void PngEncodeRow(const TVsPngRowTarget& t, uint8_t* out, uint32_t rowBytes, uint32_t row, uint32_t colStart,
                  uint32_t colInc, uint32_t count) {
    TChunkIHDR& h = *t.header;
    const uint8_t* src = h.Scanline(static_cast<int32_t>(row));
    const uint8_t* alpha = h.AlphaScanline(static_cast<int32_t>(row));
    const uint8_t* inv = t.inverse;
    uint32_t x = colStart;
    switch (t.colorType) {
        case COLOR_GRAYSCALE:
        case COLOR_PALETTE:
            if (t.depth == 16) {
                for (uint32_t k = 0; k < count; ++k, x += colInc) {
                    out[2 * k] = src[x];
                    out[2 * k + 1] = 0;
                }
            } else if (colInc == 1 && colStart == 0) {
                std::memcpy(out, src, rowBytes);
                // Padding bits of the last byte are zero in the file.
                const uint32_t bits = count * t.depth;
                // With 10 samples of 1 bit, 10 % 8 = 2 bits of the last byte are in use and the
                // mask is 0xC0. A row that ends on a byte boundary must skip this, as its last
                // byte is all samples.
                if (bits % 8) out[rowBytes - 1] &= uint8_t(0xFF << (8 - bits % 8));
            } else {
                // The fields are set one by one and may not fill the last byte, so clearing the
                // row first makes its padding bits zero.
                std::memset(out, 0, rowBytes);
                for (uint32_t k = 0; k < count; ++k, x += colInc) PngSetField(out, k, t.depth, PngField(src, x, t.depth));
            }
            break;
        case COLOR_RGB:
            for (uint32_t k = 0; k < count; ++k, x += colInc) {
                const uint8_t* p = src + 3 * x;
                if (t.depth == 8) {
                    // Stored pixels are blue, green, red and the file wants red first, hence the
                    // indices 2, 1, 0.
                    out[0] = inv[p[2]], out[1] = inv[p[1]], out[2] = inv[p[0]];
                    out += 3;
                } else {
                    out[0] = inv[p[2]], out[1] = 0, out[2] = inv[p[1]], out[3] = 0, out[4] = inv[p[0]], out[5] = 0;
                    out += 6;
                }
            }
            break;
        case COLOR_GRAYSCALEALPHA:
            for (uint32_t k = 0; k < count; ++k, x += colInc) {
                if (t.depth == 8) {
                    out[0] = src[x], out[1] = alpha[x];
                    out += 2;
                } else {
                    out[0] = src[x], out[1] = 0, out[2] = alpha[x], out[3] = 0;
                    out += 4;
                }
            }
            break;
        case COLOR_RGBALPHA:
            for (uint32_t k = 0; k < count; ++k, x += colInc) {
                const uint8_t* p = src + 3 * x;
                if (t.depth == 8) {
                    out[0] = inv[p[2]], out[1] = inv[p[1]], out[2] = inv[p[0]], out[3] = alpha[x];
                    out += 4;
                } else {
                    out[0] = inv[p[2]], out[1] = 0, out[2] = inv[p[1]], out[3] = 0, out[4] = inv[p[0]], out[5] = 0;
                    out[6] = alpha[x], out[7] = 0;
                    out += 8;
                }
            }
            break;
        default: break;
    }
}
