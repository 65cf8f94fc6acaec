#pragma once
// The memory a piece of work commits, as the process's own address space shows it: the private
// pages committed (VirtualQuery over the whole space). The system's pagefile counters are no
// measure under Wine, which counts only the pages touched there.
#include <atomic>
#include <cstddef>
#include <thread>

namespace imagetest {

// Bytes of private memory the process has committed now.
size_t CommittedBytes();

// The growth of the committed bytes from its construction on: a thread of its own samples them
// while the work runs, and what the work still holds when Peak is asked is always counted. An
// allocation made and freed again between two samples can go unseen.
class TCommitGrowth {
public:
    TCommitGrowth();
    ~TCommitGrowth();
    TCommitGrowth(const TCommitGrowth&) = delete;
    TCommitGrowth& operator=(const TCommitGrowth&) = delete;

    // The largest growth seen so far.
    size_t Peak();

private:
    size_t before_ = 0;
    std::atomic<size_t> peak_{0};
    std::atomic<bool> stop_{false};
    std::thread sampler_;
};

}  // namespace imagetest
