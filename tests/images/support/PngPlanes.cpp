/*
 * Checks the library's stored rows against reference samples, moves pictures to and from bytes
 * through memory streams, and takes comparable snapshots of what a picture holds. ComparePlanes
 * builds a wanted and a stored list of values for each pixel and stops at the first pair that
 * differs. Wanted values pass through the same colour-key functions as the composite code, so a
 * moved pixel is expected at its moved value. Field unpacks packed samples for both the comparison
 * and the snapshot.
 */
#include "tests/images/support/PngPlanes.h"

#include <windows.h>

#include <sstream>

#include "tests/images/support/PngComposite.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace pngtest {
namespace {

// Pixels are packed from the high bits down. For x 5 at 4 bits the bit offset is 20, so the value
// is the low half of byte 2. The width must divide 8, since a field is read from one byte.
uint32_t Field(const uint8_t* row, uint32_t x, uint32_t bits) {
    if (bits == 8) return row[x];
    const uint32_t bit = x * bits;
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

}  // namespace

std::string ComparePlanes(const TVsPngChunkOwner& owner, const Image& ref) {
    const TChunkIHDR& h = owner.Header();
    if (h.Width() != ref.width || h.Height() != ref.height) return "size differs";
    const uint8_t* g = owner.GammaTable;
    const bool wide = ref.depth == 16;
    // A colour key moves the opaque pixels that would show as the key (PngComposite.h).
    const TChunktRNS* trns = owner.Chunks().FindChunk<TChunktRNS>();
    const uint8_t* v = trns ? trns->PaletteValues : nullptr;
    const bool greyKey = trns && ref.colorType == 0, rgbKey = trns && ref.colorType == 2;
    std::vector<uint8_t> shown(size_t(1) << (wide ? 8 : ref.depth == 2 ? 4 : ref.depth));
    // The grey table is built from the owner's own GammaTable, so this comparison doesn't test the
    // table itself.
    for (size_t f = 0; f < shown.size(); ++f) shown[f] = g[f * 255 / (shown.size() - 1)];
    const uint32_t keyField = !v ? 0 : wide ? v[0] : v[1];
    // A key beyond the samples' range matches no pixel, but it still has a shown grey that opaque
    // pixels are moved away from.
    const bool greyPossible = v && (wide || v[0] == 0) && keyField < shown.size();
    const uint8_t greyShown = keyField < shown.size() ? shown[keyField] : 0;
    uint32_t key[3] = {};
    uint8_t keyShown[3] = {};
    // The key's shown bytes are kept blue first like the rows, from the high byte of each value
    // for 16-bit files and the low byte otherwise.
    if (rgbKey)
        for (int c = 0; c < 3; ++c) key[c] = uint32_t(v[2 * c]) << 8 | v[2 * c + 1], keyShown[2 - c] = g[v[2 * c + (wide ? 0 : 1)]];
    for (uint32_t y = 0; y < ref.height; ++y) {
        const uint8_t* row = h.Scanline(int32_t(y));
        const uint8_t* extra = h.ExtraScanline(int32_t(y));
        const uint8_t* alpha = h.AlphaScanline(int32_t(y));
        for (uint32_t x = 0; x < ref.width; ++x) {
            std::vector<uint32_t> want, got;
            auto hi = [&](int c) -> uint32_t { return wide ? ref.Sample(x, y, c) >> 8 : ref.Sample(x, y, c); };
            auto lo = [&](int c) -> uint32_t { return ref.Sample(x, y, c) & 0xFF; };
            switch (ref.colorType) {
                case 0:
                case 3:
                    if (wide) {
                        want = {hi(0), lo(0)};
                        got = {row[x], extra[x]};
                    } else {
                        const uint32_t bits = ref.depth == 2 ? 4 : ref.depth;
                        // Both 2-bit kinds are stored in 4-bit fields, but only grey is scaled:
                        // sample 3 is wanted as 15 in a grey image and as 3 in a palette image.
                        want = {ref.depth == 2 && ref.colorType == 0 ? ref.Sample(x, y, 0) * 5u : ref.Sample(x, y, 0)};
                        got = {Field(row, x, bits)};
                    }
                    // Only the field is moved; a 16-bit pixel's low byte is still expected
                    // unchanged in the extra plane.
                    if (greyKey) ApplyGreyKey(want[0], lo(0), keyField, v[1], wide, greyPossible, greyShown, shown);
                    break;
                case 4:
                    // Grey with alpha is compared without the gamma table, unlike RGB below.
                    want = {hi(0), hi(1)};
                    got = {row[x], alpha[x]};
                    if (wide) want.push_back(lo(0)), got.push_back(extra[x]);
                    break;
                case 2:
                case 6:
                    want = {g[hi(2)], g[hi(1)], g[hi(0)]};
                    got = {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
                    if (rgbKey) {
                        const uint32_t samples[3] = {ref.Sample(x, y, 0), ref.Sample(x, y, 1), ref.Sample(x, y, 2)};
                        uint8_t bgr[3] = {uint8_t(want[0]), uint8_t(want[1]), uint8_t(want[2])};
                        // The result isn't needed here: a keyed pixel keeps its stored bytes, and
                        // an opaque one has been moved in bgr if it had to be.
                        ApplyRgbKey(samples, key, wide, keyShown, bgr);
                        want = {bgr[0], bgr[1], bgr[2]};
                    }
                    if (wide) {
                        // Low bytes go through the same gamma table as the high ones, each as a
                        // byte of its own, and follow the same blue, green, red order.
                        for (int c : {2, 1, 0}) want.push_back(g[lo(c)]);
                        for (int i = 0; i < 3; ++i) got.push_back(extra[3 * x + i]);
                    }
                    if (ref.colorType == 6) want.push_back(hi(3)), got.push_back(alpha[x]);
                    break;
            }
            if (want != got) {
                std::ostringstream s;
                s << "pixel (" << x << ", " << y << "): want";
                for (auto v : want) s << ' ' << v;
                s << ", got";
                for (auto v : got) s << ' ' << v;
                return s.str();
            }
        }
    }
    return "";
}

void LoadFromBytes(TVsPngChunkOwner& owner, const Bytes& file) {
    rtl::TMemoryStream stream;
    stream.WriteBuffer(file.data(), int32_t(file.size()));
    // Writing leaves the position at the end of the data, so the load would find nothing without
    // this.
    stream.SetPosition(0);
    owner.LoadChunksFromStream(stream);
}

Bytes SaveToBytes(TVsPngChunkOwner& owner) {
    rtl::TMemoryStream stream;
    owner.SaveChunksToStream(stream);
    return stream.Bytes();
}

}  // namespace pngtest

namespace pngtest {

StoredPicture Snapshot(const TVsPngChunkOwner& owner) {
    const TChunkIHDR& h = owner.Header();
    StoredPicture s;
    s.width = h.Width();
    s.height = h.Height();
    s.colorType = h.ColorType();
    s.bitCount = h.BitCount();
    const uint32_t bits = s.bitCount;
    for (uint32_t y = 0; y < s.height; ++y) {
        const uint8_t* row = h.Scanline(int32_t(y));
        if (bits >= 8) {
            // From 8 bits up each byte becomes one entry, so a 24-bit row of 10 pixels adds 30.
            // Stopping at the pixel bytes leaves out the row's padding.
            s.fields.insert(s.fields.end(), row, row + s.width * (bits / 8));
        } else {
            for (uint32_t x = 0; x < s.width; ++x) s.fields.push_back(Field(row, x, bits));
        }
    }
    s.alpha = h.ImageAlpha;
    if (h.HasPalette) {
        // The limit of 256 keeps the loop inside the colour table whatever biClrUsed holds.
        for (uint32_t i = 0; i < h.BitmapInfo.bmiHeader.biClrUsed && i < 256; ++i) {
            const RGBQUAD& q = h.BitmapInfo.bmiColors[i];
            s.colors.push_back(uint32_t(q.rgbRed) | (q.rgbGreen << 8) | (q.rgbBlue << 16));
        }
    }
    if (const auto* t = owner.Chunks().FindChunk<TChunktRNS>()) {
        s.transparency.assign(t->PaletteValues, t->PaletteValues + 256);
        // The flag makes 257 entries in all, while a picture without the chunk has none; the two
        // therefore never compare equal, even if the values change nothing.
        s.transparency.push_back(t->BitTransparency());
    }
    return s;
}

std::string ChunkTypes(const TVsPngChunkOwner& owner) {
    std::string types;
    for (uint32_t i = 0; i < owner.Chunks().Count(); ++i) {
        if (i) types += ' ';
        types += owner.Chunks().Item(i)->Name();
    }
    return types;
}

std::vector<std::wstring> CorpusFiles() {
    return testsupport::SortedFileNames(testsupport::TestDataDir() + L"\\pngsuite\\*.png");
}

Bytes CorpusFile(const std::wstring& name) {
    return ReadFileBytes(testsupport::TestDataDir() + L"\\pngsuite\\" + name);
}

}  // namespace pngtest
