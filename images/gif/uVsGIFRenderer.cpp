#include "images/gif/uVsGIFRenderer.h"

#include <mmsystem.h>

#include <algorithm>

#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFImage.h"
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
            if (FLoopMax != 0 && FLoopCount >= FLoopMax) break;
            DoSetFrameIndex(0);
            DoLoop();
        }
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
    FBackground.reset();
    FPreviousBuffer.reset();
}

vcl::TBitmap* TVsGIFRenderer::GetBitmap() {
    Render();
    return FBuffer.get();
}

void TVsGIFRenderer::Changed() { TVsGIFCustomRenderer::Changed(); }

void TVsGIFRenderer::Reset() {
    FHalted = false;
    TVsGIFCustomRenderer::Reset();
    FPrevDisposal = dmNoDisposal;
}

void TVsGIFRenderer::DoLoop() {
    if (GIFClearOnLoop) FPrevDisposal = dmBackground;
}

void TVsGIFRenderer::DoNextFrame() {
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
    FFrameDelay = int((scaled + FSpeed / 2) / FSpeed);
}

void TVsGIFRenderer::FillBehind(vcl::TBitmap& Bitmap, bool FromCanvas) {
    const RECT all{0, 0, Bitmap.Width(), Bitmap.Height()};
    if (Bitmap.Empty()) return;
    vcl::TCanvas& canvas = Bitmap.Canvas();
    if (FromCanvas && FCanvas) {
        canvas.CopyMode = SRCCOPY;
        canvas.CopyRect(all, *FCanvas, FDestRect);
    } else {
        canvas.Brush() = vcl::TBrush{FBackgroundColor, vcl::bsSolid};
        canvas.FillRect(all);
    }
}

void TVsGIFRenderer::Setup() {
    TVsGIFCustomRenderer::Setup();
    const int width = std::max<LONG>(0, FDestRect.right - FDestRect.left);
    const int height = std::max<LONG>(0, FDestRect.bottom - FDestRect.top);
    FBuffer->SetSize(width, height);
    FBuffer->Canvas().CopyMode = SRCCOPY;

    const TVsGIFFrameList& frames = FImage->Images();
    bool loopFound = false;
    for (int i = 0; i < frames.Count() && !loopFound; ++i) {
        const TVsGIFExtensionList& list = frames.Frames(i)->Extensions();
        for (int j = 0; j < list.Count() && !loopFound; ++j)
            if (const auto* loop = dynamic_cast<const TVsGIFLoopExtension*>(list.Extensions(j))) {
                FLoopMax = loop->Loops();
                loopFound = true;
            }
    }

    const bool behindFromCanvas = FTransparent && FImage->IsTransparent();
    if (FAnimate) {
        bool background = GIFClearOnLoop, previous = false;
        for (int i = 0; i < frames.Count(); ++i)
            if (const TVsGIFGraphicControlExtension* gce = frames.Frames(i)->GraphicControlExtension()) {
                background = background || gce->Disposal() == dmBackground;
                previous = previous || gce->Disposal() == dmPrevious;
            }
        if (background && FTransparent) {
            FBackground = std::make_unique<vcl::TBitmap>();
            FBackground->SetSize(width, height);
            FillBehind(*FBackground, behindFromCanvas);
        } else {
            FBackground.reset();
        }
        if (previous) {
            FPreviousBuffer = std::make_unique<vcl::TBitmap>();
            FPreviousBuffer->SetSize(width, height);
            FillBehind(*FPreviousBuffer, true);
        } else {
            FPreviousBuffer.reset();
        }
    }
    FillBehind(*FBuffer, behindFromCanvas);
}

void TVsGIFRenderer::RestoreBackground() {
    if (!FPrevFrame) return;
    const RECT r = FPrevFrame->ScaleRect(RECT{0, 0, FBuffer->Width(), FBuffer->Height()});
    vcl::TCanvas& canvas = FBuffer->Canvas();
    if (FTransparent && FImage->IsTransparent() && FBackground) {
        canvas.CopyMode = SRCCOPY;
        canvas.CopyRect(r, FBackground->Canvas(), r);
    } else {
        canvas.Brush() = vcl::TBrush{FBackgroundColor, vcl::bsSolid};
        canvas.FillRect(r);
    }
}

void TVsGIFRenderer::Render() {
    CheckChange();
    if (!FNeedRender || !FFrame) return;
    if (FBuffer->Empty()) {
        FNeedRender = false;
        return;
    }
    vcl::TCanvas& canvas = FBuffer->Canvas();
    const RECT all{0, 0, FBuffer->Width(), FBuffer->Height()};
    switch (FPrevDisposal) {
        case dmBackground: RestoreBackground(); break;
        case dmPrevious:
            if (FPreviousBuffer) canvas.CopyRect(all, FPreviousBuffer->Canvas(), all);
            break;
        default: break;
    }
    // Saved once the previous frame was disposed of, so that restoring returns to what lay under
    // this frame, as the picture's composition of frames does.
    if (FDisposal == dmPrevious && FPrevDisposal != dmPrevious && FPreviousBuffer)
        FPreviousBuffer->Canvas().CopyRect(all, canvas, all);
    if (!FFrame->Empty()) {
        HPALETTE palette = FFrame->Palette();
        if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
        const HDC dc = canvas.Handle();
        rtl::ScopedSelectPalette selected(dc, palette);
        RealizePalette(dc);
        FFrame->Draw(canvas, all, true, false);
    }
    FNeedRender = false;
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
    DisarmTimer();
    FAnimationTimer.reset();
    TVsGIFCustomRenderer::StopAnimation();
}

void TVsGIFRenderer::HaltAnimation() {
    DisarmTimer();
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
    FNeedTimer = true;
    NextFrame();
    // Last: the change makes the host draw again, and a handler may free the picture and this renderer.
    FImage->Changed(this);
}
