/*
 * Puts GIF animation under a test's control and turns what is shown into comparable pixels. Timers
 * handed out by NewTimer enter themselves in the clock's list, and Fire calls the handler of the
 * first armed one there, so playback moves on without real waiting. PlayedScreens alternates
 * firing and drawing, ShownScreen gives a composed frame in the same 0xRRGGBB form, and
 * DifferentPixels counts where two such lists part.
 */
#include "tests/images/support/GifDrivenClock.h"

#include <algorithm>

#include "platform/gr32/Bitmap32.h"
#include "tests/images/support/PngSurface.h"

namespace giftest {

// The clock's list holds plain pointers while the caller of NewTimer owns the timer, so the
// destructor must take it out of the list, and the clock has to outlive its timers.
class DrivenClock::Timer : public TVsGIFAnimationTimer {
public:
    Timer(DrivenClock& clock, rtl::TNotifyEvent handler) : clock_(clock), handler_(handler) {
        clock_.timers_.push_back(this);
    }
    ~Timer() override { std::erase(clock_.timers_, this); }
    void SetInterval(UINT Milliseconds) override { interval_ = Milliseconds; }
    void SetEnabled(bool Value) override { enabled_ = Value; }

    DrivenClock& clock_;
    rtl::TNotifyEvent handler_;
    UINT interval_ = 1000;
    bool enabled_ = false;
};

uint32_t DrivenClock::Milliseconds() {
    const uint32_t t = now;
    now += step;
    return t;
}

std::unique_ptr<TVsGIFAnimationTimer> DrivenClock::NewTimer(rtl::TNotifyEvent OnTimer) {
    return std::make_unique<Timer>(*this, OnTimer);
}

std::optional<UINT> DrivenClock::Armed() const {
    for (const Timer* t : timers_)
        if (t->enabled_ && t->interval_ > 0) return t->interval_;
    return std::nullopt;
}

bool DrivenClock::Fire() {
    for (Timer* t : timers_)
        if (t->enabled_ && t->interval_ > 0) {
            // The handler may free the timer: nothing of it is touched afterwards.
            const rtl::TNotifyEvent handler = t->handler_;
            // A handler may also add or remove timers, which would invalidate the loop's iterator,
            // so Fire returns right after the call.
            handler(nullptr);
            return true;
        }
    return false;
}

namespace {
// Red equals blue here, so the same number serves as a TColor and as 0xRRGGBB.
constexpr vcl::TColor kMagenta = 0xFF00FF;
}

std::vector<std::vector<uint32_t>> PlayedScreens(DrivenImage& image, DrivenClock& clock) {
    image.SetAnimate(true);
    image.SetTransparent(false);
    image.SetDrawBackgroundColor(kMagenta);
    pngtest::Surface s(image.Width(), image.Height());
    // Where a picture of one frame does not draw, the host's canvas shows: the same colour.
    s.Fill(0xFF000000u | kMagenta);
    const RECT all{0, 0, image.Width(), image.Height()};
    int shown = 0;
    for (int i = 0; i < image.Images().Count(); ++i) shown += !image.Images().Frames(i)->Empty();
    std::vector<std::vector<uint32_t>> screens;
    for (int k = 0; k < shown; ++k) {
        // The first screen needs no firing; if no timer is armed later on, the list comes back
        // shorter than shown.
        if (k > 0 && !clock.Fire()) break;
        s.Canvas().StretchDraw(all, image);
        std::vector<uint32_t> pixels = s.Pixels();
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
        screens.push_back(std::move(pixels));
    }
    return screens;
}

std::vector<uint32_t> ShownScreen(TVsGIFImage& image, int Index) {
    gr32::TBitmap32 composed;
    if (!image.GetBitmap32(Index, composed)) return {};
    std::vector<uint32_t> out;
    for (int y = 0; y < composed.Height(); ++y)
        for (int x = 0; x < composed.Width(); ++x) {
            const uint32_t v = *composed.GetPixelPtr(x, y);
            // A value of 0 counts as transparent; opaque black is 0xFF000000, so it stays black.
            out.push_back(v ? v & 0xFFFFFF : 0xFF00FF);
        }
    return out;
}

size_t DifferentPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

}  // namespace giftest
