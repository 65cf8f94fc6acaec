#pragma once
// Wall-clock seconds from the performance counter, and the median or best of several runs, for timing
// inside a benchmark program.
#include <windows.h>

#include <algorithm>
#include <vector>

inline double Now() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline double Median(std::vector<double> aValues) {
    std::sort(aValues.begin(), aValues.end());
    return aValues[aValues.size() / 2];
}

// The shortest of aRuns runs of aBody, in seconds.
template <class F>
double Best(int aRuns, F&& aBody) {
    double best = 1e9;
    for (int r = 0; r < aRuns; ++r) {
        const double t0 = Now();
        aBody();
        best = std::min(best, Now() - t0);
    }
    return best;
}
