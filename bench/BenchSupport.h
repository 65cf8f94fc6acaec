#pragma once
// What the benchmark programs share: a read-only stream over bytes, a file's bytes, the program's body
// run with its failure printed, handling what the windows of a timed step left in the queue, and the
// process's memory counters.
#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

class TBytesStream : public rtl::TCustomMemoryStream {
public:
    explicit TBytesStream(const std::vector<uint8_t>& b) { SetPointer(b.data(), int64_t(b.size())); }
};

inline std::vector<uint8_t> ReadFileBytes(const std::wstring& aPath) {
    rtl::TMemoryStream stream;
    stream.LoadFromFile(aPath);
    return stream.Bytes();
}

// 0 when Body returns, 1 (with the exception printed) when it raises.
template <class F>
int RunBench(F&& Body) {
    try {
        Body();
        return 0;
    } catch (const rtl::Exception& e) {
        std::fprintf(stderr, "failed: %s: %s\n", e.ClassName().c_str(), e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
    }
    return 1;
}

// Handles the messages waiting in the thread's queue, then returns.
inline void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

inline PROCESS_MEMORY_COUNTERS Memory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters;
}

inline double MiB(uint64_t aBytes) { return double(aBytes) / (1 << 20); }
