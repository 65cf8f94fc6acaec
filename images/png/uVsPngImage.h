#pragma once
// The PNG picture class of the picture system: holds a PNG as its list of chunks, converts to and
// from platform bitmaps, and edits size, transparency, pixels and texts.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "images/png/uVsPngChunks.h"
#include "images/png/uVsPngExceptions.h"
#include "images/uVsImageGeometry.h"
#include "platform/vcl/Graphics.h"

namespace gr32 {
class TBitmap32;
}

class TVsPngImage : public vcl::TGraphic, public TVsPngChunkOwner {
    VCL_GRAPHIC_CLASS(TVsPngImage)

public:
    TVsPngImage() : fCanvas(*this) {}
    ~TVsPngImage() override;

    // A blank picture of a kind the coder handles, 1 to 65535 pixels each way (EVsPngCreateParamsInvalid
    // otherwise): all pixels zero, alpha zero, palette layouts with their default palette.
    static std::unique_ptr<TVsPngImage> CreateBlank(uint32_t ColorType, uint32_t Bitdepth, int32_t cx, int32_t cy);

    vcl::TCanvas& Canvas() noexcept { return fCanvas; }
    using TVsPngChunkOwner::Chunks;
    using TVsPngChunkOwner::Header;

    bool Empty() const override { return fChunkList.Count() == 0; }
    int Width() const override;
    int Height() const override;
    void SetWidth(int Value) override { Resize(Value, Height()); }
    void SetHeight(int Value) override { Resize(Width(), Value); }
    HPALETTE Palette() const override { return Header().ImagePalette.Get(); }
    // Palette layouts take Value's colours and own it; other layouts free it.
    void SetPalette(HPALETTE Value) override { Header().SetPalette(rtl::UniquePalette(Value)); }
    bool Transparent() const override { return TransparencyMode() != ptmNone; }
    bool SupportsPartialTransparency() const override { return TransparencyMode() == ptmPartial; }

    TVsPngTransparencyMode TransparencyMode() const;
    // A platform colour; 0 without a transparency chunk.
    vcl::TColor TransparentColor() const;
    // Without a header nothing happens; images with an alpha channel refuse.
    void SetTransparentColor(vcl::TColor Value);
    // The physical-pixel-dimensions chunk, added (in metres) when there is none.
    TChunkpHYs& PixelInformation();
    bool HasPixelInformation() const { return fChunkList.FindChunk<TChunkpHYs>() != nullptr; }

    TVsPngInterlaceMethod InterlaceMethod() const noexcept { return fInterlaceMethod; }
    void SetInterlaceMethod(TVsPngInterlaceMethod Value) noexcept { fInterlaceMethod = Value; }
    TVsPngFilters Filters() const noexcept { return fFilters; }
    void SetFilters(TVsPngFilters Value) noexcept { fFilters = Value; }
    TVsPngCompressionLevel CompressionLevel() const noexcept { return fCompressionLevel; }
    void SetCompressionLevel(TVsPngCompressionLevel Value) noexcept { fCompressionLevel = Value; }
    int32_t MaxIdatSize() const noexcept { return fMaxIdatSize; }
    // Values below 65535 store 65535.
    void SetMaxIdatSize(int32_t Value) noexcept { fMaxIdatSize = Value < 65535 ? 65535 : Value; }
    static constexpr std::wstring_view Version() noexcept { return L"1.564"; }

    // Row LineIndex (top row 0) of the pixel memory, of the 16-bit extra plane, and of the alpha
    // plane (nullptr without one).
    uint8_t* Scanline(int32_t LineIndex) const { return Header().Scanline(LineIndex); }
    uint8_t* ExtraScanline(int32_t LineIndex) const { return Header().ExtraScanline(LineIndex); }
    uint8_t* AlphaScanline(int32_t LineIndex) const { return Header().AlphaScanline(LineIndex); }

    // One pixel as a platform colour (the stored, gamma-corrected colour); outside the image, or
    // without a header, reading gives 0 and writing does nothing.
    vcl::TColor Pixels(int32_t X, int32_t Y) const { return GetPixels(X, Y); }
    virtual vcl::TColor GetPixels(int32_t X, int32_t Y) const;
    virtual void SetPixels(int32_t X, int32_t Y, vcl::TColor Value);

    void Assign(const rtl::TPersistent* Source) override;
    // Takes the bitmap's size and pixels: bitmaps below 16 bits per pixel become palette images,
    // others 8-bit RGB. A null handle leaves the picture empty.
    void AssignHandle(HBITMAP Handle, bool Transparent, COLORREF TransparentColor);

    // The image at Point at its physical size on this screen: the physical-pixel-dimensions chunk's
    // densities against the screen's pixels per metre (the picture's own size without the chunk,
    // with a chunk of unit 0, which gives an aspect ratio only, or when its densities give no size
    // that can be drawn).
    void DrawUsingPixelInformation(vcl::TCanvas& Canvas, POINT Point);

    // The image as straight 32-bit colours (blue, green, red, alpha in memory). Pictures with
    // transparency give 32-bit bitmaps; without transparency the platform bitmap takes the pixel
    // memory's own layout (1, 4, 8 or 24 bits with its colour table) and the 32-bit bitmap is opaque.
    // False, and the bitmap left as it was, without a header.
    bool GetBitmap32(vcl::TBitmap& aBitmap) const;
    bool GetBitmap32(gr32::TBitmap32& aBitmap) const;

    void LoadFromStream(rtl::TStream& Stream) override { LoadChunksFromStream(Stream); }
    void SaveToStream(rtl::TStream& Stream) override { SaveChunksToStream(Stream); }
    // An RCDATA resource of the module; EVsPngResourceLoadError when there is none.
    void LoadFromResourceName(HINSTANCE Instance, const std::wstring& Name);
    void LoadFromResourceID(HINSTANCE Instance, int32_t ResID);
    void LoadFromClipboardFormat(uint16_t AFormat, HANDLE AData, HPALETTE APalette) override;
    void SaveToClipboardFormat(uint16_t& AFormat, HANDLE& AData, HPALETTE& APalette) override;

    // EVsPngResizeInvalid outside 1..65535 each way; kept rows keep their top position, new area is zero (alpha 255).
    void Resize(int32_t CX, int32_t CY);
    // Grey and RGB gain an alpha plane (opaque, transparent where the transparency chunk's colour
    // was); palette images gain a transparency value for every entry.
    void CreateAlpha();
    void RemoveTransparency();
    void AddtEXt(const std::string& Keyword, const std::string& Text);
    void AddzTXt(const std::string& Keyword, const std::string& Text);

    template <class E>
    [[noreturn]] static void RaiseError(std::wstring_view Text) {
        ::RaiseError<E>(Text);
    }

protected:
    void AssignTo(rtl::TPersistent* Dest) const override;
    // The whole image stretched into Rect: a plain copy, the colour key by masks, or per-pixel
    // alpha composited in memory. Drawing changes nothing in the picture.
    void Draw(vcl::TCanvas& ACanvas, const RECT& Rect) override;
    void BindCanvas(HDC DC) override { fCanvas.SetHandle(DC); }

private:
    // Draw into a rectangle counted in 64 bits, its edges as given.
    void DrawInto(vcl::TCanvas& ACanvas, const TVsRect64& Rect);
    void AssignToBitmap(vcl::TBitmap& Dest) const;
    void AssignToPng(TVsPngImage& Dest) const;
    // Grey of 1, 2 or 4 bits becomes 8-bit grey with the same look.
    void WidenGreyToEightBits();
    // Alpha 0 wherever a grey or RGB pixel has the transparency chunk's colour.
    void ClearAlphaWhereKeyed(const TChunktRNS& Key);

    // Bound to the header's memory device context, which it asks for when it is first drawn on.
    class TPictureCanvas : public vcl::TCanvas {
    public:
        explicit TPictureCanvas(TVsPngImage& Owner) : fOwner(Owner) {}

    protected:
        void CreateHandle() override {
            if (TChunkIHDR* h = fOwner.FindHeader()) h->Context();
        }

    private:
        TVsPngImage& fOwner;
    };
    TPictureCanvas fCanvas;
};
