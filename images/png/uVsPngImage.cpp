/*
 * Builds, converts and edits a PNG picture held as a list of chunks, with the pixels, alpha plane
 * and palette living in the header chunk. Assignments and conversions go through that list: a
 * platform bitmap is turned into a fresh set of chunks, and a picture is drawn or copied into a
 * bitmap whose format follows its transparency mode. Edits that change the pixel layout first take
 * a copy of the header's memory, let the header prepare new memory, and then copy the old rows
 * back, also when the preparation fails. Code that touches pixel memory directly calls GdiFlush
 * first, because GDI may still hold batched drawing for it.
 */
#include "images/png/uVsPngImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "images/png/uVsPngDrawing.h"
#include "images/png/uVsPngPixelAccess.h"
#include "images/uVsImageLimits.h"
#include "platform/rtl/Palette.h"
#include "platform/vcl/ResourceStream.h"

namespace {

// The pixel memory, planes and palette of a header, kept while its layout is rebuilt.
struct SavedImage {
    // Size and row stride of the old layout; the row arithmetic below must use these, not the
    // header's, which may have changed since.
    uint32_t width = 0, height = 0;
    int32_t bytesPerRow = 0;
    std::vector<uint8_t> pixels, alpha, extra;
    rtl::UniquePalette palette;  // a copy, handed back to the header

    // Must be built before the header's size or depth is changed, since the size of the copy is
    // worked out from the header's current fields.
    explicit SavedImage(const TChunkIHDR& h)
        : width(h.Width()), height(h.Height()), bytesPerRow(h.BytesPerRow), alpha(h.ImageAlpha),
          extra(h.ExtraImageData) {
        GdiFlush();
        if (h.ImageData) {
            const auto* p = static_cast<const uint8_t*>(h.ImageData);
            pixels.assign(p, p + size_t(bytesPerRow) * height);
        }
        // A copy, because preparing a new layout may replace the palette the header holds.
        palette = rtl::CopyPalette(h.ImagePalette.Get());
    }
    // Not copyable, as the palette handle has a single owner; the factory lambdas return it by
    // value without a copy.
    SavedImage(const SavedImage&) = delete;
    SavedImage& operator=(const SavedImage&) = delete;

    // Row 0 is the top row, but the pixel memory is stored bottom row first: with height 3, row 0
    // starts at 2 x bytesPerRow and row 2 at 0. The alpha plane runs top down with width bytes a
    // row, so CopyInto addresses it directly.
    const uint8_t* Row(uint32_t r) const { return pixels.data() + size_t(height - 1 - r) * size_t(bytesPerRow); }
    // The extra plane has the same stride and the same bottom-up order as the pixels.
    const uint8_t* ExtraRow(uint32_t r) const { return extra.data() + size_t(height - 1 - r) * size_t(bytesPerRow); }

    // Rows keep their top position; the new area stays as the header prepared it.
    void CopyInto(TChunkIHDR& h) {
        // Only the overlap of old and new is copied, so neither buffer is overrun whether the
        // picture grew or shrank. The pixel layout must be the same on both sides, because rows
        // are copied as bytes without conversion.
        const uint32_t rows = std::min(height, h.Height());
        const size_t rowBytes = size_t(std::min(bytesPerRow, h.BytesPerRow));
        if (!pixels.empty() && h.ImageData)
            for (uint32_t r = 0; r < rows; ++r) std::memcpy(h.Scanline(int32_t(r)), Row(r), rowBytes);
        if (!extra.empty() && !h.ExtraImageData.empty())
            for (uint32_t r = 0; r < rows; ++r) std::memcpy(h.ExtraScanline(int32_t(r)), ExtraRow(r), rowBytes);
        if (!alpha.empty() && !h.ImageAlpha.empty()) {
            const size_t cols = std::min(width, h.Width());
            for (uint32_t r = 0; r < rows; ++r)
                std::memcpy(h.AlphaScanline(int32_t(r)), alpha.data() + size_t(r) * width, cols);
        }
        // The palette moves out here, so a saved image can be copied back only once with its
        // palette.
        if (h.HasPalette) h.SetPalette(std::move(palette));
    }
};

}  // namespace

TVsPngImage::~TVsPngImage() {
    // While this object still exists, so that the canvas lets go of the header's context.
    ClearChunks();
}

// Builds the chunk list of an empty picture by hand. The header's kind and size are set before
// PrepareImageData, which lays out memory from them, and the palette count is taken only
// afterwards, from the resulting bit count.
std::unique_ptr<TVsPngImage> TVsPngImage::CreateBlank(uint32_t ColorType, uint32_t Bitdepth, int32_t cx, int32_t cy) {
    // Sizes a PNG header cannot hold are refused with the kinds the coder has no routine for.
    if (!IsPngKind(ColorType, Bitdepth) || cx < 1 || cy < 1 || cx > 65535 || cy > 65535)
        RaiseError<EVsPngCreateParamsInvalid>(EPngCreateParamsInvalidText);
    auto image = std::make_unique<TVsPngImage>();
    image->ResetGammaTables();
    // Marks the picture as under construction while its chunks are added. If a step throws, the
    // flag stays set, but the picture is destroyed with the unique_ptr.
    image->BeingCreated = true;
    TVsPngChunkList& chunks = image->fChunkList;
    chunks.Add<TChunkIEND>();
    TChunkIHDR* header = chunks.Add<TChunkIHDR>();
    header->SetColorType(static_cast<uint8_t>(ColorType));
    // A request for 2 bits is stored as 4, so the new header declares depth 4 and a palette
    // picture has 16 entries rather than 4.
    header->SetBitDepth(static_cast<uint8_t>(Bitdepth == 2 ? 4 : Bitdepth));
    header->SetWidth(static_cast<uint32_t>(cx));
    header->SetHeight(static_cast<uint32_t>(cy));
    header->SetCompressionMethod(0);
    header->SetFilterMethod(0);
    header->SetInterlaceMethod(0);
    header->PrepareImageData();
    // As many entries as the colour table holds: 2 to the stored depth would give 16-bit grey 65536.
    if (header->HasPalette) chunks.Add<TChunkPLTE>()->SetCount(1 << header->BitCount());
    chunks.Add<TChunkIDAT>();
    image->BeingCreated = false;
    return image;
}

int TVsPngImage::Width() const {
    const TChunkIHDR* h = FindHeader();
    return h ? static_cast<int>(h->Width()) : 0;
}

int TVsPngImage::Height() const {
    const TChunkIHDR* h = FindHeader();
    return h ? static_cast<int>(h->Height()) : 0;
}

// Grey and RGB can only have one transparent colour, so the mere presence of the transparency
// chunk decides. For palette pictures the chunk itself tells whether its values amount to on/off
// transparency or to real partial alpha. Pictures with an alpha channel count as partial even when
// every pixel is opaque.
TVsPngTransparencyMode TVsPngImage::TransparencyMode() const {
    const TChunkIHDR& h = Header();
    const TChunktRNS* trns = fChunkList.FindChunk<TChunktRNS>();
    switch (h.ColorType()) {
        case COLOR_GRAYSCALE:
        case COLOR_RGB: return trns ? ptmBit : ptmNone;
        case COLOR_PALETTE:
            if (!trns) return ptmNone;
            return trns->BitTransparency() ? ptmBit : ptmPartial;
        case COLOR_GRAYSCALEALPHA:
        case COLOR_RGBALPHA: return ptmPartial;
        default: return ptmNone;
    }
}

// The 0 returned without a chunk is also the value of black, so callers need TransparencyMode to
// tell the two apart.
vcl::TColor TVsPngImage::TransparentColor() const {
    const TChunktRNS* trns = fChunkList.FindChunk<TChunktRNS>();
    return trns ? static_cast<vcl::TColor>(trns->TransparentColor()) : 0;
}

void TVsPngImage::SetTransparentColor(vcl::TColor Value) {
    TChunkIHDR* h = FindHeader();
    if (!h) return;
    switch (h->ColorType()) {
        case COLOR_GRAYSCALE:
        case COLOR_RGB:
        case COLOR_PALETTE: {
            TChunktRNS* trns = fChunkList.FindChunk<TChunktRNS>();
            if (!trns) trns = fChunkList.Add<TChunktRNS>();
            // ColorToRGB resolves system colour constants, so the chunk receives a plain RGB
            // value.
            trns->SetTransparentColor(vcl::ColorToRGB(Value));
            break;
        }
        case COLOR_GRAYSCALEALPHA:
        case COLOR_RGBALPHA: RaiseError<EVsPngTransparencyNotAllowed>(EPngTransparencyNotAllowedText);
        default: break;
    }
}

// Not a pure query: asking for the chunk adds one to the picture, which is then saved with it.
// Callers that only want to know use HasPixelInformation.
TChunkpHYs& TVsPngImage::PixelInformation() {
    if (TChunkpHYs* p = fChunkList.FindChunk<TChunkpHYs>()) return *p;
    TChunkpHYs* p = fChunkList.Add<TChunkpHYs>();
    p->SetUnitType(utMeter);
    return *p;
}

// ---- pixels

vcl::TColor TVsPngImage::GetPixels(int32_t X, int32_t Y) const {
    const TChunkIHDR* h = FindHeader();
    // The negative checks come before the casts to unsigned, which would turn -1 into a huge
    // value.
    if (!h || !h->ImageData || X < 0 || Y < 0 || uint32_t(X) >= h->Width() || uint32_t(Y) >= h->Height()) return 0;
    GdiFlush();
    const uint8_t* row = h->Scanline(Y);
    const uint16_t bits = h->BitCount();
    switch (h->ColorType()) {
        case COLOR_GRAYSCALE: {
            // Spread the field over the byte (x 255, x 17, x 1) and show it through the gamma.
            const uint8_t s = PngField(row, uint32_t(X), bits);
            // With 4 bits, field 5 becomes 5 x 17 = 85. With 8 bits the factor is 257 and the mask
            // brings the value back: 200 x 257 = 51400, whose low byte is 200.
            const uint8_t v = bits == 1 ? GammaTable[s ? 255 : 0] : GammaTable[(s * ((1u << bits) + 1)) & 255u];
            return static_cast<vcl::TColor>(RGB(v, v, v));
        }
        case COLOR_PALETTE: {
            // The colour table already holds the gamma-corrected colours; a second pass would darken them.
            const uint8_t i = PngField(row, uint32_t(X), bits);
            const TChunkPLTE* plte = fChunkList.FindChunk<TChunkPLTE>();
            // Without a palette chunk the bitmap's own colour table gives the colour.
            const RGBQUAD q = plte ? plte->Item(i) : h->BitmapInfo.bmiColors[i];
            return static_cast<vcl::TColor>(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
        }
        case COLOR_GRAYSCALEALPHA: return static_cast<vcl::TColor>(RGB(row[X], row[X], row[X]));
        case COLOR_RGB:
        case COLOR_RGBALPHA: {
            // Pixels are three bytes in the order blue, green, red, hence the reversed indices;
            // alpha is kept in its own plane and does not widen the pixel.
            const uint8_t* p = row + size_t(X) * 3;
            return static_cast<vcl::TColor>(RGB(p[2], p[1], p[0]));
        }
        default: return 0;
    }
}

void TVsPngImage::SetPixels(int32_t X, int32_t Y, vcl::TColor Value) {
    TChunkIHDR* h = FindHeader();
    if (!h || !h->ImageData || X < 0 || Y < 0 || uint32_t(X) >= h->Width() || uint32_t(Y) >= h->Height()) return;
    GdiFlush();
    uint8_t* row = h->Scanline(Y);
    const COLORREF rgb = vcl::ColorToRGB(Value);
    switch (h->ColorType()) {
        case COLOR_GRAYSCALE:
        case COLOR_PALETTE: {
            // Grey pictures of this kind also carry a palette, and both kinds need it to turn a
            // colour into an index.
            if (!h->ImagePalette) return;
            // The closest palette colour is taken, so reading the pixel back may give a different
            // colour from the one written. The palette itself is not extended.
            const UINT index = GetNearestPaletteIndex(h->ImagePalette.Get(), rgb);
            if (index == CLR_INVALID) return;
            PngSetField(row, uint32_t(X), h->BitCount(), static_cast<uint8_t>(index));
            break;
        }
        case COLOR_GRAYSCALEALPHA: row[X] = GetRValue(rgb); break;
        case COLOR_RGB:
        // The alpha plane is left alone: a pixel that was fully transparent stays invisible after
        // its colour is set.
        case COLOR_RGBALPHA: {
            uint8_t* p = row + size_t(X) * 3;
            p[0] = GetBValue(rgb);
            p[1] = GetGValue(rgb);
            p[2] = GetRValue(rgb);
            break;
        }
        default: break;
    }
}

// ---- assignment

void TVsPngImage::Assign(const rtl::TPersistent* Source) {
    // A null source empties the picture. Other PNG pictures are copied chunk by chunk, bitmaps are
    // converted through their handle, and anything else is left to the base class.
    if (!Source) {
        ClearChunks();
    } else if (const auto* png = dynamic_cast<const TVsPngImage*>(Source)) {
        png->AssignToPng(*this);
    } else if (const auto* bitmap = dynamic_cast<const vcl::TBitmap*>(Source)) {
        auto& source = const_cast<vcl::TBitmap&>(*bitmap);
        // The transparent colour is read before the context is freed and the handle taken, since
        // reading it may select the bitmap into a context again.
        const bool transparent = source.Transparent();
        const COLORREF key = transparent ? vcl::ColorToRGB(source.TransparentColor()) : 0;
        // GDI reads a bitmap's bits only while it is selected into no context (reading the
        // transparent colour above may have made one).
        static_cast<vcl::TBitmapCanvas&>(source.Canvas()).FreeContext();
        AssignHandle(source.Handle(), transparent, key);
    } else {
        vcl::TGraphic::Assign(Source);
    }
}

void TVsPngImage::AssignTo(rtl::TPersistent* Dest) const {
    // A bitmap is filled only when there is a header to take pixels from; without one the base
    // class handles the request.
    if (auto* png = dynamic_cast<TVsPngImage*>(Dest)) {
        AssignToPng(*png);
    } else if (auto* bitmap = dynamic_cast<vcl::TBitmap*>(Dest); bitmap && FindHeader()) {
        AssignToBitmap(*bitmap);
    } else {
        vcl::TGraphic::AssignTo(Dest);
    }
}

void TVsPngImage::AssignToPng(TVsPngImage& Dest) const {
    // Clearing the destination would otherwise destroy the chunks about to be copied.
    if (&Dest == this) return;
    Dest.fInterlaceMethod = fInterlaceMethod;
    Dest.SetMaxIdatSize(fMaxIdatSize);
    Dest.fCompressionLevel = fCompressionLevel;
    Dest.fFilters = fFilters;
    Dest.ClearChunks();
    // Both tables: the copy's pixels, palette and transparent colour carry this picture's gamma.
    std::memcpy(Dest.GammaTable, GammaTable, sizeof GammaTable);
    std::memcpy(Dest.InverseGamma, InverseGamma, sizeof InverseGamma);
    try {
        VsAllocate(
            [&] {
                // Each copy is created for Dest as its owner and appended, which keeps the chunk
                // order of the source. Chunks are assigned one after the other, so a chunk can
                // rely on those before it being in place.
                for (uint32_t i = 0; i < fChunkList.Count(); ++i) {
                    const TChunk* source = fChunkList.Item(i);
                    TChunk* copy = Dest.fChunkList.AppendChunk(source->CreateSameClass(Dest));
                    copy->Assign(*source);
                }
            },
            RaisePngOutOfResources);
    } catch (...) {
        // A copy that fails part way leaves Dest empty rather than with half a list; its former
        // content is already gone by then.
        Dest.ClearChunks();
        throw;
    }
}

// Partial transparency gives a 32-bit bitmap with alpha; a single transparent colour gives a
// bitmap with its own transparent colour set; an opaque picture is simply drawn. The bitmap's
// format and size are set before its palette and before anything is drawn.
void TVsPngImage::AssignToBitmap(vcl::TBitmap& Dest) const {
    const TChunkIHDR& h = Header();
    const TVsPngTransparencyMode mode = TransparencyMode();
    const int w = Width(), hgt = Height();
    if (mode == ptmPartial) {
        Dest.SetPixelFormat(vcl::pf32bit);
        Dest.SetAlphaFormat(vcl::afDefined);
        Dest.SetSize(w, hgt);
        // The picture is blended onto what the bitmap already holds, so the area is first filled
        // with zero.
        Dest.Canvas().Brush().Color = 0;
        Dest.Canvas().FillRect(RECT{0, 0, w, hgt});
    } else {
        vcl::TPixelFormat format;
        // The format follows the stored depth. Depths 2 and 4 share the 4-bit format, and grey of
        // 8 or 16 bits goes to 24 bits like RGB, so it needs no grey palette. Colour types with an
        // alpha channel do not get here, as their mode is partial.
        switch (h.BitDepth()) {
            case 1: format = vcl::pf1bit; break;
            case 2:
            case 4: format = vcl::pf4bit; break;
            case 8:
            case 16:
                if (h.ColorType() == COLOR_GRAYSCALE || h.ColorType() == COLOR_RGB) {
                    format = vcl::pf24bit;
                    break;
                }
                if (h.ColorType() == COLOR_PALETTE) {
                    format = vcl::pf8bit;
                    break;
                }
                throw rtl::Exception(L"");
            default: throw rtl::Exception(L"");
        }
        Dest.SetPixelFormat(format);
        Dest.SetAlphaFormat(vcl::afIgnored);
        Dest.SetSize(w, hgt);
    }
    // The bitmap gets a copy whose ownership is released to it; the picture goes on using its own
    // palette.
    if (h.HasPalette && h.ImagePalette) Dest.SetPalette(rtl::CopyPalette(h.ImagePalette.Get()).Release());
    if (mode == ptmBit) {
        Dest.SetTransparentColor(TransparentColor());
        Dest.SetTransparent(true);
        // Drawn without masking, so the pixels of the transparent colour really reach the bitmap,
        // where its own transparent colour then hides them. Drawing with the key applied would
        // leave those pixels unwritten.
        PngDrawPlain(Dest.Canvas().Handle(), RECT{0, 0, w, hgt}, h);
    } else {
        Dest.Canvas().Draw(0, 0, const_cast<TVsPngImage&>(*this));
    }
}

// Rebuilds the picture from a bitmap handle, which must not be selected into a device context
// while GetDIBits reads it. The handle is not taken over.
void TVsPngImage::AssignHandle(HBITMAP Handle, bool Transparent, COLORREF TransparentColor) {
    BITMAP bm{};
    // Checked before ClearChunks, so an invalid handle leaves the present picture untouched, while
    // a null handle passes and empties it.
    if (Handle && !GetObjectW(Handle, sizeof bm, &bm)) throw vcl::EInvalidGraphic(L"Invalid bitmap handle");
    ClearChunks();
    if (!Handle || bm.bmWidth <= 0 || bm.bmHeight == 0) return;

    const int bits = bm.bmBitsPixel * bm.bmPlanes;
    // Bitmaps of 1, 2, 4 or 8 bits keep their indices and colours. All others, 16, 24 and 32 bits
    // alike, become RGB with 8 bits per channel, and a fourth byte of a 32-bit bitmap is not taken
    // as alpha.
    const bool palette = bits == 1 || bits == 2 || bits == 4 || bits == 8;
    try {
        // Chunks are appended in the order a PNG file needs: header, palette, transparency, image
        // data, end.
        auto* header =
            static_cast<TChunkIHDR*>(fChunkList.AppendChunk(std::make_unique<TChunkIHDR>(*this)));
        header->SetWidth(static_cast<uint32_t>(bm.bmWidth));
        header->SetHeight(static_cast<uint32_t>(std::abs(bm.bmHeight)));
        header->SetColorType(palette ? COLOR_PALETTE : COLOR_RGB);
        header->SetBitDepth(static_cast<uint8_t>(palette ? bits : 8));
        header->SetCompressionMethod(0);
        header->SetFilterMethod(0);
        header->SetInterlaceMethod(0);
        header->PrepareImageData();
        {
            rtl::UniqueDc dc(CreateCompatibleDC(nullptr));
            if (!dc) RaiseError<EVsPngOutOfResources>(EPngOutOfResourcesText);
            // GDI converts the pixels to the layout described by the header's BitmapInfo and
            // writes them straight into its memory. For palette layouts it also fills bmiColors,
            // which the palette step below reads, so this has to come first.
            GetDIBits(dc.Get(), Handle, 0, header->Height(), header->ImageData,
                      reinterpret_cast<BITMAPINFO*>(&header->BitmapInfo), DIB_RGB_COLORS);
        }
        if (palette) {
            // One entry for each possible index: 4 bits give 16, 8 bits give 256, the size of the
            // array below.
            const int count = 1 << bits;
            fChunkList.AppendChunk(std::make_unique<TChunkPLTE>(*this));
            static_cast<TChunkPLTE*>(fChunkList.Item(fChunkList.Count() - 1))->SetCount(count);
            PALETTEENTRY entries[256];
            for (int i = 0; i < count; ++i) {
                const RGBQUAD& q = header->BitmapInfo.bmiColors[i];
                // Copied by field, because RGBQUAD starts with blue and PALETTEENTRY with red.
                entries[i] = {q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
            }
            header->SetPalette(rtl::MakePalette(std::span(entries, size_t(count))));
        }
        if (Transparent) {
            auto* trns = static_cast<TChunktRNS*>(fChunkList.AppendChunk(std::make_unique<TChunktRNS>(*this)));
            trns->SetTransparentColor(TransparentColor);
        }
        fChunkList.AppendChunk(std::make_unique<TChunkIDAT>(*this));
        fChunkList.AppendChunk(std::make_unique<TChunkIEND>(*this));
    } catch (...) {
        // No half-built chunk list survives a failure; the picture ends up empty and the error
        // goes on to the caller.
        ClearChunks();
        throw;
    }
}

// ---- streams, resources, clipboard

namespace {

// The module's RCDATA resource of that name or number; the picture's own error when it has none.
template <typename Id>
std::unique_ptr<vcl::TResourceStream> PngResource(HINSTANCE Instance, const Id& Resource) {
    // Only a missing resource is translated into the picture's own error; other exceptions pass
    // through unchanged.
    try {
        return std::make_unique<vcl::TResourceStream>(Instance, Resource, RT_RCDATA);
    } catch (const vcl::EResNotFound&) {
        RaiseError<EVsPngResourceLoadError>(EPngResourceLoadErrorText);
    }
}

}  // namespace

void TVsPngImage::LoadFromResourceName(HINSTANCE Instance, const std::wstring& Name) {
    // The temporary stream lives until the end of the full expression, so it is still there while
    // the picture loads from it.
    LoadFromStream(*PngResource(Instance, Name));
}

void TVsPngImage::LoadFromResourceID(HINSTANCE Instance, int32_t ResID) {
    LoadFromStream(*PngResource(Instance, ResID));
}

void TVsPngImage::LoadFromClipboardFormat(uint16_t AFormat, HANDLE AData, HPALETTE APalette) {
    vcl::TBitmap bitmap;
    bitmap.LoadFromClipboardFormat(AFormat, AData, APalette);
    // The bitmap must be out of any context before AssignHandle reads its bits, as in Assign.
    static_cast<vcl::TBitmapCanvas&>(bitmap.Canvas()).FreeContext();
    AssignHandle(bitmap.Handle(), false, 0);
}

void TVsPngImage::SaveToClipboardFormat(uint16_t& AFormat, HANDLE& AData, HPALETTE& APalette) {
    vcl::TBitmap bitmap;
    bitmap.SetSize(Width(), Height());
    // The picture is drawn onto a plain bitmap, so transparency is flattened against the bitmap's
    // background and the other chunks, such as texts, do not reach the clipboard.
    Draw(bitmap.Canvas(), RECT{0, 0, Width(), Height()});
    bitmap.SaveToClipboardFormat(AFormat, AData, APalette);
}

// ---- editing

void TVsPngImage::Resize(int32_t CX, int32_t CY) {
    // Beyond 65535 the picture could be written but never read back.
    if (CX < 1 || CY < 1 || CX > 65535 || CY > 65535) RaiseError<EVsPngResizeInvalid>(EPngResizeInvalidText);
    TChunkIHDR& h = Header();
    // Taken before the new size is set; if this copy cannot be allocated, the picture has not been
    // changed yet.
    SavedImage old = VsAllocate([&] { return SavedImage(h); }, RaisePngOutOfResources);
    h.SetWidth(static_cast<uint32_t>(CX));
    h.SetHeight(static_cast<uint32_t>(CY));
    try {
        h.PrepareImageData();
    } catch (...) {
        // Too large for this process: the picture stays as it was.
        h.SetWidth(old.width);
        // Both dimensions go back before the memory is prepared again, so the saved rows meet the
        // layout they came from.
        h.SetHeight(old.height);
        h.PrepareImageData();
        old.CopyInto(h);
        throw;
    }
    // Filled before the old rows are copied over it: going from 4 to 6 pixels wide, columns 0 to 3
    // get their old alpha back and columns 4 and 5 stay opaque.
    if (!h.ImageAlpha.empty()) std::fill(h.ImageAlpha.begin(), h.ImageAlpha.end(), uint8_t(255));
    old.CopyInto(h);
}

// Needs an allocated alpha plane, and pixels and colour type still as they were when the key was
// set. It only writes zeros, so other pixels keep the alpha they had.
void TVsPngImage::ClearAlphaWhereKeyed(const TChunktRNS& Key) {
    TChunkIHDR& h = Header();
    // The gamma table goes along because the stored pixels are gamma-corrected.
    const TVsPngColorKey key(h, Key, GammaTable);
    const uint32_t w = h.Width(), hgt = h.Height();
    GdiFlush();
    for (uint32_t y = 0; y < hgt; ++y) {
        const uint8_t* row = h.Scanline(int32_t(y));
        const uint8_t* extra = h.ExtraScanline(int32_t(y));
        uint8_t* alpha = h.AlphaScanline(int32_t(y));
        for (uint32_t x = 0; x < w; ++x)
            if (key.Matches(row, extra, x)) alpha[x] = 0;
    }
}

void TVsPngImage::WidenGreyToEightBits() {
    TChunkIHDR& h = Header();
    const uint16_t bits = h.BitCount();
    // Pixels that already take a byte or more need no widening.
    if (bits >= 8) return;
    SavedImage old = VsAllocate([&] { return SavedImage(h); }, RaisePngOutOfResources);
    const uint8_t oldDepth = h.BitDepth();
    h.SetBitDepth(8);
    try {
        h.PrepareImageData();
    } catch (...) {
        // The old depth returns before the memory is prepared again; only then do the saved rows
        // fit byte for byte.
        h.SetBitDepth(oldDepth);
        h.PrepareImageData();
        old.CopyInto(h);
        throw;
    }
    // A palette chunk made for the blank picture follows the larger colour table.
    if (TChunkPLTE* plte = fChunkList.FindChunk<TChunkPLTE>()) plte->SetCount(256);
    // Scales the largest field to 255: a 1-bit 1 becomes 255, a 4-bit 9 becomes 153 and a 4-bit 15
    // becomes 255. The pixels are unpacked one at a time because CopyInto would copy the packed
    // bytes as they are.
    const uint8_t scale = bits == 1 ? 255 : 17;
    for (uint32_t y = 0; y < old.height; ++y) {
        const uint8_t* from = old.Row(y);
        uint8_t* to = h.Scanline(int32_t(y));
        for (uint32_t x = 0; x < old.width; ++x) to[x] = uint8_t(PngField(from, x, bits) * scale);
    }
}

// For grey and RGB the order matters: allocate an opaque plane, clear it where the key colour is,
// drop the chunk, widen narrow grey, and change the colour type last, since the earlier steps
// treat the picture as one without alpha.
void TVsPngImage::CreateAlpha() {
    TChunkIHDR& h = Header();
    switch (h.ColorType()) {
        case COLOR_GRAYSCALE:
        case COLOR_RGB: {
            VsAllocate([&] { h.ImageAlpha.assign(size_t(h.Width()) * h.Height(), 255); }, RaisePngOutOfResources);
            // An alpha image may not keep a transparency chunk; its colour becomes alpha 0.
            if (TChunktRNS* trns = fChunkList.FindChunk<TChunktRNS>()) {
                // Before the widening below, because the key is matched against pixels at their
                // original depth.
                ClearAlphaWhereKeyed(*trns);
                fChunkList.RemoveChunk(trns);
            }
            // The coder has no routine for grey with alpha below 8 bits.
            if (h.ColorType() == COLOR_GRAYSCALE && h.BitCount() < 8) {
                // The plane is set aside while the widening rebuilds the header's memory, then put
                // back; it has one byte per pixel at any depth, so it still fits.
                std::vector<uint8_t> alpha = std::move(h.ImageAlpha);
                WidenGreyToEightBits();
                h.ImageAlpha = std::move(alpha);
            }
            h.SetColorType(h.ColorType() == COLOR_GRAYSCALE ? COLOR_GRAYSCALEALPHA : COLOR_RGBALPHA);
            break;
        }
        case COLOR_PALETTE: {
            TChunktRNS* trns = fChunkList.FindChunk<TChunktRNS>();
            // Number of values the chunk already has, capped at the 256 that PaletteValues holds;
            // a new chunk keeps none.
            uint32_t kept = 0;
            if (!trns)
                trns = fChunkList.Add<TChunktRNS>();
            else
                kept = std::min<uint32_t>(trns->DataSize(), 256);
            // Values already given stay; every other entry becomes opaque.
            std::fill(trns->PaletteValues + kept, trns->PaletteValues + 256, uint8_t(255));
            // With depth 4, a palette of 10 colours and 3 values already given, the chunk grows to
            // 10 bytes: the 3 old values followed by seven times 255.
            uint32_t entries = 1u << std::min<uint8_t>(h.BitDepth(), 8);
            // A transparency chunk may not be longer than the palette.
            if (const TChunkPLTE* plte = fChunkList.FindChunk<TChunkPLTE>(); plte && plte->Count() > 0)
                entries = std::min(entries, uint32_t(plte->Count()));
            trns->ResizeData(entries);
            std::memcpy(trns->Data(), trns->PaletteValues, entries);
            // From here on TransparencyMode reports partial transparency, even while all values
            // are still opaque.
            trns->SetBitTransparency(false);
            break;
        }
        default: break;
    }
}

void TVsPngImage::RemoveTransparency() {
    TChunkIHDR& h = Header();
    switch (h.ColorType()) {
        case COLOR_PALETTE:
            if (TChunktRNS* trns = fChunkList.FindChunk<TChunktRNS>()) fChunkList.RemoveChunk(trns);
            break;
        case COLOR_GRAYSCALEALPHA:
        case COLOR_RGBALPHA:
            // The colour pixels need no conversion, because alpha lies in a separate plane;
            // changing the type and dropping that plane is enough.
            h.SetColorType(h.ColorType() == COLOR_GRAYSCALEALPHA ? COLOR_GRAYSCALE : COLOR_RGB);
            // Swapping with an empty vector gives the memory back, which clear() need not do.
            std::vector<uint8_t>().swap(h.ImageAlpha);
            break;
        default: break;
    }
}

// Existing texts are not searched, so using a keyword again adds another chunk instead of
// replacing the first.
void TVsPngImage::AddtEXt(const std::string& Keyword, const std::string& Text) {
    TChunktEXt* chunk = fChunkList.Add<TChunktEXt>();
    chunk->SetKeyword(Keyword);
    chunk->SetText(Text);
}

void TVsPngImage::AddzTXt(const std::string& Keyword, const std::string& Text) {
    TChunkzTXt* chunk = fChunkList.Add<TChunkzTXt>();
    chunk->SetKeyword(Keyword);
    chunk->SetText(Text);
}
