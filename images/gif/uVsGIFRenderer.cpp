/*
 * Draws a GIF picture onto a canvas and plays its frames in time. Draw prepares a buffer when the
 * canvas or rectangle changes, Render composes the current frame into it over what earlier frames
 * left, and the result is stretched onto the canvas. Draw then arms a timer for the rest of the
 * frame's display time; the timer's event steps to the next frame and reports a change, so that
 * the host draws again and the cycle goes on. Setters only mark a change, and the next Render
 * starts the sequence over.
 */
#include "images/gif/uVsGIFRenderer.h"

#include <mmsystem.h>

#include <algorithm>

#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFImage.h"
#include "images/uVsImageGeometry.h"
#include "platform/rtl/DelayedLibrary.h"
#include "platform/vcl/ExtCtrls.h"

namespace {

// Loaded at the first animated draw: the library's start reads no clock.
constinit rtl::TDelayedLibrary multimediaLibrary(L"winmm.dll");

class SystemTimer final : public TVsGIFAnimationTimer {
public:
    explicit SystemTimer(rtl::TNotifyEvent OnTimer) : FTimer(nullptr) {
        FTimer.SetEnabled(false);
        FTimer.OnTimer = OnTimer;
    }
    void SetInterval(UINT Milliseconds) override { FTimer.SetInterval(Milliseconds); }
    void SetEnabled(bool Value) override { FTimer.SetEnabled(Value); }

private:
    vcl::TTimer FTimer;
};

class SystemClock final : public TVsGIFAnimationClock {
public:
    // Both sources count milliseconds in 32 bits and wrap after about 49.7 days, so a reading has
    // meaning only as an unsigned difference from another one.
    uint32_t Milliseconds() override {
        if (const auto time = multimediaLibrary.Proc<decltype(&::timeGetTime)>("timeGetTime")) return time();
        return GetTickCount();
    }
    std::unique_ptr<TVsGIFAnimationTimer> NewTimer(rtl::TNotifyEvent OnTimer) override {
        return std::make_unique<SystemTimer>(OnTimer);
    }
};

constinit SystemClock systemClock;

}  // namespace

TVsGIFAnimationClock& GIFSystemClock() noexcept { return systemClock; }

// ---------------------------------------------------------------------------------------------------------
// TVsGIFCustomRenderer

TVsGIFCustomRenderer::TVsGIFCustomRenderer(TVsGIFImage* AImage) : FImage(AImage) {
    FSpeed = 100;
    // Resolves to this class's own version, since the derived part does not exist yet during
    // construction. It leaves FChanged set, so the first Render begins with a Reset.
    Changed();
}

void TVsGIFCustomRenderer::SetAnimate(bool Value) {
    if (Value == FAnimate) return;
    FAnimate = Value;
    Changed();
}

void TVsGIFCustomRenderer::SetBackgroundColor(vcl::TColor Value) {
    if (Value == FBackgroundColor) return;
    FBackgroundColor = Value;
    Changed();
}

void TVsGIFCustomRenderer::SetSpeed(int Value) {
    if (Value == FSpeed) return;
    FSpeed = Value;
    Changed();
}

void TVsGIFCustomRenderer::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    Changed();
}

void TVsGIFCustomRenderer::DoSetFrameIndex(int Index) {
    if (Index == FFrameIndex) return;
    FFrame = Index == -1 ? nullptr : FImage->Images().Frames(Index);
    FFrameIndex = Index;
}

void TVsGIFCustomRenderer::SetFrameIndex(int Value) {
    if (Value == FFrameIndex) return;
    DoSetFrameIndex(Value);
    Changed();
}

void TVsGIFCustomRenderer::Changed() {
    StopAnimation();
    FChanged = true;
}

void TVsGIFCustomRenderer::CheckChange() {
    if (!FChanged) return;
    FChanged = false;
    Reset();
}

void TVsGIFCustomRenderer::Reset() {
    StopAnimation();
    FLoopCount = 0;
    DoSetFrameIndex(-1);
    NextFrame();
    FChanged = false;
}

void TVsGIFCustomRenderer::NextFrame() {
    if (FImage->Images().Count() == 0)
        DoSetFrameIndex(-1);
    else
        DoNextFrame();
}

void TVsGIFCustomRenderer::DoNextFrame() {
    const int first = FFrameIndex;
    TVsGIFFrame* const shown = FFrame;
    const int count = FImage->Images().Count();
    // Frames without image data are stepped over. Coming round to the frame shown, or going round
    // once without finding image data at all, leaves nothing to step to: the animation halts
    // rather than turning round the empty frames at every tick.
    for (int stepped = 1;; ++stepped) {
        if (FFrameIndex < count - 1) {
            DoSetFrameIndex(FFrameIndex + 1);
        } else {
            ++FLoopCount;
            // A limit of 0 loops without end. The count rises at each wrap, so a limit of 1 stops
            // at the first attempt to pass the last frame.
            if (FLoopMax != 0 && FLoopCount >= FLoopMax) break;
            DoSetFrameIndex(0);
            DoLoop();
        }
        // If only frame 1 of three has data, a step from 1 passes 2 and 0 and ends on meeting 1
        // again. From -1 there is no frame to meet, so the step count ends the search: two empty
        // frames stop it at the third step.
        if (FFrameIndex == first || stepped > count) break;
        if (!FFrame->Empty()) return;
    }
    HaltAnimation();
    // The last frame shown stays current.
    if (FFrame && FFrame->Empty() && shown && !shown->Empty()) DoSetFrameIndex(first);
}

void TVsGIFCustomRenderer::Setup() {
    FBackgroundColor = FImage->EffectiveBackgroundColor();
    FLoopMax = 1;
    Changed();
}

void TVsGIFCustomRenderer::Draw(vcl::TCanvas& ACanvas, const RECT& Rect) {
    if (&ACanvas != FCanvas || !EqualRect(&Rect, &FDestRect)) {
        Reset();
        FCanvas = &ACanvas;
        FDestRect = Rect;
        // Runs after the canvas and rectangle are stored, because the derived Setup reads both. It
        // also marks a change, so GetBitmap below resets once more, now with the new loop limit.
        Setup();
    }
    if (vcl::TBitmap* bitmap = GetBitmap()) ACanvas.StretchDraw(Rect, *bitmap);
}

void TVsGIFCustomRenderer::StartAnimation() { FAnimating = true; }

void TVsGIFCustomRenderer::StopAnimation() { FAnimating = false; }

// ---------------------------------------------------------------------------------------------------------
// TVsGIFRenderer

TVsGIFRenderer::TVsGIFRenderer(TVsGIFImage* AImage, TVsGIFAnimationClock& AClock)
    : TVsGIFCustomRenderer(AImage), FBuffer(std::make_unique<vcl::TBitmap>()), FClock(AClock) {}

TVsGIFRenderer::~TVsGIFRenderer() { ReleaseBuffers(); }

void TVsGIFRenderer::ReleaseBuffers() noexcept {
    StopAnimation();
    FBackground.clear();
    FPreviousBuffer.Clear();
}

vcl::TBitmap* TVsGIFRenderer::GetBitmap() {
    Render();
    return FBuffer.get();
}

void TVsGIFRenderer::Changed() { TVsGIFCustomRenderer::Changed(); }

void TVsGIFRenderer::Reset() {
    FHalted = false;
    TVsGIFCustomRenderer::Reset();
    // Comes after the inherited Reset, whose step to the first frame copies the old FDisposal into
    // FPrevDisposal. Otherwise the first frame would begin with a disposal left over from the
    // earlier run.
    FPrevDisposal = dmNoDisposal;
}

void TVsGIFRenderer::DoLoop() {
    if (GIFClearOnLoop) FPrevDisposal = dmBackground;
}

void TVsGIFRenderer::DoNextFrame() {
    // Taken before the inherited step, because DoLoop runs inside it and may replace FPrevDisposal
    // with dmBackground. Empty frames passed over in that step leave no disposal of their own.
    FPrevDisposal = FDisposal;
    FPrevFrame = FFrame;
    TVsGIFCustomRenderer::DoNextFrame();
    FNeedRender = true;
    int delay = GIFDefaultDelay;
    FDisposal = dmNoDisposal;
    if (const TVsGIFGraphicControlExtension* gce = FFrame ? FFrame->GraphicControlExtension() : nullptr) {
        FDisposal = gce->Disposal();
        if (gce->Delay() != 0) delay = gce->Delay();
    }
    delay = std::clamp(delay, GIFMinimumDelay, GIFMaximumDelay);
    // At speed 0 the animation stands still (Draw arms no timer); there is no display time.
    if (FSpeed <= 0) {
        FFrameDelay = 0;
        return;
    }
    const int64_t scaled = int64_t(delay) * GIFDelayMultiplier * 100;
    // Adding half the speed rounds to the nearest: a delay times multiplier of 200 at speed 300
    // gives 20150 / 300 = 67, where plain division would give 66.
    FFrameDelay = int((scaled + FSpeed / 2) / FSpeed);
}

TVsGIFPixels TVsGIFRenderer::BufferPixels() {
    if (FBuffer->Empty()) return {};
    const int height = FBuffer->Height();
    auto* first = static_cast<uint32_t*>(FBuffer->ScanLine(0));
    // The stride counts pixels, not bytes, and is negative where rows are stored bottom-up. A
    // buffer of one row has no second row to measure against, so its width serves.
    const ptrdiff_t stride = height > 1 ? static_cast<uint32_t*>(FBuffer->ScanLine(1)) - first : FBuffer->Width();
    return {first, stride, FBuffer->Width(), height};
}

namespace {

uint32_t PixelOf(vcl::TColor colour) noexcept {
    const COLORREF c = vcl::ColorToRGB(colour);
    // COLORREF keeps red in the low byte and the buffer keeps blue there, so the two trade places:
    // 0x000000FF becomes 0xFFFF0000, with full alpha.
    return 0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

}  // namespace

void TVsGIFRenderer::Setup() {
    TVsGIFCustomRenderer::Setup();
    // The buffer has the rectangle's size, which must be one a picture may take.
    const TVsRect64 dest = VsNormalized(FDestRect);
    GIFCheckScreen(dest.Width(), dest.Height());
    const int width = int(dest.Width()), height = int(dest.Height());
    try {
        FBuffer->SetPixelFormat(vcl::pf32bit);
        FBuffer->SetSize(width, height);
    } catch (const rtl::EOutOfResources&) {
        RaiseGIFOutOfMemory();
    }
    FBuffer->Canvas().CopyMode = SRCCOPY;

    const TVsGIFFrameList& frames = FImage->Images();
    bool loopFound = false;
    for (int i = 0; i < frames.Count() && !loopFound; ++i) {
        const TVsGIFExtensionList& list = frames.Frames(i)->Extensions();
        for (int j = 0; j < list.Count() && !loopFound; ++j)
            if (const auto* loop = dynamic_cast<const TVsGIFLoopExtension*>(list.Extensions(j))) {
                // The first loop extension in frame order decides. Without one, the limit of 1 set
                // by the inherited Setup stands and the frames play once.
                FLoopMax = loop->Loops();
                loopFound = true;
            }
    }

    // The buffer starts from what lies behind the picture.
    FBehindFromCanvas = FTransparent && FImage->IsTransparent() && FCanvas;
    const TVsGIFPixels pixels = BufferPixels();
    if (FBehindFromCanvas && pixels.Row0)
        FBuffer->Canvas().CopyRect(RECT{0, 0, width, height}, *FCanvas, FDestRect);
    else
        GIFFillRect(pixels, pixels.Bounds(), PixelOf(FBackgroundColor));
    FBackground.clear();
    FPreviousBuffer.Clear();
    // A copy of what lies behind is kept only when something may be cleared back to it: a frame
    // with disposal dmBackground, or the wrap of a loop under GIFClearOnLoop.
    if (FAnimate && FBehindFromCanvas && pixels.Row0) {
        bool background = GIFClearOnLoop;
        for (int i = 0; i < frames.Count() && !background; ++i)
            if (const TVsGIFGraphicControlExtension* gce = frames.Frames(i)->GraphicControlExtension())
                background = gce->Disposal() == dmBackground;
        if (background) {
            const TVsGIFPixels fresh = BufferPixels();
            FBackground.resize(size_t(width) * size_t(height));
            GIFCopyRect(TVsGIFPixels{FBackground.data(), width, width, height}, fresh, fresh.Bounds());
        }
    }
}

void TVsGIFRenderer::RestoreBackground(const TVsGIFPixels& Pixels) {
    if (!FPrevFrame) return;
    const RECT r = GIFFrameRect(Pixels, *FPrevFrame);
    if (FBehindFromCanvas && !FBackground.empty())
        GIFCopyRect(Pixels, TVsGIFPixels{FBackground.data(), Pixels.Width, Pixels.Width, Pixels.Height}, r);
    else
        GIFFillRect(Pixels, r, PixelOf(FBackgroundColor));
}

void TVsGIFRenderer::Render() {
    CheckChange();
    if (!FNeedRender || !FFrame) return;
    // A frame goes into the buffer once per step. A repaint between ticks reuses the buffer and
    // does not dispose of the previous frame a second time.
    FNeedRender = false;
    const TVsGIFPixels pixels = BufferPixels();
    if (!pixels.Row0) return;
    switch (FPrevDisposal) {
        case dmBackground: RestoreBackground(pixels); break;
        case dmPrevious: FPreviousBuffer.Restore(pixels); break;
        default: break;
    }
    // Saved once the previous frame was disposed of, so that restoring returns to what lay under
    // this frame, as the picture's composition of frames does.
    if (FDisposal == dmPrevious) FPreviousBuffer.Save(pixels, GIFFrameRect(pixels, *FFrame));
    GIFDrawFrame(pixels, *FFrame);
}

void TVsGIFRenderer::Draw(vcl::TCanvas& ACanvas, const RECT& Rect) {
    const uint32_t start = FClock.Milliseconds();
    TVsGIFCustomRenderer::Draw(ACanvas, Rect);
    if (!FAnimate || FSpeed <= 0 || FImage->Images().Count() == 0) return;
    if (!FAnimating) StartAnimation();
    if (FAnimating && FNeedTimer) {
        // The time spent drawing counts against the frame's display time.
        const uint32_t spent = FClock.Milliseconds() - start;
        const auto delay = uint32_t(FFrameDelay);
        // With 80 ms to show and 30 spent, the timer gets 50; with 80 or more spent it gets 1, so
        // the next frame follows at once. The unsigned difference stays right across a wrap of the
        // clock.
        ArmTimer(spent < delay ? delay - spent : 1);
    }
}

void TVsGIFRenderer::StartAnimation() {
    if (FAnimating) return;
    TVsGIFCustomRenderer::StartAnimation();
    FAnimationTimer = FClock.NewTimer(rtl::MakeMethod<&TVsGIFRenderer::AnimationTimerEvent>(this));
    FNeedTimer = !FHalted;
}

void TVsGIFRenderer::StopAnimation() {
    if (!FAnimating) return;
    // Has to precede the inherited call: DisarmTimer switches the timer off only while FAnimating
    // is still true.
    DisarmTimer();
    FAnimationTimer.reset();
    TVsGIFCustomRenderer::StopAnimation();
}

void TVsGIFRenderer::HaltAnimation() {
    DisarmTimer();
    // FAnimating stays true, so Draw does not call StartAnimation again; Reset lifts the halt.
    FHalted = true;
}

void TVsGIFRenderer::ArmTimer(UINT Interval) {
    if (!FAnimating) return;
    FAnimationTimer->SetInterval(Interval);
    FAnimationTimer->SetEnabled(true);
    FNeedTimer = false;
}

void TVsGIFRenderer::DisarmTimer() {
    if (FAnimating && FAnimationTimer) FAnimationTimer->SetEnabled(false);
    FNeedTimer = false;
}

void TVsGIFRenderer::AnimationTimerEvent(rtl::TPersistent*) {
    DisarmTimer();
    // Set before the step, since HaltAnimation clears it when there is no frame to go on to. Only
    // Draw arms the timer again, so a picture that is not redrawn stands still.
    FNeedTimer = true;
    NextFrame();
    // Last: the change makes the host draw again, and a handler may free the picture and this renderer.
    FImage->Changed(this);
}
