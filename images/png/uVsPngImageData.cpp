// The image-data chunk: all consecutive image-data chunks decoded into the pixel memory on
// reading, the whole image encoded into image-data chunks on writing.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "images/png/uVsPngChunks.h"
#include "images/png/uVsPngColorKeyGuard.h"
#include "images/png/uVsPngImageData.h"
#include "images/png/uVsPngImageDataStreams.h"
#include "images/png/uVsPngPixelAccess.h"
#include "images/png/uVsPngRowCoding.h"

namespace {

// Moves image samples between compressed rows in a stream and the header chunk's planes. Reading
// inflates rows in batches, undoes their filters in place and hands each to a callback, which
// converts it and then lets an active colour-key guard go over the same row. Writing packs a row,
// puts the key's samples over keyed pixels, tries the enabled filters and feeds the chosen one to
// the deflating writer. Both directions walk the same pass table when interlaced, and both must
// end with Finish.
void DecodeImage(TChunkIHDR& header, TVsPngChunkOwner& owner, rtl::TStream& stream, uint32_t size) {
    const uint8_t colorType = header.ColorType(), depth = header.BitDepth();
    // The ramp is built from the gamma table as it stands now. Later calls do nothing, as the
    // first clears the pending flag.
    header.CompleteGreyRamp();
    if (!header.ImageData) RaisePngOutOfResources();

    const uint32_t width = header.Width(), height = header.Height();
    uint32_t rowBytes = 0, bpp = 0;
    PngRowGeometry(colorType, depth, width, rowBytes, bpp);
    TVsPngRowTarget t{&header, owner.GammaTable, owner.InverseGamma, colorType, depth};
    t.identityGamma = std::memcmp(owner.GammaTable, PngIdentityTable.data(), 256) == 0;
    const TVsPngColorKeyGuard key(header, owner.fChunkList.FindChunk<TChunktRNS>(), owner.GammaTable);
    auto decodeRow = [&](const uint8_t* src, uint32_t row, uint32_t colStart, uint32_t colInc, uint32_t count) {
        PngDecodeRow(t, src, row, colStart, colInc, count);
        if (key.Active())
            key.Row(src, header.Scanline(int32_t(row)), header.ExtraScanline(int32_t(row)), colStart, colInc, count);
    };
    TVsPngImageDataReader reader(stream, size);
    // Sized once for full-width rows, then shared by the narrower pass rows. At 100 RGB pixels of
    // 8 bits and 1000 rows the buffer is 301 x 218 = 65618 bytes; a 13-pixel pass has a stride of
    // 40 and so gets 65618 / 40 - 1 = 1639 rows a batch.
    TVsPngRowBatches rows(rowBytes, height);

    if (owner.fInterlaceMethod == imAdam7) {
        for (const TVsPngPass& p : PngAdam7Passes) {
            if (p.Empty(width, height)) continue;
            const uint32_t passWidth = p.Width(width);
            uint32_t passRowBytes = 0, unused = 0;
            PngRowGeometry(colorType, depth, passWidth, passRowBytes, unused);
            if (passRowBytes == 0) continue;
            const bool complete =
                rows.Decode(reader, passRowBytes, bpp, p.Rows(height), [&](const uint8_t* src, uint32_t k) {
                    // Row k of a pass is not image row k: in the last Adam7 pass, which starts at
                    // row 1 and steps by 2, k = 3 lands on row 7.
                    decodeRow(src, p.rowStart + k * p.rowInc, p.colStart, p.colInc, passWidth);
                });
            // Once the data has ended, later passes have nothing to read. Rows not reached keep
            // what the pixel memory already held.
            if (!complete) break;
        }
    } else {
        rows.Decode(reader, rowBytes, bpp, height,
                    [&](const uint8_t* src, uint32_t r) { decodeRow(src, r, 0, 1, width); });
    }
    // Needed even after the last row: the chunk's CRC can be compared only when all its bytes have
    // been taken in.
    reader.Finish();
}

}  // namespace

bool TChunkIDAT::LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& /*ChunkName*/, uint32_t Size) {
    DecodeImage(Header(), *fOwner, Stream, Size);
    return true;
}

bool TChunkIDAT::SaveToStream(rtl::TStream& Stream) {
    TChunkIHDR& header = Header();
    const uint8_t colorType = header.ColorType();
    // 2-bit images are held, and written, as 4-bit ones.
    const uint8_t depth = header.BitDepth() == 2 ? 4 : header.BitDepth();
    const uint32_t width = header.Width(), height = header.Height();
    uint32_t rowBytes = 0, bpp = 0;
    PngRowGeometry(colorType, depth, width, rowBytes, bpp);
    // With no pixel memory or no row layout nothing is written, and the save still counts as done.
    if (!header.ImageData || rowBytes == 0) return true;

    const TVsPngFilters filters = fOwner->fFilters;
    // Slot 0 is the prior row, slots 1 to 4 the results of the enabled filters, slot 5 the row
    // just packed.
    std::vector<uint8_t> buffers[6];
    buffers[0].assign(rowBytes, 0);
    buffers[5].assign(rowBytes, 0);
    for (uint8_t f = 1; f <= 4; ++f)
        if (filters.Contains(static_cast<TVsPngFilter>(f))) buffers[f].assign(rowBytes, 0);
    TVsPngRowTarget t{&header, fOwner->GammaTable, fOwner->InverseGamma, colorType, depth};
    TVsPngImageDataWriter writer(Stream, fOwner->fCompressionLevel, fOwner->fMaxIdatSize);
    // Keyed pixels are written as the key's own samples: the gamma's inverse, or a 16-bit
    // sample's dropped low byte, would otherwise write them as an opaque colour.
    const TChunktRNS* trns = fOwner->fChunkList.FindChunk<TChunktRNS>();
    std::optional<TVsPngColorKey> key;
    // Grey below 16 bits needs no key here, since its samples are stored without gamma and without
    // a dropped byte.
    if (trns && (colorType == COLOR_RGB || (colorType == COLOR_GRAYSCALE && depth == 16)))
        key.emplace(header, *trns, fOwner->GammaTable);
    auto writeKeySamples = [&](uint8_t* out, uint32_t row, uint32_t colStart, uint32_t colInc, uint32_t count) {
        const uint8_t* stored = header.Scanline(int32_t(row));
        const uint8_t* extra = header.ExtraScanline(int32_t(row));
        const uint8_t* v = trns->PaletteValues;
        const uint32_t samples = colorType == COLOR_RGB ? 3 : 1;
        for (uint32_t k = 0, x = colStart; k < count; ++k, x += colInc) {
            // The match is made on the stored pixel at image column x, while the output is indexed
            // by k, the pixel's place in the packed row; the two differ in interlaced passes.
            if (!key->Matches(stored, extra, x)) continue;
            for (uint32_t c = 0; c < samples; ++c) {
                if (depth == 16) {
                    // For 16-bit RGB, pixel k = 2 and sample c = 1 give offset (2 x 3 + 1) x 2 =
                    // 14, so bytes 14 and 15 take v[2] and v[3].
                    out[(k * samples + c) * 2] = v[2 * c];
                    out[(k * samples + c) * 2 + 1] = v[2 * c + 1];
                } else {
                    out[k * samples + c] = v[2 * c + 1];
                }
            }
        }
    };

    auto encodeRow = [&](uint32_t row, uint32_t colStart, uint32_t colInc, uint32_t count, uint32_t n) {
        PngEncodeRow(t, buffers[5].data(), n, row, colStart, colInc, count);
        if (key) writeKeySamples(buffers[5].data(), row, colStart, colInc, count);
        const uint8_t* results[5] = {};
        for (uint8_t f = 1; f <= 4; ++f) {
            if (!buffers[f].empty()) {
                PngFilterRow(f, buffers[5].data(), buffers[0].data(), n, bpp, buffers[f].data());
                results[f] = buffers[f].data();
            }
        }
        // Must follow the filter loop, which still reads the previous row from slot 0. From here
        // the slot serves as the unfiltered candidate and then as the prior row of the next call.
        std::memcpy(buffers[0].data(), buffers[5].data(), n);
        results[0] = buffers[0].data();
        const uint8_t type = PngChooseFilter(filters, results, n);
        writer.Feed(&type, 1);
        writer.Feed(results[type], n);
    };

    if (fOwner->fInterlaceMethod == imAdam7) {
        for (const TVsPngPass& p : PngAdam7Passes) {
            if (p.Empty(width, height)) continue;
            const uint32_t passWidth = p.Width(width);
            uint32_t passRowBytes = 0, unused = 0;
            PngRowGeometry(colorType, depth, passWidth, passRowBytes, unused);
            // Each pass is filtered against a prior row of zeros, as the reader expects; otherwise
            // its first row would depend on the last row of the pass before.
            std::fill(buffers[0].begin(), buffers[0].end(), 0);
            if (passRowBytes == 0) continue;
            for (uint32_t r = p.rowStart; r < height; r += p.rowInc) encodeRow(r, p.colStart, p.colInc, passWidth, passRowBytes);
        }
    } else {
        for (uint32_t r = 0; r < height; ++r) encodeRow(r, 0, 1, width, rowBytes);
    }
    writer.Finish();
    return true;
}
