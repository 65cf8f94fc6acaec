#include "tests/images/support/GifDrivenClock.h"

#include <algorithm>

namespace giftest {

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
            handler(nullptr);
            return true;
        }
    return false;
}

}  // namespace giftest
