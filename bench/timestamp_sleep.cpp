// The time stamps' sleeps against the system's Sleep for the milliseconds they should come to, in one
// process: the mean real duration of each and their ratio. SleepTo is set against a Sleep of its distance.
#include <windows.h>

#include <cstdio>

#include "bench/BenchClock.h"
#include "localisation/drawing/uRQTimeStamp.h"

namespace {

constexpr int kRuns = 100;

template <typename F>
double MeanMs(F&& sleep) {
    const double start = Now();
    for (int i = 0; i < kRuns; ++i) sleep();
    return (Now() - start) * 1000 / kRuns;
}

void Report(const char* name, double ours, double peer) {
    std::printf("%-16s %8.3f ms   Sleep peer %8.3f ms   ratio %.3f\n", name, ours, peer, peer > 0 ? ours / peer : 0.0);
}

}  // namespace

int wmain() {
    InitializeTimeStampUnit();
    std::printf("counter period %lld ps, %d runs each\n", static_cast<long long>(TimeStampPeriod()), kRuns);
    Report("SleepMs(3)", MeanMs([] { TRQTimeStamp::SleepMs(3); }), MeanMs([] { Sleep(3); }));
    Report("SleepUs(1600)", MeanMs([] { TRQTimeStamp::SleepUs(1600); }), MeanMs([] { Sleep(2); }));
    Report("SleepUs(400)", MeanMs([] { TRQTimeStamp::SleepUs(400); }), MeanMs([] { Sleep(0); }));
    Report("SleepTo(+5 ms)", MeanMs([] {
               TRQTimeStamp target(true);
               target.AddSeconds(0.005);
               TRQTimeStamp::SleepTo(target);
           }),
           MeanMs([] { Sleep(5); }));
    return 0;
}
