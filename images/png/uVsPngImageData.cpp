// Pixel memory of the header chunk, gamma tables, and the coding of the image data.
#include <emmintrin.h>
#include <tmmintrin.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "images/png/uVsPngChunks.h"
#include "images/png/uVsPngImageData.h"
#include "images/png/uVsPngPixelAccess.h"
#include "images/png/uVsPngRowKernels.h"
#include "images/uVsImageLimits.h"
#include "platform/rtl/Palette.h"

namespace {

[[noreturn]] void DecompressError(int result) {
    RaiseError<EVsPngDecompressError>(std::wstring(EPngDecompressErrorText) + PngZlibDescription(result));
}

struct Pass {
    uint32_t rowStart, colStart, rowInc, colInc;

    bool Empty(uint32_t width, uint32_t height) const { return colStart >= width || rowStart >= height; }
    uint32_t Width(uint32_t width) const { return (width + colInc - colStart - 1) / colInc; }
    uint32_t Rows(uint32_t height) const { return (height - rowStart + rowInc - 1) / rowInc; }
};
constexpr Pass Adam7Passes[7] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                                 {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};

// Entry i of an n-entry grey ramp is GammaTable[MulDiv(i, 255, n - 1)] (MulDiv's rounding, in line:
// a grey picture builds its ramp on every load).
rtl::UniquePalette GreyRamp(const uint8_t* gamma, UINT entries) {
    entries = std::clamp<UINT>(entries, 2, 256);
    const UINT last = entries - 1;
    PALETTEENTRY ramp[256];
    for (UINT i = 0; i < entries; ++i) {
        const uint8_t v = gamma[(i * 255 + last / 2) / last];
        ramp[i] = {v, v, v, 0};
    }
    return rtl::MakePalette(std::span(ramp, entries));
}

}  // namespace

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

uint64_t PngFilteredSize(uint8_t ColorType, uint8_t BitDepth, uint32_t Width, uint32_t Height, bool Adam7) {
    auto rows = [&](uint32_t width, uint64_t count) {
        uint32_t rowBytes = 0, bpp = 0;
        PngRowGeometry(ColorType, BitDepth, width, rowBytes, bpp);
        return rowBytes == 0 ? 0 : count * (uint64_t(rowBytes) + 1);
    };
    if (!Adam7) return rows(Width, Height);
    uint64_t total = 0;
    for (const Pass& p : Adam7Passes) {
        if (!p.Empty(Width, Height)) total += rows(p.Width(Width), p.Rows(Height));
    }
    return total;
}

uint16_t PngLayoutBitCount(uint8_t ColorType, uint8_t BitDepth, bool& HasPalette) {
    HasPalette = false;
    switch (ColorType) {
        case COLOR_GRAYSCALE:
            HasPalette = BitDepth == 1 || BitDepth == 2 || BitDepth == 4 || BitDepth == 8 || BitDepth == 16;
            if (!HasPalette) return 0;
            return BitDepth == 2 ? 4 : BitDepth == 16 ? 8 : BitDepth;
        case COLOR_PALETTE:
            HasPalette = BitDepth == 1 || BitDepth == 2 || BitDepth == 4 || BitDepth == 8;
            if (!HasPalette) return 0;
            return BitDepth == 2 ? 4 : BitDepth;
        case COLOR_GRAYSCALEALPHA:
            HasPalette = BitDepth == 8 || BitDepth == 16;
            return HasPalette ? 8 : 0;
        case COLOR_RGB:
        case COLOR_RGBALPHA: return BitDepth == 8 || BitDepth == 16 ? 24 : 0;
        default: return 0;
    }
}

namespace {

// The tables of one gamma value: entry i of the first is v = 255 x (i / 255) ^ (1 / (G / 100000 x
// 2.2)) rounded to the nearest (halves to even), and the second maps each v back to the last i
// that gives it (the identity where no i does).
struct GammaTables {
    uint32_t gamma = 0;
    uint8_t forward[256];
    uint8_t inverse[256];

    explicit GammaTables(uint32_t G) : gamma(G) {
        std::memcpy(inverse, PngIdentityTable.data(), sizeof inverse);
        const double exponent = 1.0 / (G / 100000.0 * 2.2);
        for (int i = 0; i < 256; ++i) {
            // nearbyint rounds halves to even in the default rounding mode.
            const double v = std::nearbyint(255.0 * std::pow(i / 255.0, exponent));
            const int iv = static_cast<int>(std::clamp(v, 0.0, 255.0));
            forward[i] = static_cast<uint8_t>(iv);
            inverse[iv] = static_cast<uint8_t>(i);
        }
    }
};

// The entries of the halftone palette of a memory context compatible with the screen; none when
// it cannot be made.
std::vector<PALETTEENTRY> HalftoneEntries() {
    rtl::UniqueDc dc(CreateCompatibleDC(nullptr));
    if (!dc) return {};
    return rtl::PaletteEntries(rtl::UniquePalette(CreateHalftonePalette(dc.Get())).Get());
}

rtl::UniquePalette FirstEntries(std::span<const PALETTEENTRY> entries, UINT count) {
    return rtl::MakePalette(entries.first(std::min<size_t>(count, entries.size())));
}

// What every picture would otherwise build for itself: the tables of the gamma values met so far
// (building them takes 256 powers, far more than the rest of loading a small file; files carry
// few distinct values, so a small store replaced in turn keeps them all) and the entries of the
// halftone palette (which asks for a device context).
class SharedTables {
public:
    // A palette of the halftone palette's first entries, which are made on first use.
    rtl::UniquePalette Halftone(UINT entries) {
        std::lock_guard<std::mutex> guard(lock_);
        if (halftone_.empty()) halftone_ = HalftoneEntries();
        return FirstEntries(halftone_, entries);
    }

    // The tables of gamma value G, built on first use.
    void CopyInto(uint32_t G, uint8_t* forward, uint8_t* inverse) {
        std::lock_guard<std::mutex> guard(lock_);
        auto found = std::find_if(tables_.begin(), tables_.end(), [G](const GammaTables& t) { return t.gamma == G; });
        if (found == tables_.end()) {
            if (tables_.size() < kCapacity) {
                found = tables_.insert(tables_.end(), GammaTables(G));
            } else {
                found = tables_.begin() + std::ptrdiff_t(next_);
                *found = GammaTables(G);
                next_ = (next_ + 1) % kCapacity;
            }
        }
        std::memcpy(forward, found->forward, 256);
        std::memcpy(inverse, found->inverse, 256);
    }

private:
    static constexpr size_t kCapacity = 32;
    std::mutex lock_;
    std::vector<GammaTables> tables_;
    size_t next_ = 0;
    std::vector<PALETTEENTRY> halftone_;
};

std::unique_ptr<SharedTables> sharedTables;

// The default palette of a palette layout before its palette chunk is read: the halftone
// palette's first entries.
rtl::UniquePalette Halftone(UINT entries) {
    return sharedTables ? sharedTables->Halftone(entries) : FirstEntries(HalftoneEntries(), entries);
}

}  // namespace

void InitializePngSharedTables() { sharedTables = std::make_unique<SharedTables>(); }
void FinalizePngSharedTables() noexcept { sharedTables.reset(); }

void TVsPngChunkOwner::BuildGammaTables(uint32_t G) {
    if (sharedTables) return sharedTables->CopyInto(G, GammaTable, InverseGamma);
    const GammaTables tables(G);
    std::memcpy(GammaTable, tables.forward, 256);
    std::memcpy(InverseGamma, tables.inverse, 256);
}

// ---- pixel memory of the header chunk

void TChunkIHDR::FreeImageData() {
    // The canvas puts its own pens and brushes back into the context, so it goes while the context lives.
    if (ImageDC) fOwner->BindCanvas(nullptr);
    selectedBitmap_.reset();
    selectedPalette_.reset();
    ImageDC.Reset();
    ImageHandle.Reset();
    ImagePalette.Reset();
    ImageData = nullptr;
    pixels_.reset();
    std::vector<uint8_t>().swap(ImageAlpha);
    std::vector<uint8_t>().swap(ExtraImageData);
}

void TChunkIHDR::PrepareImageData() {
    std::memset(&BitmapInfo, 0, sizeof(BitmapInfo));
    FreeImageData();
    BytesPerRow = 0;

    const uint16_t bitCount = PngLayoutBitCount(IHDRData.ColorType, IHDRData.BitDepth, HasPalette);
    if (bitCount == 0) return;
    BITMAPINFOHEADER& h = BitmapInfo.bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = static_cast<LONG>(IHDRData.Width);
    h.biHeight = static_cast<LONG>(IHDRData.Height);
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    h.biCompression = BI_RGB;

    const bool alpha = IHDRData.ColorType == COLOR_GRAYSCALEALPHA || IHDRData.ColorType == COLOR_RGBALPHA;
    const bool extra = IHDRData.BitDepth == 16;
    const TVsSize rowBytes = (TVsSize(bitCount) * IHDRData.Width + 31).Value() / 32 * 4;
    const TVsSize imageBytes = rowBytes * IHDRData.Height;
    const TVsSize pixels = TVsSize(IHDRData.Width) * IHDRData.Height;
    const TVsSize allPlanes = imageBytes + (alpha ? pixels : 0) + (extra ? imageBytes : 0);
    if (!pixels.Fits(VsImageLimits.Pixels) || !allPlanes.Fits(VsImageLimits.PictureBytes)) RaisePngOutOfResources();
    BytesPerRow = static_cast<int32_t>(rowBytes.Value());
    // Zeroed by the allocator: large blocks come zeroed from the system and are not touched here.
    pixels_.reset(static_cast<uint8_t*>(std::calloc(std::max<size_t>(size_t(imageBytes.Value()), 1), 1)));
    if (!pixels_) RaisePngOutOfResources();
    VsAllocate(
        [&] {
            if (alpha) ImageAlpha.assign(size_t(pixels.Value()), 0);
            if (extra) ExtraImageData.assign(size_t(imageBytes.Value()), 0);
        },
        [&] {
            FreeImageData();
            RaisePngOutOfResources();
        });

    if (HasPalette) {
        const UINT entries = 1u << bitCount;
        rtl::UniquePalette palette =
            IHDRData.ColorType == COLOR_PALETTE
                ? Halftone(entries)
                : GreyRamp(fOwner->GammaTable, IHDRData.BitDepth == 16 ? 256u : 1u << IHDRData.BitDepth);
        if (palette) {
            ResizePalette(palette.Get(), entries);
            rtl::PaletteColourTable(palette.Get(), BitmapInfo.bmiColors);
            ImagePalette = std::move(palette);
        }
        h.biClrUsed = entries;
    }
    ImageData = pixels_.get();
}

HDC TChunkIHDR::Context() {
    if (ImageDC || !ImageData) return ImageDC.Get();
    rtl::UniqueDc dc(CreateCompatibleDC(nullptr));
    if (!dc) RaisePngOutOfResources();
    void* bits = nullptr;
    rtl::UniqueBitmap section(
        CreateDIBSection(dc.Get(), reinterpret_cast<BITMAPINFO*>(&BitmapInfo), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section || !bits) RaisePngOutOfResources();
    std::memcpy(bits, ImageData, size_t(BytesPerRow) * IHDRData.Height);
    selectedBitmap_.emplace(dc.Get(), section.Get());
    if (ImagePalette) {
        selectedPalette_.emplace(dc.Get(), ImagePalette.Get());
        RealizePalette(dc.Get());
    }
    ImageDC = std::move(dc);
    ImageHandle = std::move(section);
    ImageData = bits;
    pixels_.reset();
    fOwner->BindCanvas(ImageDC.Get());
    return ImageDC.Get();
}

void TChunkIHDR::SetPalette(rtl::UniquePalette Value) {
    if (!Value || !HasPalette || !ImageData) return;
    const UINT n = rtl::PaletteColourTable(Value.Get(), BitmapInfo.bmiColors);
    BitmapInfo.bmiHeader.biClrUsed = n;
    if (ImageDC) {
        if (ImageHandle && n > 0) SetDIBColorTable(ImageDC.Get(), 0, n, BitmapInfo.bmiColors);
        if (selectedPalette_)
            selectedPalette_->Reselect(Value.Get());
        else
            selectedPalette_.emplace(ImageDC.Get(), Value.Get());
        RealizePalette(ImageDC.Get());
    }
    ImagePalette = std::move(Value);
}

uint8_t* TChunkIHDR::Scanline(int32_t Row) const {
    if (!ImageData) return nullptr;
    return static_cast<uint8_t*>(ImageData) + size_t(int64_t(IHDRData.Height) - 1 - Row) * size_t(BytesPerRow);
}

uint8_t* TChunkIHDR::ExtraScanline(int32_t Row) const {
    if (ExtraImageData.empty()) return nullptr;
    return const_cast<uint8_t*>(ExtraImageData.data()) +
           size_t(int64_t(IHDRData.Height) - 1 - Row) * size_t(BytesPerRow);
}

uint8_t* TChunkIHDR::AlphaScanline(int32_t Row) const {
    if (ImageAlpha.empty()) return nullptr;
    return const_cast<uint8_t*>(ImageAlpha.data()) + size_t(Row) * IHDRData.Width;
}

namespace {

// ---- conversions between file rows and the layout

inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

struct Target {
    TChunkIHDR* header;
    const uint8_t* gamma;    // GammaTable (decode)
    const uint8_t* inverse;  // InverseGamma (encode)
    uint8_t colorType, depth;
    bool identityGamma = false;  // GammaTable maps every value to itself: no look-ups needed
};

// 8-bit RGBA rows without gamma, RGBA in, BGR and alpha out; with SSE2 four pixels per step.
void SplitRgbaRowPlain(const uint8_t* src, uint8_t* bgr, uint8_t* alpha, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k, src += 4, bgr += 3) {
        bgr[0] = src[2], bgr[1] = src[1], bgr[2] = src[0];
        alpha[k] = src[3];
    }
}

__attribute__((target("sse2"))) void SplitRgbaRowSse2(const uint8_t* src, uint8_t* bgr, uint8_t* alpha, uint32_t count) {
    const __m128i green = _mm_set1_epi32(0x0000FF00), low = _mm_set1_epi32(0x000000FF);
    const __m128i firstOfPair = _mm_set_epi32(0, -1, 0, -1), firstHalf = _mm_set_epi32(0, 0, -1, -1);
    uint32_t k = 0;
    for (; k + 4 <= count; k += 4, src += 16, bgr += 12, alpha += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        // Each lane R G B A becomes B G R 0.
        const __m128i q = _mm_or_si128(_mm_or_si128(_mm_and_si128(p, green), _mm_and_si128(_mm_srli_epi32(p, 16), low)),
                                       _mm_slli_epi32(_mm_and_si128(p, low), 16));
        // Close the gaps: 3 + 3 bytes in each half, then the upper half moved down against the lower.
        const __m128i pairs = _mm_or_si128(_mm_and_si128(q, firstOfPair), _mm_srli_epi64(_mm_andnot_si128(firstOfPair, q), 8));
        const __m128i packed = _mm_or_si128(_mm_and_si128(pairs, firstHalf), _mm_srli_si128(_mm_andnot_si128(firstHalf, pairs), 2));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bgr), packed);
        Store32(bgr + 8, uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(packed, 8))));
        const __m128i a = _mm_srli_epi32(p, 24);
        Store32(alpha, uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(a, a), a))));
    }
    SplitRgbaRowPlain(src, bgr, alpha, count - k);
}

void SplitRgbaRow(const uint8_t* src, uint8_t* bgr, uint8_t* alpha, uint32_t count) {
    if (HasSse2()) return SplitRgbaRowSse2(src, bgr, alpha, count);
    SplitRgbaRowPlain(src, bgr, alpha, count);
}

// 8-bit RGB rows without gamma, RGB in, BGR out; with SSSE3 five pixels per shuffle. Each step
// writes a sixteenth byte that the next step writes again.
void SwapRgbRowPlain(const uint8_t* src, uint8_t* bgr, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k, src += 3, bgr += 3) bgr[0] = src[2], bgr[1] = src[1], bgr[2] = src[0];
}

__attribute__((target("ssse3"))) void SwapRgbRowSsse3(const uint8_t* src, uint8_t* bgr, uint32_t count) {
    const __m128i swap = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    uint32_t k = 0;
    for (; 3 * k + 16 <= 3 * count; k += 5, src += 15, bgr += 15)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), swap));
    SwapRgbRowPlain(src, bgr, count - k);
}

void SwapRgbRow(const uint8_t* src, uint8_t* bgr, uint32_t count) {
    if (HasSsse3()) return SwapRgbRowSsse3(src, bgr, count);
    SwapRgbRowPlain(src, bgr, count);
}

// The sample of depth d at index k of a packed row.
inline uint32_t PackedSample(const uint8_t* src, uint32_t k, uint32_t d) {
    if (d == 8) return src[k];
    const uint32_t bit = k * d;
    return (src[bit >> 3] >> (8 - d - (bit & 7))) & ((1u << d) - 1);
}

// Decodes the count pixels of one filtered-off file row into image row `row` at columns
// colStart + k * colInc.
void DecodeRow(const Target& t, const uint8_t* src, uint32_t row, uint32_t colStart, uint32_t colInc,
               uint32_t count) {
    TChunkIHDR& h = *t.header;
    uint8_t* dst = h.Scanline(static_cast<int32_t>(row));
    uint8_t* extra = h.ExtraScanline(static_cast<int32_t>(row));
    uint8_t* alpha = h.AlphaScanline(static_cast<int32_t>(row));
    const uint8_t* g = t.gamma;
    uint32_t x = colStart;
    switch (t.colorType) {
        case COLOR_GRAYSCALE:
        case COLOR_PALETTE:
            if (t.depth == 16) {
                for (uint32_t k = 0; k < count; ++k, x += colInc) {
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
                std::memcpy(dst, src, (size_t(count) * t.depth + 7) / 8);
            } else {
                for (uint32_t k = 0; k < count; ++k, x += colInc)
                    PngSetField(dst, x, t.depth, uint8_t(PackedSample(src, k, t.depth)));
            }
            break;
        case COLOR_RGB:
            if (t.depth == 8 && t.identityGamma && colInc == 1) {
                SwapRgbRow(src, dst + 3 * x, count);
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
                    alpha[x] = src[2];
                }
            }
            break;
        case COLOR_RGBALPHA:
            if (t.depth == 8 && t.identityGamma && colInc == 1) {
                SplitRgbaRow(src, dst + 3 * x, alpha + x, count);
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
                    alpha[x] = src[6];
                }
            }
            break;
        default: break;
    }
}

// Keeps a colour key exact. Drawing, the conversions and Pixels all tell a keyed pixel by its
// stored colour being the key's, but the gamma correction (and, for 16-bit samples, the dropped
// low byte) can store an opaque sample as the key's colour. While a row is decoded, such a pixel is
// moved to the nearest stored value that shows another colour, towards its own sample; only
// samples equal to the key in the file keep the key's colour.
class ColourKeyGuard {
public:
    ColourKeyGuard(const TChunkIHDR& header, const TChunktRNS* key, const uint8_t* gamma)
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

    bool Active() const noexcept { return active_; }

    // src holds the row's count samples in file order; they went to columns colStart + k x colInc.
    void Row(const uint8_t* src, uint8_t* dst, const uint8_t* extra, uint32_t colStart, uint32_t colInc,
             uint32_t count) const {
        uint32_t x = colStart;
        for (uint32_t k = 0; k < count; ++k, x += colInc) {
            if (colorType_ == COLOR_RGB)
                Rgb(src, dst + 3 * size_t(x), k);
            else
                Grey(dst, extra, x);
        }
    }

private:
    uint16_t Sample(const uint8_t* src, uint32_t k, int c) const {
        return depth_ == 16 ? uint16_t(src[6 * k + 2 * c] << 8 | src[6 * k + 2 * c + 1]) : src[3 * k + c];
    }

    void Rgb(const uint8_t* src, uint8_t* p, uint32_t k) const {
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

    void Grey(uint8_t* row, const uint8_t* extra, uint32_t x) const {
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

    uint8_t colorType_, depth_;
    uint16_t bitCount_;
    bool active_ = false;
    std::optional<TVsPngColourKey> key_;  // set for a grey or RGB key
    uint16_t sample_[3]{};  // the RGB key's samples, red, green, blue
    uint8_t shown_[3]{};    // the key's stored colour: blue, green, red, or the grey's table value
    uint8_t table_[256]{};  // the red of each grey table entry
};

// The inverse: builds the file row of count pixels from image row `row`.
void EncodeRow(const Target& t, uint8_t* out, uint32_t rowBytes, uint32_t row, uint32_t colStart, uint32_t colInc,
               uint32_t count) {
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
                if (bits % 8) out[rowBytes - 1] &= uint8_t(0xFF << (8 - bits % 8));
            } else {
                std::memset(out, 0, rowBytes);
                for (uint32_t k = 0; k < count; ++k, x += colInc) PngSetField(out, k, t.depth, PngField(src, x, t.depth));
            }
            break;
        case COLOR_RGB:
            for (uint32_t k = 0; k < count; ++k, x += colInc) {
                const uint8_t* p = src + 3 * x;
                if (t.depth == 8) {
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

// ---- decoding

// The image data of consecutive image-data chunks as one zlib stream, read in blocks of at most
// 65535 bytes of a chunk, each added to the chunk's running CRC. A memory stream's blocks are read
// where they lie instead of being copied.
class ImageDataReader {
public:
    ImageDataReader(rtl::TStream& stream, uint32_t size)
        : stream_(stream), memory_(dynamic_cast<rtl::TCustomMemoryStream*>(&stream)) {
        if (inflateInit(&zs_) != Z_OK) DecompressError(Z_MEM_ERROR);
        pos_ = stream.Position();
        endPos_ = pos_ + size;
        crc_ = PngUpdateCrc(0, "IDAT", 4);
    }
    ~ImageDataReader() { inflateEnd(&zs_); }
    ImageDataReader(const ImageDataReader&) = delete;
    ImageDataReader& operator=(const ImageDataReader&) = delete;

    // Fills up to n bytes and gives how many; fewer only when the input or the zlib stream ended.
    uint32_t Read(uint8_t* out, uint32_t n) {
        if (ended_) return 0;
        zs_.next_out = out;
        zs_.avail_out = n;
        while (zs_.avail_out > 0) {
            if (zs_.avail_in == 0) {
                // A zero-length image-data chunk is legal: move on to the next one.
                while (pos_ == endPos_) NextChunk();
                const uint8_t* block = NextBlock();
                if (!block) {
                    ended_ = true;
                    break;
                }
                zs_.next_in = const_cast<Bytef*>(block);
            }
            const int r = inflate(&zs_, Z_NO_FLUSH);
            if (r == Z_STREAM_END) {
                ended_ = true;
                break;
            }
            // A positive result (a preset dictionary) can never make progress.
            if (r != Z_OK) DecompressError(r);
        }
        return n - zs_.avail_out;
    }

    // Takes the rest of the current chunk into its CRC (bytes after the image are not an error)
    // and checks the CRC.
    void Finish() {
        while (pos_ < endPos_ && NextBlock()) {
        }
        CheckCrc();
    }

private:
    // The next block of the current chunk, taken into its CRC; nullptr when the stream has no more.
    const uint8_t* NextBlock() {
        const int32_t want = static_cast<int32_t>(std::min<int64_t>(endPos_ - pos_, 65535));
        const uint8_t* block = nullptr;
        int32_t got = 0;
        if (memory_) {
            got = static_cast<int32_t>(std::clamp<int64_t>(memory_->Size() - pos_, 0, want));
            block = static_cast<const uint8_t*>(memory_->Memory()) + pos_;
            memory_->Seek(got, rtl::TSeekOrigin::soCurrent);
        } else {
            if (input_.size() < size_t(want)) input_.reset(want);
            block = input_.data();
            got = stream_.Read(input_.data(), want);
        }
        if (got <= 0) return nullptr;
        pos_ += got;
        crc_ = PngUpdateCrc(crc_, block, static_cast<size_t>(got));
        zs_.avail_in = static_cast<uInt>(got);
        return block;
    }
    void CheckCrc() {
        uint8_t b[4];
        if (stream_.Read(b, 4) != 4 || ReadBE32(b) != crc_) RaiseError<EVsPngCRCError>(EPngCRCErrorText);
        pos_ += 4;
    }
    void NextChunk() {
        CheckCrc();
        uint8_t b[8];
        if (stream_.Read(b, 8) != 8) RaiseError<EVsPngUnexpectedEnd>(EPngUnexpectedEndText);
        pos_ += 8;
        if (std::memcmp(b + 4, "IDAT", 4) != 0) RaiseError<EVsPngImagePartsMissing>(EPngImagePartsMissingText);
        const uint32_t length = ReadBE32(b);
        if (length > 0x7FFFFFFFu || int64_t(length) + 4 > stream_.Remaining())
            RaiseError<EVsPngUnexpectedEnd>(EPngUnexpectedEndText);
        crc_ = PngUpdateCrc(0, b + 4, 4);
        endPos_ = pos_ + length;
    }

    // An input buffer no larger than the blocks need, left unfilled until they are read into it.
    class Buffer {
    public:
        size_t size() const noexcept { return size_; }
        uint8_t* data() noexcept { return data_.get(); }
        void reset(int32_t n) {
            data_.reset(new uint8_t[size_t(n)]);
            size_ = size_t(n);
        }

    private:
        std::unique_ptr<uint8_t[]> data_;
        size_t size_ = 0;
    };

    rtl::TStream& stream_;
    rtl::TCustomMemoryStream* memory_;
    z_stream zs_{};
    Buffer input_;
    int64_t pos_ = 0, endPos_ = 0;
    uint32_t crc_ = 0;
    bool ended_ = false;
};

// Filtered rows are inflated many at a time into one buffer of about 64 KiB, which keeps zlib on
// its fast path and its window copies few, and each is unfiltered in place against the row before
// it. Slot 0 holds the prior row of a batch's first row.
class RowBatches {
public:
    static constexpr uint32_t kBatchBytes = 1u << 16;

    // Room for up to maxRows rows of up to maxRowBytes (after the filter byte): a small image
    // takes no more than it needs.
    RowBatches(uint32_t maxRowBytes, uint32_t maxRows) {
        const size_t stride = size_t(maxRowBytes) + 1;
        size_ = stride * (std::clamp<size_t>(kBatchBytes / stride, 1, std::max<uint32_t>(maxRows, 1)) + 1);
        buffer_.reset(new uint8_t[size_]);
    }

    // Reads, unfilters and converts count rows of n bytes (convert(row, k) for the k-th, its
    // filter byte left out), the first against a prior row of zeros; false when the data ended first.
    template <class Convert>
    bool Decode(ImageDataReader& reader, uint32_t n, uint32_t bpp, uint32_t count, Convert convert) {
        const size_t stride = size_t(n) + 1;
        const uint32_t perBatch = static_cast<uint32_t>(size_ / stride - 1);
        std::memset(buffer_.get(), 0, stride);
        uint8_t* first = buffer_.get() + stride;
        for (uint32_t k = 0; k < count;) {
            const uint32_t want = std::min(perBatch, count - k);
            const uint32_t complete = static_cast<uint32_t>(reader.Read(first, uint32_t(want * stride)) / stride);
            for (uint32_t j = 0; j < complete; ++j, ++k) {
                uint8_t* row = first + j * stride;
                PngUnfilterRow(row[0], row + 1, row + 1 - stride, n, bpp);
                convert(row + 1, k);
            }
            if (complete < want) return false;
            std::memcpy(buffer_.get(), first + (want - 1) * stride, stride);
        }
        return true;
    }

private:
    std::unique_ptr<uint8_t[]> buffer_;  // filled by inflate before it is read, but for slot 0
    size_t size_ = 0;
};

void DecodeImage(TChunkIHDR& header, TVsPngChunkOwner& owner, rtl::TStream& stream, uint32_t size) {
    const uint8_t colorType = header.ColorType(), depth = header.BitDepth();
    if (header.HasPalette && (colorType == COLOR_GRAYSCALE || colorType == COLOR_GRAYSCALEALPHA))
        header.SetPalette(GreyRamp(owner.GammaTable, 1u << header.BitCount()));
    if (!header.ImageData) RaisePngOutOfResources();

    const uint32_t width = header.Width(), height = header.Height();
    uint32_t rowBytes = 0, bpp = 0;
    PngRowGeometry(colorType, depth, width, rowBytes, bpp);
    Target t{&header, owner.GammaTable, owner.InverseGamma, colorType, depth};
    t.identityGamma = std::memcmp(owner.GammaTable, PngIdentityTable.data(), 256) == 0;
    const ColourKeyGuard key(header, owner.fChunkList.FindChunk<TChunktRNS>(), owner.GammaTable);
    auto decodeRow = [&](const uint8_t* src, uint32_t row, uint32_t colStart, uint32_t colInc, uint32_t count) {
        DecodeRow(t, src, row, colStart, colInc, count);
        if (key.Active())
            key.Row(src, header.Scanline(int32_t(row)), header.ExtraScanline(int32_t(row)), colStart, colInc, count);
    };
    ImageDataReader reader(stream, size);
    RowBatches rows(rowBytes, height);

    if (owner.fInterlaceMethod == imAdam7) {
        for (const Pass& p : Adam7Passes) {
            if (p.Empty(width, height)) continue;
            const uint32_t passWidth = p.Width(width);
            uint32_t passRowBytes = 0, unused = 0;
            PngRowGeometry(colorType, depth, passWidth, passRowBytes, unused);
            if (passRowBytes == 0) continue;
            const bool complete =
                rows.Decode(reader, passRowBytes, bpp, p.Rows(height), [&](const uint8_t* src, uint32_t k) {
                    decodeRow(src, p.rowStart + k * p.rowInc, p.colStart, p.colInc, passWidth);
                });
            if (!complete) break;
        }
    } else {
        rows.Decode(reader, rowBytes, bpp, height,
                    [&](const uint8_t* src, uint32_t r) { decodeRow(src, r, 0, 1, width); });
    }
    reader.Finish();
}

// ---- encoding

// Deflates into image-data chunks of maxIdatSize bytes, the last one shorter. The buffer starts at
// 64 KiB and grows towards a whole chunk only as the output does, so a large chunk size costs
// no memory that a small picture's data does not fill.
class ImageDataWriter {
public:
    ImageDataWriter(rtl::TStream& stream, int level, int32_t maxIdatSize)
        : stream_(stream), chunkSize_(static_cast<size_t>(std::max(maxIdatSize, 1))) {
        if (deflateInit(&zs_, level) != Z_OK) {
            // An out-of-range level must not stop a save: fall back to zlib's default.
            if (deflateInit(&zs_, Z_DEFAULT_COMPRESSION) != Z_OK) RaisePngOutOfResources();
        }
        output_.resize(std::min<size_t>(chunkSize_, 1u << 16));
        zs_.next_out = output_.data();
        zs_.avail_out = static_cast<uInt>(output_.size());
    }
    ~ImageDataWriter() { deflateEnd(&zs_); }
    ImageDataWriter(const ImageDataWriter&) = delete;
    ImageDataWriter& operator=(const ImageDataWriter&) = delete;

    void Feed(const uint8_t* data, uint32_t n) {
        zs_.next_in = const_cast<Bytef*>(data);
        zs_.avail_in = n;
        while (zs_.avail_in > 0) {
            deflate(&zs_, Z_NO_FLUSH);
            if (zs_.avail_out == 0) Room();
        }
    }
    void Finish() {
        zs_.next_in = nullptr;
        zs_.avail_in = 0;
        for (;;) {
            const int r = deflate(&zs_, Z_FINISH);
            if (zs_.avail_out == 0) Room();
            if (r == Z_STREAM_END) break;
            if (r != Z_OK && r != Z_BUF_ERROR) RaisePngOutOfResources();
        }
        if (zs_.avail_out < output_.size()) Flush();
    }

private:
    // The buffer is full: it grows towards a whole chunk, or goes out as one.
    void Room() {
        const size_t used = output_.size();
        if (used == chunkSize_) return Flush();
        const size_t size = std::min(chunkSize_, 2 * used);
        if (!TVsSize(size).Fits(VsImageLimits.PictureBytes)) RaisePngOutOfResources();
        output_.resize(size);
        zs_.next_out = output_.data() + used;
        zs_.avail_out = static_cast<uInt>(size - used);
    }
    void Flush() {
        const uint32_t n = static_cast<uint32_t>(output_.size() - zs_.avail_out);
        uint8_t b[4];
        WriteBE32(b, n);
        stream_.WriteBuffer(b, 4);
        stream_.WriteBuffer("IDAT", 4);
        stream_.WriteBuffer(output_.data(), static_cast<int32_t>(n));
        uint32_t crc = PngUpdateCrc(PngUpdateCrc(0, "IDAT", 4), output_.data(), n);
        WriteBE32(b, crc);
        stream_.WriteBuffer(b, 4);
        zs_.next_out = output_.data();
        zs_.avail_out = static_cast<uInt>(output_.size());
    }

    rtl::TStream& stream_;
    size_t chunkSize_;
    z_stream zs_{};
    std::vector<uint8_t> output_;
};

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
    if (!header.ImageData || rowBytes == 0) return true;

    const TVsPngFilters filters = fOwner->fFilters;
    std::vector<uint8_t> buffers[6];
    buffers[0].assign(rowBytes, 0);
    buffers[5].assign(rowBytes, 0);
    for (uint8_t f = 1; f <= 4; ++f)
        if (filters.Contains(static_cast<TVsPngFilter>(f))) buffers[f].assign(rowBytes, 0);
    Target t{&header, fOwner->GammaTable, fOwner->InverseGamma, colorType, depth};
    ImageDataWriter writer(Stream, fOwner->fCompressionLevel, fOwner->fMaxIdatSize);
    // Keyed pixels are written as the key's own samples: the gamma's inverse, or a 16-bit
    // sample's dropped low byte, would otherwise write them as an opaque colour.
    const TChunktRNS* trns = fOwner->fChunkList.FindChunk<TChunktRNS>();
    std::optional<TVsPngColourKey> key;
    if (trns && (colorType == COLOR_RGB || (colorType == COLOR_GRAYSCALE && depth == 16)))
        key.emplace(header, *trns, fOwner->GammaTable);
    auto writeKeySamples = [&](uint8_t* out, uint32_t row, uint32_t colStart, uint32_t colInc, uint32_t count) {
        const uint8_t* stored = header.Scanline(int32_t(row));
        const uint8_t* extra = header.ExtraScanline(int32_t(row));
        const uint8_t* v = trns->PaletteValues;
        const uint32_t samples = colorType == COLOR_RGB ? 3 : 1;
        for (uint32_t k = 0, x = colStart; k < count; ++k, x += colInc) {
            if (!key->Matches(stored, extra, x)) continue;
            for (uint32_t c = 0; c < samples; ++c) {
                if (depth == 16) {
                    out[(k * samples + c) * 2] = v[2 * c];
                    out[(k * samples + c) * 2 + 1] = v[2 * c + 1];
                } else {
                    out[k * samples + c] = v[2 * c + 1];
                }
            }
        }
    };

    auto encodeRow = [&](uint32_t row, uint32_t colStart, uint32_t colInc, uint32_t count, uint32_t n) {
        EncodeRow(t, buffers[5].data(), n, row, colStart, colInc, count);
        if (key) writeKeySamples(buffers[5].data(), row, colStart, colInc, count);
        const uint8_t* results[5] = {};
        for (uint8_t f = 1; f <= 4; ++f) {
            if (!buffers[f].empty()) {
                PngFilterRow(f, buffers[5].data(), buffers[0].data(), n, bpp, buffers[f].data());
                results[f] = buffers[f].data();
            }
        }
        std::memcpy(buffers[0].data(), buffers[5].data(), n);
        results[0] = buffers[0].data();
        const uint8_t type = PngChooseFilter(filters, results, n);
        writer.Feed(&type, 1);
        writer.Feed(results[type], n);
    };

    if (fOwner->fInterlaceMethod == imAdam7) {
        for (const Pass& p : Adam7Passes) {
            if (p.Empty(width, height)) continue;
            const uint32_t passWidth = p.Width(width);
            uint32_t passRowBytes = 0, unused = 0;
            PngRowGeometry(colorType, depth, passWidth, passRowBytes, unused);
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
