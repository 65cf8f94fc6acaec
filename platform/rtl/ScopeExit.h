#pragma once
// Runs a function when the scope ends, whether it ends normally or by an exception: the one form of a
// "restore on both paths" block.
#include <utility>

namespace rtl {

template <class F>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(F aAction) : action_(std::move(aAction)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    // The action restores state; one that throws while an exception is already leaving ends the process,
    // so actions must not throw.
    ~ScopeExit() {
        if (active_) action_();
    }
    // The scope keeps what it did: the action does not run.
    void Release() noexcept { active_ = false; }

private:
    F action_;
    bool active_ = true;
};

}  // namespace rtl
