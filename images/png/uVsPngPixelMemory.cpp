// The pixel memory of a picture: the planes the header chunk owns, and how a loaded picture lies
// in them.
// - Pixel memory (ImageData): the rows of a device-independent bitmap, BytesPerRow bytes each
//   (padded to 32 bits), bottom-up: image row r lies Height - 1 - r rows from the start. Process
//   memory, until Context makes the section and the pixels move into it. By colour type: grey
//   and palette indices in fields of 1, 4 or 8 bits with a colour table (2-bit images in 4-bit
//   fields, grey samples times 5; 16-bit grey by its high byte); RGB and RGBA in 24 bits, blue,
//   green, red; grey with alpha in 8 bits (its grey byte, 16-bit ones by their high byte).
// - Alpha plane (ImageAlpha): colour types 4 and 6 only, Width bytes a row, top-down (row r at
//   r x Width); 16-bit alpha by its high byte.
// - Extra plane (ExtraImageData): 16-bit images only, in the pixel memory's layout and
//   orientation (bottom-up, BytesPerRow a row), holding each sample's low byte: for RGB and RGBA
//   through the gamma table like the high bytes, for grey and grey with alpha as it was read.
// - Gamma: applied as RGB and RGBA samples are stored, to the palette's colours (the colour table)
//   and to the grey ramp (the colour table of grey layouts); grey samples and alpha are stored as
//   they were read.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

#include "images/png/uVsPngChunks.h"
#include "images/png/uVsPngGammaStore.h"
#include "images/png/uVsPngImageData.h"
#include "images/uVsImageLimits.h"
#include "platform/rtl/Palette.h"

namespace {

// Entry i of an n-entry grey ramp is GammaTable[MulDiv(i, 255, n - 1)] (MulDiv's rounding, in line:
// a grey picture builds its ramp in every load).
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
    if (!VsPictureFits(pixels, allPlanes)) RaisePngOutOfResources();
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

    ImageData = pixels_.get();
    if (HasPalette) {
        const UINT entries = 1u << bitCount;
        h.biClrUsed = entries;
        if (IHDRData.ColorType == COLOR_PALETTE) {
            rtl::UniquePalette palette = PngHalftonePalette(entries);
            if (palette) {
                ResizePalette(palette.Get(), entries);
                rtl::PaletteColourTable(palette.Get(), BitmapInfo.bmiColors);
                ImagePalette = std::move(palette);
            }
        } else {
            // In a load the grey ramp waits until the gamma is known: when the image data begins,
            // or the load ends without it.
            fGreyRampPending = true;
            if (!fOwner->Loading()) CompleteGreyRamp();
        }
    }
}

void TChunkIHDR::CompleteGreyRamp() {
    if (!fGreyRampPending) return;
    fGreyRampPending = false;
    SetPalette(GreyRamp(fOwner->GammaTable, 1u << BitCount()));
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
