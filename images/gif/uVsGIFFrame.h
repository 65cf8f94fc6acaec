#pragma once
// One image of a GIF stream: its descriptor, local colour map, colour indices and the extension
// blocks in front of it; and the list of those extensions.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "images/gif/uVsGIFColorMap.h"
#include "images/gif/uVsGIFItem.h"
#include "images/gif/uVsGIFLiveness.h"
#include "images/uVsImageGeometry.h"
#include "platform/rtl/Handles.h"
#include "platform/vcl/Graphics.h"

namespace gr32 {
class TBitmap32;
}

class TVsGIFExtension;
class TVsGIFGraphicControlExtension;
class TVsGIFFrame;

class TVsGIFExtensionList : public TVsGIFList {
public:
    explicit TVsGIFExtensionList(TVsGIFFrame* AFrame) noexcept : FFrame(AFrame) {}
    TVsGIFImage* GetImage() const override;
    void ListChanged() noexcept override;
    // The extensions up to the next image separator or trailer; the stream is left on that byte.
    void LoadFromStream(rtl::TStream& Stream) override;
    // A copy through a stream: the source list written, then read back for this list's frame.
    void Assign(const rtl::TPersistent* Source) override;
    TVsGIFExtension* Extensions(int Index) const;
    TVsGIFFrame* Frame() const noexcept { return FFrame; }

private:
    TVsGIFFrame* FFrame;
};

class TVsGIFFrame : public TVsGIFItem {
    friend class TVsGIFGraphicControlExtension;

public:
    // A frame made for a picture joins the picture's frame list, which owns it.
    explicit TVsGIFFrame(TVsGIFImage* GIFImage);
    ~TVsGIFFrame() override;

    void Clear();
    // Frees what is built from the indices and can be built again (bitmap, mask, palette); the indices stay.
    void Dormant() noexcept;
    // From another frame, a platform bitmap (reduced to 256 colours by the picture's settings
    // when it has more than 8 bits per pixel), another graphic, or a picture's graphic.
    void Assign(const rtl::TPersistent* Source) override;

    TVsGIFVersion GetVersion() const override;
    void SaveToStream(rtl::TStream& Stream) override;
    void LoadFromStream(rtl::TStream& Stream) override;

    // Every bounds change passes here: Left + Width and Top + Height must lie in 0 to 65535
    // ("Invalid image size"); a new size discards the indices; the logical screen grows to cover the frame.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    int Left() const noexcept { return FImageDescriptor.Left; }
    int Top() const noexcept { return FImageDescriptor.Top; }
    int Width() const noexcept { return FImageDescriptor.Width; }
    int Height() const noexcept { return FImageDescriptor.Height; }
    void SetLeft(int Value) { SetBounds(Value, Top(), Width(), Height()); }
    void SetTop(int Value) { SetBounds(Left(), Value, Width(), Height()); }
    void SetWidth(int Value) { SetBounds(Left(), Top(), Value, Height()); }
    void SetHeight(int Value) { SetBounds(Left(), Top(), Width(), Value); }
    RECT BoundsRect() const noexcept { return {Left(), Top(), Left() + Width(), Top() + Height()}; }
    void SetBoundsRect(const RECT& Value) {
        SetBounds(Value.left, Value.top, Value.right - Value.left, Value.bottom - Value.top);
    }
    RECT ClientRect() const noexcept { return {0, 0, Width(), Height()}; }
    bool Interlaced() const noexcept { return (FImageDescriptor.PackedFields & 0x40) != 0; }
    void SetInterlaced(bool Value) noexcept;
    const TVsImageDescriptor& ImageDescriptor() const noexcept { return FImageDescriptor; }

    TVsGIFLocalColorMap& ColorMap() noexcept { return FColorMap; }
    const TVsGIFLocalColorMap& ColorMap() const noexcept { return FColorMap; }
    // The local map, unless it is empty and the picture's global map is not.
    TVsGIFColorMap& ActiveColorMap() noexcept;
    const TVsGIFColorMap& ActiveColorMap() const noexcept;
    int BitsPerPixel() const noexcept { return FColorMap.BitsPerPixel(); }
    int ColorResolution() const noexcept { return FColorMap.BitsPerPixel() - 1; }

    TVsGIFExtensionList& Extensions() noexcept { return FExtensions; }
    const TVsGIFExtensionList& Extensions() const noexcept { return FExtensions; }
    TVsGIFGraphicControlExtension* GraphicControlExtension() const noexcept { return FGCE; }
    // Whether a graphic control extension makes the frame transparent.
    bool Transparent() const noexcept;

    // The indices, Width × Height bytes, row by row (null when there are none). The writable form
    // counts as a change of the indices.
    const uint8_t* Data() const noexcept { return FData.get(); }
    uint8_t* Data() noexcept {
        NoteEdit();
        return FData.get();
    }
    uint32_t DataSize() const noexcept { return FDataSize; }
    bool Empty() const noexcept { return !FData || FDataSize == 0 || Width() == 0 || Height() == 0; }
    // A new buffer of Width × Height indices, each the transparent index or 0; EVsGIFOutOfMemory
    // beyond the picture library's limits or the picture's budget.
    void NewImage();
    // Pixel access makes the buffer first when there is none ("Image is empty" for a size of 0);
    // outside the frame raises "Invalid pixel coordinates".
    uint8_t* Scanline(int Row);
    uint8_t Pixels(int X, int Y);
    // A value not below the active map's count raises "Color not in color table".
    void SetPixels(int X, int Y, uint8_t Value);

    // The bitmap's palette, else the cached one; made (and cached) from the 216-colour cube when
    // the picture dithers, or from the local map; without a local map, the picture's (not cached).
    HPALETTE Palette();
    // The frame owns Value; a bitmap with another palette is dropped and the picture told.
    void SetPalette(HPALETTE Value);

    // The indices rendered into a platform bitmap of 8 bits per pixel (dithered onto the colour
    // cube when the picture dithers), with the transparency mask; cached. None for an empty frame.
    vcl::TBitmap* Bitmap() { return GetBitmap(); }
    // Drops the cached bitmap; a bitmap given is assigned (Assign).
    void SetBitmap(const vcl::TBitmap* Value);
    bool HasBitmap() const noexcept { return FBitmap != nullptr; }
    void SetHasBitmap(bool Value);
    // The monochrome mask of the transparent pixels (set bits), made with the bitmap.
    HBITMAP Mask() const noexcept { return FMask.Get(); }

    // Draws the frame's part of the logical screen mapped onto Rect (ScaleRect), or, tiled, the
    // frame at its own size at every screen's place in Rect; transparent pixels keep the canvas
    // when DoTransparent is set.
    void Draw(vcl::TCanvas& ACanvas, const RECT& Rect, bool DoTransparent, bool DoTile);
    RECT ScaleRect(const RECT& DestRect) const;
    TVsRect64 ScaleRect(const TVsRect64& DestRect) const;
    void StretchDraw(vcl::TCanvas& ACanvas, const RECT& Rect, bool DoTransparent, bool DoTile);

    // Width x Height premultiplied 32-bit pixels: transparent pixels 0, the others opaque colours
    // of the active colour map (black beyond its entries; "No global or local color table defined"
    // without any). False, and the bitmap untouched, for an empty frame; false too when a handler
    // of the platform bitmap freed the frame or sized the bitmap otherwise.
    bool GetBitmap32(vcl::TBitmap& aBitmap);
    bool GetBitmap32(gr32::TBitmap32& aBitmap);

    // A transparent frame shrinks to the rectangle of its other pixels; one with none left keeps
    // a single transparent pixel, or, in an animation and without delay, is cleared.
    void Crop();
    // The same, in a picture of FrameCount frames as its caller counts them (frames it is about to
    // free left out).
    void Crop(int FrameCount);
    // Pixels that show what Previous shows beneath them become transparent.
    void Merge(TVsGIFFrame* Previous);
    // The same, with the transparent index of the first other transparent frame without a map of
    // its own given (-1: none), as a caller that walks every frame keeps it.
    void Merge(TVsGIFFrame* Previous, int SharedTransparentIndex);

protected:
    void AssignTo(rtl::TPersistent* Dest) const override;

private:
    // The picture's life (none without a picture): the frame's operations run under it.
    TVsGIFLife Life() const;
    // The bodies of the operations of the same names.
    void Bound(int ALeft, int ATop, int AWidth, int AHeight);
    void AssignFrom(const rtl::TPersistent* Source);
    void Load(rtl::TStream& Stream);
    vcl::TBitmap* Render();
    void DrawStretched(vcl::TCanvas& ACanvas, const TVsRect64& Rect, bool DoTransparent, bool DoTile);
    void CropTo(int FrameCount);
    void MergeWith(TVsGIFFrame* Previous, int SharedTransparentIndex);
    vcl::TBitmap* GetBitmap();
    // Drops the bitmap and the mask; the mask is built again with the next rendering.
    void DiscardBitmap() noexcept;
    // Size bytes for indices, uninitialised: within the limits of a frame and the picture's budget,
    // else EVsGIFOutOfMemory.
    std::unique_ptr<uint8_t[]> NewIndices(uint64_t Size);
    // The frame's indices replaced (and the old ones given back to the picture's budget).
    void SetIndices(std::unique_ptr<uint8_t[]> Data, uint32_t Size) noexcept;
    void FillImage() noexcept;
    void EnsureImage();
    // The logical screen grows to cover the frame; a screen that had a size warns.
    void GrowScreen();
    void Progress(vcl::TProgressStage Stage, uint8_t PercentDone, bool RedrawNow, const wchar_t* Msg);
    // Tells the picture that what the frame shows changed.
    void NoteEdit() noexcept;
    void AssignFromBitmap(const vcl::TBitmap& Source);
    void AssignFromGraphic(const vcl::TGraphic& Source);
    // Pixels whose mask byte is not 0 become transparent, through a colour added to the local map.
    void ApplyMask(const std::vector<uint8_t>& Mask);
    TVsGIFGraphicControlExtension& ControlExtension();

    std::unique_ptr<vcl::TBitmap> FBitmap;
    rtl::UniqueBitmap FMask;
    bool FNeedMask = true;
    rtl::UniquePalette FLocalPalette;
    std::unique_ptr<uint8_t[]> FData;
    uint32_t FDataSize = 0;
    TVsGIFLocalColorMap FColorMap;
    TVsImageDescriptor FImageDescriptor{};
    TVsGIFExtensionList FExtensions;
    TVsGIFGraphicControlExtension* FGCE = nullptr;
};
