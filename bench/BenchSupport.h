#pragma once
// What the benchmark programs share: a read-only stream over bytes, and the program's body run with
// its failure printed.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

class TBytesStream : public rtl::TCustomMemoryStream {
public:
    explicit TBytesStream(const std::vector<uint8_t>& b) { SetPointer(b.data(), int64_t(b.size())); }
};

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
