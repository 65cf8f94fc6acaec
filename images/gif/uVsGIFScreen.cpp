/*
 * Paints palette-indexed frames onto 32-bit pixels and plays a frame list forward to a wanted
 * index. ComposeInto gets a starting point from StartOver and then calls Step once per frame; Step
 * disposes of the frame on show, saves what the next one covers if that must come back, and draws
 * it. Rectangles are cut to the pixel bounds before pixels are touched, since a frame may reach
 * past the screen. The kept state belongs together: FSaved goes with frame FIndex on FPixels, and
 * an FIndex of -1 forces a fresh start.
 */
#include "images/gif/uVsGIFScreen.h"

#include <algorithm>
#include <cstring>

#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFFrame.h"
#include "images/gif/uVsGIFImage.h"
#include "images/uVsImageGeometry.h"

namespace {

constexpr uint32_t Opaque = 0xFF000000u;

// Cuts in 64 bits and narrows to LONG only afterwards, so a scaled rectangle too large for LONG is
// not truncated before it is cut.
RECT Cut(const TVsRect64& r, const TVsGIFPixels& pixels) noexcept {
    const TVsRect64 cut = VsIntersection(r, VsRect64(pixels.Bounds()));
    return RECT{LONG(cut.Left), LONG(cut.Top), LONG(cut.Right), LONG(cut.Bottom)};
}
RECT Cut(const RECT& r, const TVsGIFPixels& pixels) noexcept { return Cut(VsRect64(r), pixels); }

// One row of a frame onto the screen: opaque pixels through the colours, the transparent index left out.
inline void PutRow(uint32_t* to, const uint8_t* from, int count, const TVsColorTable& colours, int transparent) noexcept {
    if (transparent < 0) {
        for (int x = 0; x < count; ++x) to[x] = colours[from[x]];
        return;
    }
    for (int x = 0; x < count; ++x) {
        const uint8_t i = from[x];
        // A transparent pixel is written back with its own value, so the loop stores to every
        // position.
        to[x] = i == transparent ? to[x] : colours[i];
    }
}

// A frame without graphic control counts as dmNoDisposal and stays on the screen.
TVsGIFDisposalMethod DisposalOf(const TVsGIFFrame& frame) noexcept {
    const TVsGIFGraphicControlExtension* gce = frame.GraphicControlExtension();
    return gce ? gce->Disposal() : dmNoDisposal;
}

// Compares unscaled frame sizes, so width and height must be those of the logical screen.
bool CoversScreen(const TVsGIFFrame& frame, int width, int height) noexcept {
    return frame.Left() == 0 && frame.Top() == 0 && frame.Width() >= width && frame.Height() >= height;
}

}  // namespace

void GIFCheckScreen(int64_t Width, int64_t Height) {
    // Negative sizes become 0 before the cast, which would otherwise turn them into huge unsigned
    // numbers.
    if (!VsBitmap32Fits(uint64_t(std::max<int64_t>(Width, 0)), uint64_t(std::max<int64_t>(Height, 0))))
        RaiseGIFOutOfMemory();
}

TVsColorTable GIFFrameColours(const TVsGIFFrame& Frame) {
    const TVsGIFColorMap& map = Frame.ActiveColorMap();
    if (map.Count() == 0) RaiseGIFError(sNoColorTable);
    TVsColorTable colours(Opaque);
    for (int i = 0; i < map.Count(); ++i) {
        const TVsGIFColor c = map.Data()[i];
        colours.Add(TVsColorTable::Color(c.Red, c.Green, c.Blue));
    }
    return colours;
}

RECT GIFFrameRect(const TVsGIFPixels& Pixels, const TVsGIFFrame& Frame) {
    return Cut(Frame.ScaleRect(VsRect64(Pixels.Bounds())), Pixels);
}

void GIFDrawFrame(const TVsGIFPixels& Pixels, const TVsGIFFrame& Frame) {
    if (Frame.Empty()) return;
    const TVsRect64 whole = Frame.ScaleRect(VsRect64(Pixels.Bounds()));
    const RECT r = Cut(whole, Pixels);
    if (r.left >= r.right || r.top >= r.bottom) return;
    const TVsColorTable colours = GIFFrameColours(Frame);
    // Transparent() is asked first because a frame may have no graphic control; -1 matches no
    // index, so every pixel is then drawn.
    const int transparent = Frame.Transparent() ? Frame.GraphicControlExtension()->TransparentColorIndex() : -1;
    const int fw = Frame.Width(), fh = Frame.Height();
    const uint8_t* data = Frame.Data();
    const int count = r.right - r.left;
    // At natural size rows are read directly. Offsets count from the uncut rectangle, so a cut
    // frame still starts at the right pixel: with whole.Top 5 and fw 4, screen row 7 begins at
    // data + 8.
    if (whole.Width() == fw && whole.Height() == fh) {
        for (LONG y = r.top; y < r.bottom; ++y)
            PutRow(Pixels.Row(y) + r.left, data + size_t(y - whole.Top) * size_t(fw) + size_t(r.left - whole.Left),
                   count, colours, transparent);
        return;
    }
    // Stretched as the frame's own drawing stretches it: each pixel takes the nearest frame pixel.
    const TVsStretch stretch(whole, uint32_t(fw), uint32_t(fh));
    std::vector<uint32_t> columns(static_cast<size_t>(count));
    // The column mapping is the same for every row, so it is worked out once.
    for (int x = 0; x < count; ++x) columns[size_t(x)] = stretch.Column(int64_t(r.left) + x);
    for (LONG y = r.top; y < r.bottom; ++y) {
        const uint8_t* from = data + size_t(stretch.Row(y)) * size_t(fw);
        uint32_t* to = Pixels.Row(y) + r.left;
        for (int x = 0; x < count; ++x) {
            const uint8_t i = from[columns[size_t(x)]];
            if (i != transparent) to[x] = colours[i];
        }
    }
}

void GIFFillRect(const TVsGIFPixels& Pixels, RECT Rect, uint32_t Value) noexcept {
    Rect = Cut(Rect, Pixels);
    for (LONG y = Rect.top; y < Rect.bottom; ++y) std::fill_n(Pixels.Row(y) + Rect.left, Rect.right - Rect.left, Value);
}

void GIFCopyRect(const TVsGIFPixels& To, const TVsGIFPixels& From, RECT Rect) noexcept {
    Rect = Cut(Cut(Rect, To), From);
    for (LONG y = Rect.top; y < Rect.bottom; ++y)
        std::memcpy(To.Row(y) + Rect.left, From.Row(y) + Rect.left, size_t(Rect.right - Rect.left) * 4);
}

void TVsGIFSavedRect::Save(const TVsGIFPixels& Pixels, const RECT& Rect) {
    FRect = Cut(Rect, Pixels);
    // A rectangle without width loses its height too, so neither Save nor Restore copies any row.
    if (FRect.left == FRect.right) FRect.bottom = FRect.top;
    const size_t width = size_t(FRect.right - FRect.left);
    GIFAllocate([&] { FPixels.resize(width * size_t(FRect.bottom - FRect.top)); });
    for (LONG y = FRect.top; y < FRect.bottom; ++y)
        std::memcpy(FPixels.data() + size_t(y - FRect.top) * width, Pixels.Row(y) + FRect.left, width * 4);
}

// Puts back the whole rectangle or nothing: if it no longer fits the pixels, they are left alone.
// After Clear the rectangle is empty and nothing changes.
void TVsGIFSavedRect::Restore(const TVsGIFPixels& Pixels) const noexcept {
    const RECT r = Cut(FRect, Pixels);
    if (r.left != FRect.left || r.top != FRect.top || r.right != FRect.right || r.bottom != FRect.bottom) return;
    const size_t width = size_t(FRect.right - FRect.left);
    for (LONG y = FRect.top; y < FRect.bottom; ++y)
        std::memcpy(Pixels.Row(y) + FRect.left, FPixels.data() + size_t(y - FRect.top) * width, width * 4);
}

void TVsGIFSavedRect::Clear() noexcept {
    FPixels.clear();
    FPixels.shrink_to_fit();
    FRect = {};
}

void TVsGIFComposition::ComposeInto(const TVsGIFFrameList& Frames, int Index, const TVsGIFPixels& Target,
                                    uint32_t Edits) {
    // Playing on needs the same size, the same edit count and an index not behind the kept one.
    // Asking for the same index again runs no step and only copies.
    const bool continued = FBits && Target.Width == FPixels.Width && Target.Height == FPixels.Height &&
                           Edits == FEdits && FIndex >= 0 && Index >= FIndex;
    FEdits = Edits;
    try {
        if (!continued && !FKeep) {
            // A picture asked for one frame composes it where it is wanted; asked again, it keeps its
            // screen from then on.
            Clear();
            // Clear leaves FKeep set, so the direct path is taken at most once per object, even if
            // the kept pixels are freed later.
            FKeep = true;
            TVsGIFSavedRect saved;
            for (int at = StartOver(Frames, Index, Target); at < Index;) Step(Frames, at++, Target, saved);
            return;
        }
        if (!FBits || Target.Width != FPixels.Width || Target.Height != FPixels.Height) {
            // Frees the old screen before the new one is allocated, so the two are not held
            // together.
            Clear();
            GIFCheckScreen(Target.Width, Target.Height);
            FBits = GIFAllocate([&] {
                // The pixels start uninitialised; StartOver either clears them or picks a start
                // whose next frame overwrites them all.
                return std::unique_ptr<uint32_t[]>(new uint32_t[std::max<size_t>(size_t(Target.Width) * size_t(Target.Height), 1)]);
            });
            FPixels = {FBits.get(), Target.Width, Target.Width, Target.Height};
        }
        if (!continued) {
            FSaved.Clear();
            FIndex = StartOver(Frames, Index, FPixels);
        }
        while (FIndex < Index) Step(Frames, FIndex++, FPixels, FSaved);
    } catch (...) {
        // FIndex is advanced before Step runs, so after an exception it could name a frame that
        // was not fully drawn; -1 makes the next call start over.
        FIndex = -1;
        throw;
    }
    GIFCopyRect(Target, FPixels, FPixels.Bounds());
}

void TVsGIFComposition::Clear() noexcept {
    FBits.reset();
    FPixels = {};
    FSaved.Clear();
    FIndex = -1;
}

// Returns the frame to treat as shown, without drawing it. For Index 5, if frame 3 is opaque,
// covers the screen and is not dmPrevious, and frames 4 and 5 give no later start, the result is 2
// and Step draws 3, 4 and 5.
int TVsGIFComposition::StartOver(const TVsGIFFrameList& Frames, int Index, const TVsGIFPixels& Screen) {
    // Back to the latest frame before which nothing shows: the first, one after a frame that clears
    // the whole screen, or an opaque one over the whole screen that does not restore what it covered
    // (which also needs no clear screen to be drawn on).
    for (int start = Index; start > 0; --start) {
        const TVsGIFFrame& frame = *Frames.Frames(start);
        // A dmPrevious frame is ruled out because Step would save the uncomposed pixels under it
        // and bring them back later.
        if (!frame.Empty() && !frame.Transparent() && DisposalOf(frame) != dmPrevious &&
            CoversScreen(frame, Screen.Width, Screen.Height))
            return start - 1;
        const TVsGIFFrame& before = *Frames.Frames(start - 1);
        if (DisposalOf(before) == dmBackground && CoversScreen(before, Screen.Width, Screen.Height)) {
            GIFFillRect(Screen, Screen.Bounds(), 0);
            return start - 1;
        }
    }
    GIFFillRect(Screen, Screen.Bounds(), 0);
    return -1;
}

// The order matters: the shown frame is disposed of before the next one's area is saved, and
// saving comes before drawing. Right after StartOver the shown frame was never drawn and Saved is
// empty, so a dmPrevious disposal then changes nothing.
void TVsGIFComposition::Step(const TVsGIFFrameList& Frames, int Shown, const TVsGIFPixels& Screen,
                             TVsGIFSavedRect& Saved) {
    if (Shown >= 0) {
        const TVsGIFFrame& shown = *Frames.Frames(Shown);
        switch (DisposalOf(shown)) {
            // Cleared to transparent black, not to the picture's background colour.
            case dmBackground: GIFFillRect(Screen, GIFFrameRect(Screen, shown), 0); break;
            case dmPrevious: Saved.Restore(Screen); break;
            default: break;
        }
    }
    const TVsGIFFrame& next = *Frames.Frames(Shown + 1);
    if (DisposalOf(next) == dmPrevious) Saved.Save(Screen, GIFFrameRect(Screen, next));
    GIFDrawFrame(Screen, next);
}
