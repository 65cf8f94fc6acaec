/*
 * Supplies the machinery that lets a test act while a message loop is blocking it. A stepper owns
 * a message-only window whose timer messages are dispatched by whichever loop is running, and each
 * tick tries the current step once. The input helpers either post messages to the focused window
 * or feed the system's input queue. The fixture's set-up starts the base layer before creating the
 * host window and making it the application's handle, and its tear-down goes the opposite way.
 */
#include "tests/display/DisplayFixture.h"

#include "foundation/uVsWindows.h"

namespace display {

namespace {
constexpr UINT_PTR kTimer = 7;
const wchar_t kStepperClass[] = L"TorvelTestStepper";
const wchar_t kHostClass[] = L"TorvelTestHost";
}  // namespace

TStepper::TStepper() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &TStepper::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kStepperClass;
    // Registering fails for a second stepper because the class exists already; the window is then
    // created from the first registration.
    RegisterClassW(&wc);
    window_ = CreateWindowW(kStepperClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    // Set only after creation, so Proc has to allow for a null pointer.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TStepper::~TStepper() { DestroyWindow(window_); }

void TStepper::Add(std::function<bool()> Step, const char* What) { steps_.emplace_back(std::move(Step), What); }

void TStepper::Start() { SetTimer(window_, kTimer, 10, nullptr); }

LRESULT CALLBACK TStepper::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER) {
        if (auto* self = reinterpret_cast<TStepper*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) self->Tick();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void TStepper::Tick() {
    if (Done()) {
        KillTimer(window_, kTimer);
        return;
    }
    // At most one step runs per tick, so the loop can handle the messages a step caused before the
    // next one looks at them.
    auto& [step, what] = steps_[next_];
    if (step()) {
        ++next_;
        tries_ = 0;
        return;
    }
    // The 501st false answer in a row gives up, after five seconds or more at 10 ms a tick.
    if (++tries_ > 500) {
        ADD_FAILURE() << "step never succeeded: " << what;
        failed_ = true;
        KillTimer(window_, kTimer);
        if (Rescue) Rescue();
    }
}

bool PumpUntil(const std::function<bool()>& Condition, int MaxTicks) {
    // The timer also wakes GetMessageW when nothing else arrives, so the bound is reached even in
    // an idle queue.
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    int ticks = 0;
    while (!Condition() && ticks < MaxTicks) {
        MSG msg;
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
        if (msg.message == WM_TIMER && msg.wParam == timer) ++ticks;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    KillTimer(nullptr, timer);
    return Condition();
}

void PressKey(WORD Key) {
    HWND target = GetFocus();
    // Bits 0 to 15 hold the repeat count and 16 to 23 the scan code; a release also sets bits 30
    // and 31. Tab, with scan code 0x0F, gives 0x000F0001 and then 0xC00F0001.
    UINT scan = MapVirtualKeyW(Key, MAPVK_VK_TO_VSC);
    PostMessageW(target, WM_KEYDOWN, Key, 1 | (scan << 16));
    PostMessageW(target, WM_KEYUP, Key, 1 | (scan << 16) | 0xC0000000);
}

void TypeKey(WORD aKey, WORD aModifier) {
    INPUT in[4]{};
    UINT n = 0;
    auto add = [&](WORD key, DWORD flags) {
        in[n].type = INPUT_KEYBOARD;
        in[n].ki.wVk = key;
        in[n++].ki.dwFlags = flags;
    };
    if (aModifier) add(aModifier, 0);
    add(aKey, 0);
    add(aKey, KEYEVENTF_KEYUP);
    if (aModifier) add(aModifier, KEYEVENTF_KEYUP);
    SendInput(n, in, sizeof(INPUT));
}

void SendMouse(DWORD aFlags, POINT aScreen) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = aFlags;
    if (aFlags & MOUSEEVENTF_MOVE) {
        in.mi.dwFlags |= MOUSEEVENTF_ABSOLUTE;
        const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        // Rounded up because the system cuts off when it maps back to pixels. On a width of 1920,
        // x = 100 gives 3414, which maps back to 100; rounding down would give 3413 and land on
        // 99, and PointerAt would never match.
        in.mi.dx = (aScreen.x * 65536 + w - 1) / w;
        in.mi.dy = (aScreen.y * 65536 + h - 1) / h;
    }
    SendInput(1, &in, sizeof in);
}

bool HasFocus(vcl::TWinControl* aControl) { return aControl->HandleAllocated() && GetFocus() == aControl->Handle(); }

void StorePlacement(const std::wstring& aKey, const std::wstring& aForm, int aLeft, int aTop, int aWidth, int aHeight,
                    int aState, POINT aCentre) {
    TVsRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(L"\\" + aKey + L"\\Window Sizes\\" + aForm, true));
    reg.WriteInteger(L"Left", aLeft);
    reg.WriteInteger(L"Top", aTop);
    reg.WriteInteger(L"Width", aWidth);
    reg.WriteInteger(L"Height", aHeight);
    reg.WriteInteger(L"WindowState", aState);
    reg.WriteInteger(L"Monitor Center X", aCentre.x);
    reg.WriteInteger(L"Monitor Center Y", aCentre.y);
}

void DisplayTest::SetUp() {
    VclFixture::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kHostClass;
    RegisterClassW(&wc);
    host = CreateWindowW(kHostClass, L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 500, 400, nullptr, nullptr,
                         wc.hInstance, nullptr);
    ASSERT_TRUE(host);
    SetForegroundWindow(host);
    vcl::Application->SetHandle(host);
}

void DisplayTest::TearDown() {
    // The layer goes first, since destroying the host would also destroy the windows it owns while
    // their forms still exist.
    VclFixture::TearDown();
    DestroyWindow(host);
}

}  // namespace display
