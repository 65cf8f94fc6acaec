// TVsGIFImage::GetBitmap32: a frame composed with the frames before it, as the logical screen
// shows it after that frame.
//
// What lies under frame k is decided by the disposal of frame k - 1: none (or an undefined value)
// keeps frame k - 1 as it was drawn; dmBackground keeps it with its rectangle cleared (the whole
// screen cleared when it covers the screen); dmPrevious returns to what lay under frame k - 1;
// a frame without graphic control clears the screen, as frame 0 starts from a clear screen. The
// frames are walked back once to the first clear screen and then drawn forward, so the work is
// one pass and the stack does not grow with the number of frames.
#include <vector>

#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFImage.h"
#include "images/uVsGraphicsHelper.h"
#include "platform/gr32/Bitmap32.h"

namespace {

struct ComposeStep {
    const TVsGIFFrame* Frame;
    bool ClearAfter;  // its rectangle is cleared once it was drawn (dmBackground)
};

// An opaque frame over the whole screen hides whatever lies under it.
bool CoversScreen(const TVsGIFFrame& frame, int screenWidth, int screenHeight) {
    return !frame.Empty() && !frame.Transparent() && frame.Left() == 0 && frame.Top() == 0 &&
           frame.Width() == screenWidth && frame.Height() == screenHeight;
}

// The steps after the clear screen, last frame first.
std::vector<ComposeStep> ComposeSteps(const TVsGIFFrameList& frames, int index, int screenWidth, int screenHeight) {
    std::vector<ComposeStep> steps;
    // True when the walk can stop: nothing under this frame shows.
    auto draw = [&](const TVsGIFFrame* frame, bool clearAfter) {
        steps.push_back({frame, clearAfter});
        return !clearAfter && CoversScreen(*frame, screenWidth, screenHeight);
    };
    if (draw(frames.Frames(index), false)) return steps;
    for (int k = index; k > 0; --k) {
        const TVsGIFFrame& previous = *frames.Frames(k - 1);
        const TVsGIFGraphicControlExtension* gce = previous.GraphicControlExtension();
        if (!gce) break;
        const RECT r = previous.BoundsRect();
        switch (gce->Disposal()) {
            case dmBackground:
                if (r.left == 0 && r.top == 0 && r.right == screenWidth && r.bottom == screenHeight) return steps;
                draw(&previous, true);
                break;
            case dmPrevious:
                // Frame k - 1 leaves no trace: what lay under it lies under frame k.
                break;
            default:
                if (draw(&previous, false)) return steps;
                break;
        }
    }
    return steps;
}

void CheckScreen(int width, int height) {
    if (int64_t(width) * int64_t(height) * 4 > INT32_MAX) RaiseGIFError(sScreenTooLarge);
}

// The two kinds of target: the whole screen cleared, a rectangle cleared, a frame put on it.
void ClearScreen(gr32::TBitmap32& target, int width, int height) {
    CheckScreen(width, height);
    try {
        target.SetSize(width, height);
    } catch (const rtl::EOutOfResources&) {
        RaiseGIFError(sScreenTooLarge);
    }
    target.Clear(0);
}

void ClearRect(gr32::TBitmap32& target, const RECT& r) { target.FillRectS(r.left, r.top, r.right, r.bottom, 0); }

void PutFrame(gr32::TBitmap32& target, TVsGIFFrame& frame) {
    gr32::TBitmap32 pixels;
    if (!frame.GetBitmap32(pixels)) return;
    target.SetDrawMode(gr32::dmBlend);
    pixels.SetDrawMode(gr32::dmBlend);
    target.Draw(frame.Left(), frame.Top(), pixels);
}

void ClearRect(vcl::TBitmap& target, const RECT& r) {
    target.Canvas().Brush() = vcl::TBrush{vcl::clBlack, vcl::bsSolid};
    target.Canvas().FillRect(r);
}

void ClearScreen(vcl::TBitmap& target, int width, int height) {
    CheckScreen(width, height);
    try {
        target.SetPixelFormat(vcl::pf32bit);
        target.SetSize(width, height);
    } catch (const rtl::EOutOfResources&) {
        RaiseGIFError(sScreenTooLarge);
    }
    if (!target.Empty()) ClearRect(target, RECT{0, 0, width, height});
}

void PutFrame(vcl::TBitmap& target, TVsGIFFrame& frame) {
    vcl::TBitmap pixels;
    if (!frame.GetBitmap32(pixels) || target.Empty()) return;
    if (frame.Transparent()) {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        TVsGraphicsHelper::AlphaBlend(target.Canvas().Handle(), frame.Left(), frame.Top(), pixels.Width(),
                                      pixels.Height(), pixels.Canvas().Handle(), 0, 0, pixels.Width(),
                                      pixels.Height(), blend);
    } else {
        target.Canvas().Draw(frame.Left(), frame.Top(), pixels);
    }
}

}  // namespace

template <class Target>
bool TVsGIFImage::Compose(int aIndex, Target& aBitmap) {
    if (Empty()) return false;
    const std::vector<ComposeStep> steps = ComposeSteps(FImages, aIndex, Width(), Height());
    ClearScreen(aBitmap, Width(), Height());
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        PutFrame(aBitmap, const_cast<TVsGIFFrame&>(*step->Frame));
        if (step->ClearAfter) ClearRect(aBitmap, step->Frame->BoundsRect());
    }
    return true;
}

bool TVsGIFImage::GetBitmap32(int aIndex, vcl::TBitmap& aBitmap) { return Compose(aIndex, aBitmap); }

bool TVsGIFImage::GetBitmap32(int aIndex, gr32::TBitmap32& aBitmap) { return Compose(aIndex, aBitmap); }
