// A GIF animation of 20 ms frames played for 2 s on the real clock and the platform's timer, as
// a host plays it: every step changes the picture, and the change draws it again. Each frame's
// lateness is the time from when it was due (its draw's start plus 20 ms) to its timer's step;
// the peer, in the same process, is the bare platform timer armed the same way (20 ms from the
// start of a draw of a bitmap of the same size), which is as early as any timer-driven frame
// can come. Reports the mean and worst lateness and the CPU time of each, and their ratios; the
// first step on its own, since its draw also makes the renderer. Both run warm: the process's
// first timer window and the clock's library, made and loaded once, are not timed.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchSupport.h"
#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFImage.h"
#include "images/gif/uVsGIFRenderer.h"
#include "platform/vcl/ExtCtrls.h"

namespace {

constexpr double kPlaySeconds = 2.0;
constexpr double kFrameSeconds = 0.020;
constexpr int kSize = 64, kFrames = 10;

double CpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t) { return double(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) * 1e-7; };
    return seconds(kernel) + seconds(user);
}

// Messages are dispatched until the time is up.
void RunMessagesFor(double seconds) {
    const double end = Now() + seconds;
    for (double now = Now(); now < end; now = Now()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD((end - now) * 1000) + 1, QS_ALLINPUT);
        Pump();
    }
}

struct Figures {
    int frames = 0;
    double firstMs = 0, meanMs = 0, worstMs = 0, cpuSeconds = 0;  // mean and worst after the first
};

// Lateness of each step against the start of the draw before it.
class Lateness {
public:
    void DrawStarts() { drawStart_ = Now(); }
    void Stepped() {
        const double late = Now() - (drawStart_ + kFrameSeconds);
        late_.push_back(late);
    }
    Figures Result(double cpu) const {
        Figures f;
        f.frames = int(late_.size());
        f.cpuSeconds = cpu;
        if (late_.empty()) return f;
        f.firstMs = late_[0] * 1000;
        for (size_t i = 1; i < late_.size(); ++i) {
            f.meanMs += late_[i] * 1000 / double(late_.size() - 1);
            f.worstMs = std::max(f.worstMs, late_[i] * 1000);
        }
        return f;
    }

private:
    double drawStart_ = 0;
    std::vector<double> late_;
};

// Ten frames of noise over the whole screen, each shown for 20 ms (5 hundredths at speed 300), without end.
std::unique_ptr<TVsGIFImage> Animation() {
    auto image = std::make_unique<TVsGIFImage>();
    uint32_t seed = 5;
    for (int k = 0; k < kFrames; ++k) {
        auto* frame = new TVsGIFFrame(image.get());
        for (int c = 0; c < 16; ++c) frame->ColorMap().Add(vcl::TColor((c * 16) | (k * 20) << 8 | (255 - c * 16) << 16));
        frame->SetBounds(0, 0, kSize, kSize);
        for (uint32_t i = 0; i < frame->DataSize(); ++i) {
            seed = seed * 1103515245u + 12345u;
            frame->Data()[i] = uint8_t((seed >> 16) & 15);
        }
        auto* gce = new TVsGIFGraphicControlExtension(frame);
        gce->SetDelay(5);
        if (k == 0) new TVsGIFLoopExtension(frame);
    }
    image->SetAnimationSpeed(300);
    image->SetAnimate(true);
    return image;
}

// The host: draws the picture again whenever it changes.
class Host {
public:
    Host() : image_(Animation()) {
        target_.SetPixelFormat(vcl::pf32bit);
        target_.SetSize(kSize, kSize);
        image_->OnChange = rtl::MakeMethod<&Host::Changed>(this);
    }
    Figures Play() {
        const double cpu = CpuSeconds();
        Draw();
        RunMessagesFor(kPlaySeconds);
        image_->StopDraw();
        return lateness_.Result(CpuSeconds() - cpu);
    }

private:
    void Draw() {
        lateness_.DrawStarts();
        target_.Canvas().StretchDraw(RECT{0, 0, kSize, kSize}, *image_);
    }
    void Changed(rtl::TPersistent*) {
        lateness_.Stepped();
        Draw();
    }

    std::unique_ptr<TVsGIFImage> image_;
    vcl::TBitmap target_;
    Lateness lateness_;
};

// The peer: the platform's timer, disarmed at each tick and armed again after a draw of a bitmap of
// the frame's size.
class BareTimer {
public:
    BareTimer() : timer_(nullptr) {
        source_.SetPixelFormat(vcl::pf32bit);
        source_.SetSize(kSize, kSize);
        target_.SetPixelFormat(vcl::pf32bit);
        target_.SetSize(kSize, kSize);
        timer_.SetEnabled(false);
        timer_.OnTimer = rtl::MakeMethod<&BareTimer::Tick>(this);
    }
    Figures Play() {
        const double cpu = CpuSeconds();
        Draw();
        RunMessagesFor(kPlaySeconds);
        timer_.SetEnabled(false);
        return lateness_.Result(CpuSeconds() - cpu);
    }

private:
    void Draw() {
        lateness_.DrawStarts();
        const double start = Now();
        target_.Canvas().Draw(0, 0, source_);
        const auto spent = UINT((Now() - start) * 1000);
        timer_.SetInterval(std::max<UINT>(1, UINT(kFrameSeconds * 1000) - std::min(spent, UINT(kFrameSeconds * 1000))));
        timer_.SetEnabled(true);
    }
    void Tick(rtl::TPersistent*) {
        timer_.SetEnabled(false);
        lateness_.Stepped();
        Draw();
    }

    vcl::TTimer timer_;
    vcl::TBitmap source_, target_;
    Lateness lateness_;
};

// The first timer window of the process (its class registered) and the clock's first reading.
void WarmUp() {
    vcl::TTimer timer(nullptr);
    struct Nothing {
        void Tick(rtl::TPersistent*) {}
    } nothing;
    timer.OnTimer = rtl::MakeMethod<&Nothing::Tick>(&nothing);
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    GIFSystemClock().Milliseconds();
}

void Report(const char* name, const Figures& f) {
    std::printf("%-20s steps %3d  lateness: first %6.2f ms, then mean %5.2f ms, worst %5.2f ms   CPU %5.3f s\n",
                name, f.frames, f.firstMs, f.meanMs, f.worstMs, f.cpuSeconds);
}

}  // namespace

int wmain() {
    return RunBench([] {
        std::printf("%d frames of %d x %d shown for %.0f ms each, played for %.1f s\n", kFrames, kSize, kSize,
                    kFrameSeconds * 1000, kPlaySeconds);
        WarmUp();
        const Figures ours = Host().Play();
        const Figures peer = BareTimer().Play();
        Report("GIF animation", ours);
        Report("bare platform timer", peer);
        std::printf("ratio to the peer: mean lateness %.2f, worst %.2f, CPU %.2f\n",
                    peer.meanMs > 0 ? ours.meanMs / peer.meanMs : 0.0, peer.worstMs > 0 ? ours.worstMs / peer.worstMs : 0.0,
                    peer.cpuSeconds > 0 ? ours.cpuSeconds / peer.cpuSeconds : 0.0);
    });
}
