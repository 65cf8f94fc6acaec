#pragma once
// Frames drawn straight from their indices onto 32-bit pixels: the one way the picture's composition
// (GetBitmap32) and the animation renderer put a frame on a screen. A pixel holds blue, green, red and
// alpha in memory; a GIF pixel is either opaque or transparent, so the values are premultiplied and
// straight alike, and transparent black is 0.
//
// A frame is placed as the logical screen maps onto the pixels (the frame's ScaleRect); each pixel of
// that rectangle takes the frame pixel the picture library's stretch gives it (TVsStretch). Its opaque pixels take their colour from the
// frame's active colour map (black beyond its entries); its transparent pixels leave what lies under them.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "images/gif/uVsGIFTypes.h"
#include "images/uVsColorTable.h"

class TVsGIFFrame;
class TVsGIFFrameList;

// Pixels of a screen: Width x Height, row y at Row0 + y * Stride (a negative stride for bottom-up memory).
struct TVsGIFPixels {
    uint32_t* Row0 = nullptr;
    ptrdiff_t Stride = 0;
    int Width = 0;
    int Height = 0;
    uint32_t* Row(int y) const noexcept { return Row0 + y * Stride; }
    RECT Bounds() const noexcept { return RECT{0, 0, Width, Height}; }
};

// Raises EVsGIFOutOfMemory for pixels of Width x Height that one picture may not take (uVsImageLimits.h).
void GIFCheckScreen(int64_t Width, int64_t Height);

// The colour of each index of the frame's active colour map, opaque black beyond its entries; "No
// global or local color table defined" when the frame has no colours at all.
TVsColorTable GIFFrameColours(const TVsGIFFrame& Frame);

// Where the frame lands on the pixels, cut to them.
RECT GIFFrameRect(const TVsGIFPixels& Pixels, const TVsGIFFrame& Frame);
// The frame's opaque pixels over the pixels.
void GIFDrawFrame(const TVsGIFPixels& Pixels, const TVsGIFFrame& Frame);
// Every pixel of the rectangle (cut to the pixels) set to Value, or taken from the same place of From.
void GIFFillRect(const TVsGIFPixels& Pixels, RECT Rect, uint32_t Value) noexcept;
void GIFCopyRect(const TVsGIFPixels& To, const TVsGIFPixels& From, RECT Rect) noexcept;

// A rectangle of pixels kept aside and put back: what a frame with disposal dmPrevious covered before
// it was drawn.
class TVsGIFSavedRect {
public:
    void Save(const TVsGIFPixels& Pixels, const RECT& Rect);
    void Restore(const TVsGIFPixels& Pixels) const noexcept;
    void Clear() noexcept;

private:
    std::vector<uint32_t> FPixels;
    RECT FRect{};
};

// The logical screen of a picture after a frame, kept between calls: asking for the frame after the
// last one composed draws that one frame; any other starts again from the latest frame that hides
// everything before it. A picture asked for a frame once composes it straight into the target; from
// its second call on it keeps its screen, in process memory of the screen's size, and copies it.
class TVsGIFComposition {
public:
    // The screen after frame Index of Frames into Target (the screen's size), with Edits the picture's
    // count of changes (a composition of other contents is not continued).
    void ComposeInto(const TVsGIFFrameList& Frames, int Index, const TVsGIFPixels& Target, uint32_t Edits);
    // Frees the pixels.
    void Clear() noexcept;

private:
    // Screen prepared for drawing the frames after the one given (-1: all of them).
    static int StartOver(const TVsGIFFrameList& Frames, int Index, const TVsGIFPixels& Screen);
    // From the screen after frame Shown to the screen after the next one.
    static void Step(const TVsGIFFrameList& Frames, int Shown, const TVsGIFPixels& Screen, TVsGIFSavedRect& Saved);

    std::unique_ptr<uint32_t[]> FBits;
    TVsGIFPixels FPixels;
    TVsGIFSavedRect FSaved;
    int FIndex = -1;
    uint32_t FEdits = 0;
    bool FKeep = false;
};
