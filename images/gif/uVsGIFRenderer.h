#pragma once
// The animation renderer: the frames composed one after the other into a buffer of the
// destination's size, each frame's disposal applied before the next, timed by a timer and
// following the loop count; and the clock and timers it runs on.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "images/gif/uVsGIFScreen.h"
#include "images/gif/uVsGIFTypes.h"
#include "platform/rtl/Method.h"
#include "platform/vcl/Graphics.h"

class TVsGIFImage;
class TVsGIFFrame;

// A timer that calls its handler through the messages of the thread that made it.
class TVsGIFAnimationTimer {
public:
    virtual ~TVsGIFAnimationTimer() = default;
    virtual void SetInterval(UINT Milliseconds) = 0;
    virtual void SetEnabled(bool Value) = 0;
};

// What an animation reads the time from and times its frames with.
class TVsGIFAnimationClock {
public:
    // Milliseconds, wrapping round at 2^32.
    virtual uint32_t Milliseconds() = 0;
    // A disabled timer that calls OnTimer.
    virtual std::unique_ptr<TVsGIFAnimationTimer> NewTimer(rtl::TNotifyEvent OnTimer) = 0;

protected:
    ~TVsGIFAnimationClock() = default;
};

// The multimedia timer's time (its library loaded on first use) and the platform's timer.
TVsGIFAnimationClock& GIFSystemClock() noexcept;

// Milliseconds shown per hundredth of a second of a frame's delay.
inline constexpr int GIFDelayMultiplier = 12;
// Delays in hundredths: for a frame without graphic control or with delay 0, and the limits.
inline constexpr int GIFDefaultDelay = 10;
inline constexpr int GIFMinimumDelay = 3;
inline constexpr int GIFMaximumDelay = 1000;
// A new play starts with the last frame's area restored to what lies behind the picture.
inline constexpr bool GIFClearOnLoop = true;

// The frame stepping and the settings of an animation.
class TVsGIFCustomRenderer : public rtl::TPersistent {
public:
    explicit TVsGIFCustomRenderer(TVsGIFImage* AImage);
    TVsGIFCustomRenderer(const TVsGIFCustomRenderer&) = delete;
    TVsGIFCustomRenderer& operator=(const TVsGIFCustomRenderer&) = delete;

    // A setter that changes its value stops the animation; the next rendering starts again at frame 0.
    virtual void SetAnimate(bool Value);
    virtual void SetBackgroundColor(vcl::TColor Value);
    virtual void SetSpeed(int Value);
    virtual void SetTransparent(bool Value);
    virtual void SetFrameIndex(int Value);
    // The picture as it stands at the current frame.
    virtual vcl::TBitmap* GetBitmap() = 0;

    // A new canvas or rectangle starts again at frame 0; then the current frame is drawn into Rect.
    virtual void Draw(vcl::TCanvas& ACanvas, const RECT& Rect);
    virtual void NextFrame();
    virtual void StartAnimation();
    virtual void StopAnimation();
    // Stops at the end of the last play.
    virtual void HaltAnimation() {}

    bool Animate() const noexcept { return FAnimate; }
    vcl::TColor BackgroundColor() const noexcept { return FBackgroundColor; }
    int Speed() const noexcept { return FSpeed; }
    bool Transparent() const noexcept { return FTransparent; }
    // -1 before the first step.
    int FrameIndex() const noexcept { return FFrameIndex; }
    bool Animating() const noexcept { return FAnimating; }
    // Plays allowed (0: without end) and plays completed.
    int LoopMax() const noexcept { return FLoopMax; }
    int LoopCount() const noexcept { return FLoopCount; }

protected:
    // Makes Index current (-1: none) without signalling a change.
    virtual void DoSetFrameIndex(int Index);
    virtual void Changed();
    virtual void CheckChange();
    virtual void Reset();
    virtual void DoLoop() {}
    virtual void DoNextFrame();
    // Prepares for the canvas and rectangle of the last draw.
    virtual void Setup();

    bool FTransparent = false;
    bool FAnimate = false;
    TVsGIFImage* FImage;
    vcl::TCanvas* FCanvas = nullptr;
    RECT FDestRect{};
    vcl::TColor FBackgroundColor = vcl::clNone;
    int FSpeed = 100;
    TVsGIFFrame* FFrame = nullptr;
    int FFrameIndex = -1;
    bool FChanged = false;
    int FLoopMax = 1;
    int FLoopCount = 0;
    bool FAnimating = false;
};

// The renderer with its buffers and its timer. Frames are drawn from their indices straight into the
// pixels of its one buffer bitmap, so it holds the same few graphics objects however many frames it plays.
class TVsGIFRenderer : public TVsGIFCustomRenderer {
public:
    explicit TVsGIFRenderer(TVsGIFImage* AImage, TVsGIFAnimationClock& AClock = GIFSystemClock());
    ~TVsGIFRenderer() override;

    vcl::TBitmap* GetBitmap() override;
    // Arms the timer with what is left of the current frame's display time once it is drawn.
    void Draw(vcl::TCanvas& ACanvas, const RECT& Rect) override;
    void StartAnimation() override;
    void StopAnimation() override;
    void HaltAnimation() override;

    // Display time of the current frame in milliseconds.
    int FrameDelay() const noexcept { return FFrameDelay; }

protected:
    void Changed() override;
    void Reset() override;
    void DoLoop() override;
    void DoNextFrame() override;
    void Setup() override;

private:
    void ReleaseBuffers() noexcept;
    void ArmTimer(UINT Interval);
    void DisarmTimer();
    void AnimationTimerEvent(rtl::TPersistent* Sender);
    // Brings the buffer to the current frame.
    void Render();
    void RestoreBackground(const TVsGIFPixels& Pixels);
    // The buffer's pixels; none while it is empty.
    TVsGIFPixels BufferPixels();

    // What lies behind the picture when it is transparent and a frame clears its area: the canvas
    // under the rectangle as the first draw found it.
    std::vector<uint32_t> FBackground;
    TVsGIFDisposalMethod FDisposal = dmNoDisposal;
    TVsGIFDisposalMethod FPrevDisposal = dmNoDisposal;
    TVsGIFFrame* FPrevFrame = nullptr;
    // What the current frame covers, as it was before the frame was drawn (for dmPrevious).
    TVsGIFSavedRect FPreviousBuffer;
    // The picture as it stands at the current frame: 32 bits a pixel, the destination's size.
    std::unique_ptr<vcl::TBitmap> FBuffer;
    // What lies behind comes from the canvas (a transparent picture drawn transparently), else it is
    // the background colour.
    bool FBehindFromCanvas = false;
    int FFrameDelay = 0;
    bool FNeedRender = false;
    std::unique_ptr<TVsGIFAnimationTimer> FAnimationTimer;
    bool FNeedTimer = false;
    TVsGIFAnimationClock& FClock;
    // Halted until the next reset, also across a stop and a start.
    bool FHalted = false;
};
