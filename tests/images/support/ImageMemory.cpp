/*
 * Sums the private committed pages by walking the address space region by region, while a sampler
 * thread keeps the highest sum seen. The constructor returns only after that thread has stored the
 * baseline, which Peak subtracts, and the destructor stops and joins the thread.
 */
#include "tests/images/support/ImageMemory.h"

#include <windows.h>

#include <algorithm>

namespace imagetest {

size_t CommittedBytes() {
    SYSTEM_INFO si{};
    GetSystemInfo(&si);
    size_t total = 0;
    MEMORY_BASIC_INFORMATION m{};
    for (auto* p = static_cast<char*>(si.lpMinimumApplicationAddress);
         p < si.lpMaximumApplicationAddress && VirtualQuery(p, &m, sizeof m) == sizeof m;
         p = static_cast<char*>(m.BaseAddress) + m.RegionSize) {
        if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE) total += m.RegionSize;
    }
    return total;
}

TCommitGrowth::TCommitGrowth() {
    // The sampling thread's own stack is committed before the baseline is read.
    std::atomic<bool> ready{false};
    sampler_ = std::thread([this, &ready] {
        before_ = CommittedBytes();
        peak_ = before_;
        ready = true;
        while (!stop_.load()) {
            const size_t now = CommittedBytes();
            size_t seen = peak_.load();
            // A failed exchange reloads seen, so the loop ends once the stored peak is at least
            // now.
            while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::yield();
        }
    });
    while (!ready.load()) std::this_thread::yield();
}

TCommitGrowth::~TCommitGrowth() {
    stop_ = true;
    sampler_.join();
}

// With before_ among the maxima the unsigned difference can't wrap when memory has shrunk since
// construction.
size_t TCommitGrowth::Peak() { return std::max({peak_.load(), CommittedBytes(), before_}) - before_; }

}  // namespace imagetest
