// The host's scale factor through the real library: a factor set while the About box is up rescales it at
// once, and one set before the box opens is the one it opens with.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "host/AboutWatcher.h"
#include "host/HostObjects.h"
#include "platform/rtl/Handles.h"
#include "tests/host/LoadedPlugin.h"
#include "tests/support/TestPaths.h"

namespace {

// Runs the steps one a tick, from inside the modal loop that this thread runs meanwhile.
class TStepsInTheLoop {
public:
    explicit TStepsInTheLoop(std::vector<std::function<void()>> aSteps) : steps_(std::move(aSteps)) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 30, &Tick);
    }
    ~TStepsInTheLoop() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    size_t Ran() const noexcept { return next_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (TStepsInTheLoop* self = current_; self && self->next_ < self->steps_.size()) self->steps_[self->next_++]();
    }
    static inline TStepsInTheLoop* current_ = nullptr;
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
    UINT_PTR timer_ = 0;
};

SIZE ClientSize(HWND aWindow) {
    RECT r{};
    GetClientRect(aWindow, &r);
    return {r.right, r.bottom};
}

float Scale(IKvPlugin* aPlugin) {
    float scale = 0;
    EXPECT_EQ(aPlugin->GetScale(&scale), S_OK);
    return scale;
}

class ScaleTest : public LoadedPluginTest {
protected:
    void SetUp() override {
        host_ = rtl::IntfPtr<IKalVex>(new kvhost::TKalVex(std::make_shared<kvhost::THostScript>(), false));
        plugin_ = library_->Initialize(root_.Path(), 1033, host_.Get());
    }
    void TearDown() override {
        plugin_->SetScale(1.0f);
        TKvpResult r;
        plugin_->Finalize(&r);
    }

    // Opens the box; aDuring runs inside its loop with the box, which is closed after it.
    void WithTheBox(const std::function<void(HWND)>& aDuring) {
        kvhost::TAboutWatcher watcher(library_->Handle(), owner_.Get(), std::nullopt);
        const auto during = [&] {
            ASSERT_NE(watcher.Box(), nullptr) << "no box is up";
            aDuring(watcher.Box());
        };
        TStepsInTheLoop steps({during, [&] { PostMessageW(watcher.Box(), WM_CLOSE, 0, 0); }});
        TKvpResult r = vprFailed;
        EXPECT_EQ(plugin_->About(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(owner_.Get())), &r), S_OK);
        EXPECT_EQ(r, vprOK);
        EXPECT_EQ(steps.Ran(), 2u);
        EXPECT_EQ(watcher.Boxes(), 1);
    }

    rtl::UniqueWindow owner_{CreateWindowW(L"STATIC", L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 600, 400,
                                           nullptr, nullptr, nullptr, nullptr)};
    testsupport::TestRegistryKey root_;
    rtl::IntfPtr<IKalVex> host_;
    rtl::IntfPtr<IKvPlugin> plugin_;
};

struct TScaleCase {
    const char* Name;
    float Before;   // set by the host before it opens the box
    float During;   // set while the box is up
    SIZE Opened;    // the box's client area as it opens
    SIZE Rescaled;  // and after the second factor
    float Stays;    // the factor the plug-in answers after that
};

void PrintTo(const TScaleCase& aCase, std::ostream* aOut) { *aOut << aCase.Name; }

class ScaleWithTheBoxTest : public ScaleTest, public ::testing::WithParamInterface<TScaleCase> {};

// The box is designed 431 x 170 at 96 pixels per inch, and this desktop has 96: a factor f makes it
// 96 f pixels per inch, and every change scales what the box has by the new density over the old.
TEST_P(ScaleWithTheBoxTest, RescalesTheBoxAtOnce) {
    const TScaleCase& c = GetParam();
    ASSERT_EQ(plugin_->SetScale(c.Before), S_OK);
    EXPECT_EQ(Scale(plugin_.Get()), c.Before);
    SIZE opened{}, rescaled{};
    float during = 0;
    WithTheBox([&](HWND aBox) {
        opened = ClientSize(aBox);
        EXPECT_EQ(plugin_->SetScale(c.During), S_OK);
        during = Scale(plugin_.Get());
        rescaled = ClientSize(aBox);
    });
    EXPECT_EQ(opened.cx, c.Opened.cx);
    EXPECT_EQ(opened.cy, c.Opened.cy);
    EXPECT_EQ(rescaled.cx, c.Rescaled.cx);
    EXPECT_EQ(rescaled.cy, c.Rescaled.cy);
    EXPECT_EQ(during, c.Stays);
    EXPECT_EQ(Scale(plugin_.Get()), c.Stays);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Factors, ScaleWithTheBoxTest,
    ::testing::ValuesIn(std::vector<TScaleCase>{
        {"Unscaled", 1.0f, 1.0f, {431, 170}, {431, 170}, 1.0f},
        {"SetBeforeTheBoxOpens", 1.25f, 1.25f, {539, 213}, {539, 213}, 1.25f},
        {"SetWhileTheBoxIsUp", 1.0f, 1.25f, {431, 170}, {539, 213}, 1.25f},
        {"SetBackWhileTheBoxIsUp", 1.5f, 1.0f, {647, 255}, {431, 170}, 1.0f},
        {"ChangedAgainWhileTheBoxIsUp", 1.25f, 1.5f, {539, 213}, {647, 256}, 1.5f},
        // A factor that cannot scale anything is refused: the box and the factor stay.
        {"ZeroWhileTheBoxIsUp", 1.25f, 0.0f, {539, 213}, {539, 213}, 1.25f},
        {"NotANumberWhileTheBoxIsUp", 1.0f, kNaN, {431, 170}, {431, 170}, 1.0f},
    }),
    [](const auto& aInfo) { return std::string(aInfo.param.Name); });

// The placement a box stored when it closed at one factor does not carry that factor's size to the next box.
TEST_F(ScaleTest, ABoxOpenedOverAStoredPlacementTakesTheNewFactor) {
    ASSERT_EQ(plugin_->SetScale(1.5f), S_OK);
    WithTheBox([](HWND) {});
    for (const auto& [factor, size] : {std::pair{1.0f, SIZE{431, 170}}, std::pair{1.25f, SIZE{539, 213}}}) {
        ASSERT_EQ(plugin_->SetScale(factor), S_OK);
        SIZE client{};
        WithTheBox([&](HWND aBox) { client = ClientSize(aBox); });
        EXPECT_EQ(client.cx, size.cx) << factor;
        EXPECT_EQ(client.cy, size.cy) << factor;
    }
}

}  // namespace
