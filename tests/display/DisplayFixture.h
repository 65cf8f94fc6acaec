#pragma once
// Tests on a real display: the layer is started per test and every window released after it; a plain
// top-level window stands for the host's window that owns the plug-in's dialogs.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "tests/support/VclFixture.h"

namespace display {

// Runs steps from inside whatever message loop is running (a modal one too), one after another: each
// step is retried every few milliseconds until it answers true, at most a bounded number of times;
// a step that never succeeds fails the test and runs the rescue, so no loop is left running.
class TStepper {
public:
    TStepper();
    ~TStepper();
    void Add(std::function<bool()> Step, const char* What);
    void Start();
    bool Done() const noexcept { return next_ >= steps_.size() || failed_; }
    bool Failed() const noexcept { return failed_; }
    std::function<void()> Rescue;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    void Tick();
    HWND window_ = nullptr;
    std::vector<std::pair<std::function<bool()>, std::string>> steps_;
    size_t next_ = 0;
    int tries_ = 0;
    bool failed_ = false;
};

// Pumps messages until Condition holds or the bound runs out (counted in timer ticks, not sleeps).
bool PumpUntil(const std::function<bool()>& Condition, int MaxTicks = 500);

// Posts a key press and release to the window that has the focus.
void PressKey(WORD Key);

// A key as a user types it: input events through the system's queue, with aModifier (VK_MENU, VK_SHIFT,
// ...) held around it when given.
void TypeKey(WORD aKey, WORD aModifier = 0);

// The pointer as a user moves it: input events through the system's queue; a move goes to aScreen.
void SendMouse(DWORD aFlags, POINT aScreen = {});

// The control's window has the focus.
bool HasFocus(vcl::TWinControl* aControl);

// The placement of the form aForm as an earlier session left it under aKey (given without a leading
// backslash): the bounds at 96 PPI, the window state and the centre of the monitor it was on.
void StorePlacement(const std::wstring& aKey, const std::wstring& aForm, int aLeft, int aTop, int aWidth, int aHeight,
                    int aState, POINT aCentre);

class DisplayTest : public VclFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    HWND host = nullptr;
};

}  // namespace display
