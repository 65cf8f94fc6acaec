#pragma once
// The GIF picture class of the picture system: one decoded stream (header, frames and their
// extensions), loaded and saved, drawn (its first frame, or through an animation renderer),
// composed frame by frame into 32-bit bitmaps, and exchanged through the clipboard.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "images/gif/uVsGIFColorReduction.h"
#include "images/gif/uVsGIFFrame.h"
#include "images/gif/uVsGIFHeader.h"
#include "images/gif/uVsGIFLiveness.h"
#include "images/gif/uVsGIFScreen.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/Graphics.h"

namespace gr32 {
class TBitmap32;
}
class TVsGIFCustomRenderer;
class TVsGIFAnimationClock;

enum TVsGIFAnimationLoop : uint8_t { glDisabled, glEnabled, glContinously };
enum TVsGIFDithering : uint8_t { gdDisabled, gdEnabled, gdAuto };
enum TVsGIFOptimizeOption : uint8_t { ooCrop, ooMerge, ooCleanup, ooColorMap };
// A set of options: bit n for ordinal n.
using TVsGIFOptimizeOptions = uint8_t;
template <class... Options>
constexpr TVsGIFOptimizeOptions GIFOptimizeOptions(Options... options) noexcept {
    return TVsGIFOptimizeOptions(((1u << options) | ... | 0u));
}
inline constexpr TVsGIFOptimizeOptions GIFAllOptimizeOptions = GIFOptimizeOptions(ooCrop, ooMerge, ooCleanup, ooColorMap);

// Settings of a new picture.
inline constexpr bool GIFDefaultAnimate = false;
inline constexpr TVsGIFAnimationLoop GIFDefaultAnimateLoop = glEnabled;
inline constexpr TVsGIFDithering GIFDefaultDithering = gdDisabled;
inline constexpr TVsColorReduction GIFDefaultColorReduction = rmQuantize;
inline constexpr int GIFDefaultReductionBits = 8;
inline constexpr TVsDitherMode GIFDefaultDitherMode = dmFloydSteinberg;
inline constexpr int GIFDefaultAnimationSpeed = 100;
// Pictures stored with their owner's form data are optimised first.
inline constexpr bool GIFOptimizeOnStore = false;
// What the frames' indices may take: all frames of a picture together at most the limits record's
// PictureBytes, and while a stream loads at most this many for every byte of it (a 12-bit code stands
// for at most 4096 pixels, so no file comes near it by its own data). Each frame loaded is also kept
// to what its own image data can decode to (DecodeImageData).
inline constexpr uint64_t GIFPixelsPerFileByte = 2731;

// The clipboard format "Vs GIF Image" (0 until the image units have started).
uint16_t CF_GIF() noexcept;
// Whether the screen shows 256 colours or fewer (read once, on first use).
bool GIFPaletteDevice() noexcept;
// The image units' start-up and shut-down of the GIF picture class: the clipboard format and the
// registrations with the picture system.
void RegisterGIFImage();
void UnregisterGIFImage() noexcept;

class TVsGIFFrameList : public TVsGIFList {
public:
    explicit TVsGIFFrameList(TVsGIFImage* AImage) noexcept : FImage(AImage) {}
    TVsGIFImage* GetImage() const override { return FImage; }
    void ListChanged() noexcept override;
    // Every frame's blocks, with a progress call after each frame.
    void SaveToStream(rtl::TStream& Stream) override;
    // Frames up to the trailer, which is left for the trailer to read.
    void LoadFromStream(rtl::TStream& Stream) override;
    TVsGIFFrame* Frames(int Index) const { return static_cast<TVsGIFFrame*>(Items(Index)); }

private:
    TVsGIFImage* FImage;
};

// The trailer byte ";" that ends a stream.
class TVsGIFTrailer : public TVsGIFItem {
public:
    using TVsGIFItem::TVsGIFItem;
    void SaveToStream(rtl::TStream& Stream) override;
    // Another byte warns "Invalid Image trailer"; none is no fault.
    void LoadFromStream(rtl::TStream& Stream) override;
};

class TVsGIFImage;

// Drawing suspended for a scope: Resume resumes it, or the scope's end does while the picture lives.
class TVsGIFDrawSuspension {
public:
    explicit TVsGIFDrawSuspension(TVsGIFImage& Image);
    ~TVsGIFDrawSuspension();
    TVsGIFDrawSuspension(const TVsGIFDrawSuspension&) = delete;
    TVsGIFDrawSuspension& operator=(const TVsGIFDrawSuspension&) = delete;
    void Resume();

private:
    TVsGIFImage& FImage;
    TVsGIFLife FLife;
    bool FResumed = false;
};

class TVsGIFImage : public vcl::TGraphic {
    VCL_GRAPHIC_CLASS(TVsGIFImage)
    friend class TVsGIFFrame;
    friend class TVsGIFFrameList;

public:
    // Empty and transparent.
    TVsGIFImage();
    ~TVsGIFImage() override;

    // Frees the frames and the global map, sets the screen to 0 x 0 and drops the palette; no change is signalled.
    void ClearFrames();
    void Clear();
    // New frames from another picture (one per frame; the last is the result, none when it has
    // none), a frame or another graphic; "Object type not supported for operation" otherwise.
    TVsGIFFrame* Add(const rtl::TPersistent* Source);

    TVsGIFFrameList& Images() noexcept { return FImages; }
    const TVsGIFFrameList& Images() const noexcept { return FImages; }
    TVsGIFHeader& Header() noexcept { return FHeader; }
    const TVsGIFHeader& Header() const noexcept { return FHeader; }
    TVsGIFGlobalColorMap& GlobalColorMap() noexcept { return FHeader.ColorMap(); }
    const TVsGIFGlobalColorMap& GlobalColorMap() const noexcept { return FHeader.ColorMap(); }

    bool Empty() const override { return FImages.Count() == 0; }
    // The logical screen. A value outside 0 to 65535 becomes 0; the screen always covers every frame.
    int Width() const override { return FHeader.Width(); }
    int Height() const override { return FHeader.Height(); }
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    // gvUnknown without frames; else the highest version of the frames (not the header's).
    TVsGIFVersion GetVersion() const;
    TVsGIFVersion Version() const { return GetVersion(); }
    // The largest of the header's and the frames'.
    int ColorResolution() const;
    int BitsPerPixel() const;
    // BitsPerPixel, taken once for a whole save of the frames (each frame without a map of its own
    // is written with it).
    int EncodingBitsPerPixel() const { return FEncodingBits >= 0 ? FEncodingBits : BitsPerPixel(); }
    // Holds Bits as the picture's bits per pixel until the scope ends.
    [[nodiscard]] auto KeepEncodingBits(int Bits) {
        const int outer = FEncodingBits;
        FEncodingBits = Bits;
        return rtl::ScopeExit([this, outer, life = FLife] {
            if (life->Alive) FEncodingBits = outer;
        });
    }

    int BackgroundColorIndex() const noexcept { return FHeader.BackgroundColorIndex(); }
    void SetBackgroundColorIndex(int Value);
    vcl::TColor BackgroundColor() { return FHeader.BackgroundColor(); }
    void SetBackgroundColor(vcl::TColor Value);
    uint8_t AspectRatio() const noexcept { return FHeader.AspectRatio(); }
    void SetAspectRatio(uint8_t Value);
    TVsGIFDithering Dithering() const noexcept { return FDithering; }
    void SetDithering(TVsGIFDithering Value);
    bool Animate() const noexcept { return FAnimate; }
    void SetAnimate(bool Value);
    TVsGIFAnimationLoop AnimateLoop() const noexcept { return FAnimateLoop; }
    void SetAnimateLoop(TVsGIFAnimationLoop Value);
    int AnimationSpeed() const noexcept { return FAnimationSpeed; }
    // Limited to 0 to 1000; a renderer that exists keeps its speed.
    void SetAnimationSpeed(int Value);
    int ReductionBits() const noexcept { return FReductionBits; }
    // "Invalid Bits Per Pixel value" outside 3 to 8.
    void SetReductionBits(int Value);
    TVsColorReduction ColorReduction() const noexcept { return FColorReduction; }
    void SetColorReduction(TVsColorReduction Value) noexcept { FColorReduction = Value; }
    TVsDitherMode DitherMode() const noexcept { return FDitherMode; }
    void SetDitherMode(TVsDitherMode Value) noexcept { FDitherMode = Value; }
    vcl::TColor DrawBackgroundColor() const noexcept { return FDrawBackgroundColor; }
    void SetDrawBackgroundColor(vcl::TColor Value) noexcept { FDrawBackgroundColor = Value; }
    void SetTransparent(bool Value) override;
    // Some frame is transparent.
    bool IsTransparent() const;
    bool ShouldDither() const noexcept;

    // Drawing control: every change of contents or drawing settings stops drawing first, so the
    // next animated draw makes a fresh renderer. Suspending nests.
    void StopDraw();
    void SuspendDraw();
    void ResumeDraw();
    // The renderer of the first animated draw, with the picture's speed, transparency, background
    // colour and animation, on the picture's animation clock.
    virtual std::unique_ptr<TVsGIFCustomRenderer> CreateRenderer();
    vcl::TColor EffectiveBackgroundColor();

    // The first frame on the logical screen, cached; none for an empty picture.
    vcl::TBitmap* GetBitmap();
    void FreeBitmap();
    void FreePalette() noexcept;
    HPALETTE Palette() const override { return const_cast<TVsGIFImage*>(this)->GetPalette(); }
    // The picture's palette (kept), or frame 0's; "No global or local color table defined" when
    // the two ask each other.
    HPALETTE GetPalette();
    // The picture owns Value.
    void SetPalette(HPALETTE Value) override;
    void Dormant();
    void Pack();

    // Frame aIndex composed with the frames before it, as the logical screen shows it after that
    // frame (transparent black where nothing is drawn, premultiplied alpha); false without frames.
    // An index outside the frames raises the list's index error; a screen too large to hold
    // raises "Logical Screen is too large".
    bool GetBitmap32(int aIndex, vcl::TBitmap& aBitmap);
    bool GetBitmap32(int aIndex, gr32::TBitmap32& aBitmap);

    // Removes redundant frames, blocks and settings and optimises the colour maps one by one; the
    // picture keeps what was done before a step that fails. Nothing for a picture without frames.
    void Optimize(TVsGIFOptimizeOptions Options);
    // Merges the colours of every map in use into one global map of at most 256 entries.
    void OptimizeColorMap();

    // A stream that fails to load is set back to where it started; what was read stays.
    void LoadFromStream(rtl::TStream& Stream) override;
    // "Cannot save empty GIF" without frames; Modified is false afterwards.
    void SaveToStream(rtl::TStream& Stream) override;
    void LoadFromClipboardFormat(uint16_t AFormat, HANDLE AData, HPALETTE APalette) override;
    // CF_GIF and a global memory block the caller owns; format 0 and no data for an empty picture.
    void SaveToClipboardFormat(uint16_t& AFormat, HANDLE& AData, HPALETTE& APalette) override;

    // Keeps its own event handlers and ReductionBits.
    void Assign(const rtl::TPersistent* Source) override;
    // True only for the very same object.
    bool Equals(vcl::TGraphic* Graphic) override { return Graphic == this; }

    // The picture's life, which its composition and its running operations hold (uVsGIFLiveness.h).
    const TVsGIFLife& Life() const noexcept { return FLife; }
    // A change of what the frames show, made through the library.
    void NoteEdit() noexcept { ++FLife->Edits; }
    // Something of the decoded data freed or replaced (frames, indices, colour maps, extensions, the
    // frames' order), or of what is built from it for drawing.
    void NoteFreed() noexcept { ++FLife->Freed; }
    void NoteCachesFreed() noexcept { ++FLife->CachesFreed; }

    // Calls OnWarning when it is set; without it, only gsError raises (EVsGIFException with Msg).
    virtual void Warning(const void* Sender, TVsGIFSeverity Severity, const std::wstring& Msg);
    // The change and progress events, each followed by the check of a running operation (uVsGIFLiveness.h).
    void Changed(rtl::TPersistent* Sender) override;
    void Progress(rtl::TPersistent* Sender, vcl::TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                  const RECT& R, const std::wstring& Msg);

    TVsGIFWarningEvent OnWarning;

protected:
    void AssignTo(rtl::TPersistent* Dest) const override;
    // Optimised first when pictures are optimised on storing.
    void WriteData(rtl::TStream& Stream) override;
    // What the renderers of the picture time their frames with.
    virtual TVsGIFAnimationClock& AnimationClock();
    // Frame 0 alone, or the renderer for an animation; nothing while the picture is drawing already.
    void Draw(vcl::TCanvas& ACanvas, const RECT& Rect) override;

private:
    // Value, or 0 outside 0 to 65535, raised to the right (or bottom) edge of every frame.
    int CoveringSize(int Value, bool Horizontal) const;
    void SetScreenSize(int AWidth, int AHeight);
    // A change of what is drawn: drawing stopped, the value stored, the caches packed, the change signalled.
    template <class Store>
    void ChangeDrawing(bool APack, Store&& store);
    // The steps that compose frame aIndex (see the source).
    template <class Target>
    bool Compose(int aIndex, Target& aBitmap);
    vcl::TBitmap* MakeBitmap();
    // Frees the screen GetBitmap32 keeps.
    void FreeComposition() noexcept;
    void Save(rtl::TStream& Stream);
    // Body between a starting and an ending progress call with Msg: 100 % after success, 0 % when
    // it raises, Failed having run first.
    template <class Body, class Failed>
    void Reported(const wchar_t* Msg, bool RedrawAtEnd, Body&& body, Failed&& failed);

    TVsGIFLife FLife = std::make_shared<TVsGIFLiveness>();
    bool FAnimate = GIFDefaultAnimate;
    TVsGIFAnimationLoop FAnimateLoop = GIFDefaultAnimateLoop;
    TVsGIFDithering FDithering = GIFDefaultDithering;
    bool IsDrawing = false;
    bool IsInsideGetPalette = false;
    TVsGIFFrameList FImages{this};
    TVsGIFHeader FHeader{this};
    rtl::UniquePalette FGlobalPalette;
    TVsColorReduction FColorReduction = GIFDefaultColorReduction;
    int FReductionBits = GIFDefaultReductionBits;
    std::unique_ptr<vcl::TBitmap> FBitmap;
    int FAnimationSpeed = GIFDefaultAnimationSpeed;
    vcl::TColor FDrawBackgroundColor = vcl::clNone;
    std::shared_ptr<TVsGIFCustomRenderer> FRenderer;
    TVsDitherMode FDitherMode = GIFDefaultDitherMode;
    int FDrawSuspendCount = 0;
    bool FSuspendedAnimation = false;
    int FEncodingBits = -1;
    // A frame of the picture is being freed: drawing stops (the renderer may show it), the frame
    // leaves the list, and running operations see it gone.
    void FrameFreed(TVsGIFFrame* Frame) noexcept;
    // The bytes of indices the frames hold together, and what they may hold (see GIFPixelsPerFileByte).
    void TakePixels(uint64_t Bytes);
    void GivePixels(uint64_t Bytes) noexcept { FPixelBytes -= std::min(Bytes, FPixelBytes); }
    uint64_t FPixelBytes = 0;
    uint64_t FPixelBudget = VsImageLimits.PictureBytes;
    // The screen after the frame GetBitmap32 composed last.
    TVsGIFComposition FComposition;
};

template <class Body, class Failed>
void TVsGIFImage::Reported(const wchar_t* Msg, bool RedrawAtEnd, Body&& body, Failed&& failed) {
    Progress(this, vcl::psStarting, 0, false, RECT{}, Msg);
    try {
        body();
    } catch (const EVsGIFOperationEnded&) {
        throw;
    } catch (...) {
        failed();
        Progress(this, vcl::psEnding, 0, RedrawAtEnd, RECT{}, Msg);
        throw;
    }
    Progress(this, vcl::psEnding, 100, RedrawAtEnd, RECT{}, Msg);
}
