#pragma once
// What a test does from inside a message loop it does not own (the plug-in's modal one), as a host's own
// timer would, and the bound that ends the test program when such a loop never ends.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <utility>

#include "platform/rtl/Handles.h"

namespace testsupport {

// Runs aOnce from inside whatever loop runs, shortly after construction; with Repeat, runs aStep every
// tick until it answers true.
class TDuringTheLoop {
public:
    struct TRepeat {};
    static constexpr TRepeat Repeat{};

    explicit TDuringTheLoop(std::function<void()> aOnce)
        : TDuringTheLoop(Repeat, [once = std::move(aOnce)] {
              if (once) once();
              return true;
          }) {}
    TDuringTheLoop(TRepeat, std::function<bool()> aStep) : step_(std::move(aStep)) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 50, &Fire);
    }
    ~TDuringTheLoop() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    TDuringTheLoop(const TDuringTheLoop&) = delete;
    TDuringTheLoop& operator=(const TDuringTheLoop&) = delete;

private:
    static void CALLBACK Fire(HWND, UINT, UINT_PTR aTimer, DWORD) {
        TDuringTheLoop* self = current_;
        // A step may run a loop of its own, in which this timer must not run it again.
        std::function<bool()> step = self ? std::exchange(self->step_, nullptr) : nullptr;
        if (!step) return;
        if (step())
            KillTimer(nullptr, aTimer);
        else if (current_ == self)
            self->step_ = std::move(step);
    }
    static inline TDuringTheLoop* current_ = nullptr;
    std::function<bool()> step_;
    UINT_PTR timer_ = 0;
};

// Ends the test program when the guarded calls have not come back within aMs: a modal loop left running
// would otherwise hold the test until ctest's own limit.
class TWatchdog {
public:
    TWatchdog(DWORD aMs, const char* aWhat)
        : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), ms_(aMs), what_(aWhat),
          thread_(CreateThread(nullptr, 0, &Watch, this, 0, nullptr)) {}
    ~TWatchdog() {
        SetEvent(done_.Get());
        WaitForSingleObject(thread_.Get(), INFINITE);
    }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

private:
    static DWORD WINAPI Watch(void* aSelf) {
        auto* self = static_cast<TWatchdog*>(aSelf);
        if (WaitForSingleObject(self->done_.Get(), self->ms_) == WAIT_TIMEOUT) {
            std::fprintf(stderr, "%s: no return after %lu ms\n", self->what_, self->ms_);
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 4);
        }
        return 0;
    }
    rtl::UniqueKernelHandle done_;
    DWORD ms_;
    const char* what_;
    rtl::UniqueKernelHandle thread_;
};

}  // namespace testsupport
