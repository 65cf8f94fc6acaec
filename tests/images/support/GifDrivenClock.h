#pragma once
// A clock and timers that the tests drive: the time moves only when a test moves it (or by a set
// step at every reading), and a timer fires only when the test fires it; and a host that plays a
// picture on them.
#include <optional>
#include <vector>

#include "images/gif/uVsGIFImage.h"
#include "images/gif/uVsGIFRenderer.h"

namespace giftest {

class DrivenClock : public TVsGIFAnimationClock {
public:
    // Outlives every picture whose renderers it times.
    DrivenClock() = default;
    DrivenClock(const DrivenClock&) = delete;
    DrivenClock& operator=(const DrivenClock&) = delete;

    uint32_t Milliseconds() override;
    std::unique_ptr<TVsGIFAnimationTimer> NewTimer(rtl::TNotifyEvent OnTimer) override;

    // Milliseconds the clock moves on after each reading.
    uint32_t step = 0;
    uint32_t now = 0;
    // The interval of the enabled timer; none when no timer is armed.
    std::optional<UINT> Armed() const;
    int LiveTimers() const { return int(timers_.size()); }
    // Calls the handler of the enabled timer; false when none is armed.
    bool Fire();

private:
    class Timer;
    std::vector<Timer*> timers_;
};

// A picture whose renderers run on a driven clock.
class DrivenImage : public TVsGIFImage {
public:
    explicit DrivenImage(DrivenClock& clock) : clock_(clock) {}

protected:
    TVsGIFAnimationClock& AnimationClock() override { return clock_; }

private:
    DrivenClock& clock_;
};

// What a host shows of the animation at its size after each frame of its first play (one entry per
// frame with image data): the picture drawn opaque over a magenta background, 0xRRGGBB a pixel.
std::vector<std::vector<uint32_t>> PlayedScreens(DrivenImage& image, DrivenClock& clock);
// The picture's composition of frame Index as that host shows it: transparent pixels magenta.
std::vector<uint32_t> ShownScreen(TVsGIFImage& image, int Index);
// How many pixels of two screens differ (every one when their sizes differ).
size_t DifferentPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

}  // namespace giftest
