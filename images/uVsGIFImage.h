#pragma once
// The GIF picture as far as its elements need it: the header, the frame list, the warning and
// progress channels, the logical screen and the reading and writing of whole streams. Drawing,
// conversions, the clipboard and the picture system's graphic base come with the picture class proper.
#include <windows.h>

#include <string>

#include "images/uVsGIFFrame.h"
#include "images/uVsGIFHeader.h"
#include "platform/rtl/Handles.h"

class TVsGIFFrameList : public TVsGIFList {
public:
    explicit TVsGIFFrameList(TVsGIFImage* AImage) noexcept : FImage(AImage) {}
    TVsGIFImage* GetImage() const override { return FImage; }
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

class TVsGIFImage : public rtl::TPersistent {
public:
    TVsGIFImage();
    ~TVsGIFImage() override;
    TVsGIFImage(const TVsGIFImage&) = delete;
    TVsGIFImage& operator=(const TVsGIFImage&) = delete;

    TVsGIFFrameList& Images() noexcept { return FImages; }
    const TVsGIFFrameList& Images() const noexcept { return FImages; }
    TVsGIFHeader& Header() noexcept { return FHeader; }
    TVsGIFGlobalColorMap& GlobalColorMap() noexcept { return FHeader.ColorMap(); }

    bool Empty() const noexcept { return FImages.Count() == 0; }
    // gvUnknown without frames; else the highest version of the frames.
    TVsGIFVersion Version() const;
    // The largest of the header's and the frames'.
    int BitsPerPixel() const;
    int ColorResolution() const;

    // The logical screen. A value outside 0 to 65535 becomes 0; the screen always covers every frame.
    int Width() const noexcept { return FHeader.Width(); }
    int Height() const noexcept { return FHeader.Height(); }
    void SetWidth(int Value);
    void SetHeight(int Value);

    // Frees the frames and the global map and sets the screen to 0 × 0.
    void ClearFrames();
    // A stream that fails to load is set back to where it started; what was read stays.
    void LoadFromStream(rtl::TStream& Stream);
    void SaveToStream(rtl::TStream& Stream);

    // Calls OnWarning when it is set; without it, only gsError raises (EVsGIFException with Msg).
    virtual void Warning(const void* Sender, TVsGIFSeverity Severity, const std::wstring& Msg);
    void Progress(rtl::TPersistent* Sender, vcl::TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                  const RECT& R, const std::wstring& Msg);

    // The picture's palette, owned by it; setting replaces (and frees) it.
    HPALETTE Palette() const noexcept { return FGlobalPalette.Get(); }
    void SetPalette(HPALETTE Value) noexcept;

    TVsGIFWarningEvent OnWarning;
    vcl::TProgressEvent OnProgress;

private:
    // Value, or 0 outside 0 to 65535, raised to the right (or bottom) edge of every frame.
    int CoveringSize(int Value, bool Horizontal) const;
    TVsGIFFrameList FImages{this};
    TVsGIFHeader FHeader{this};
    rtl::UniquePalette FGlobalPalette;
};
