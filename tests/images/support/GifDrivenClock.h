#pragma once
// A clock and timers that the tests drive: the time moves only when a test moves it (or by a set
// step at every reading), and a timer fires only when the test fires it.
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

}  // namespace giftest
