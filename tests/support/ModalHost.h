#pragma once
#include <windows.h>

#include <functional>
#include <utility>

namespace testsupport {

// The host's window: owns the plug-in's forms and, from inside whatever loop runs, does what a test posts
// it to do. A loop that never ends is ended by a quit after a few seconds, so no test hangs.
class TModalHost {
public:
    TModalHost() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &TModalHost::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TorvelTestModalHost";
        RegisterClassW(&wc);
        window = CreateWindowW(wc.lpszClassName, L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                               nullptr, wc.hInstance, nullptr);
        current = this;
        SetTimer(window, 1, 5000, nullptr);
    }
    ~TModalHost() {
        current = nullptr;
        DestroyWindow(window);
    }
    // Runs Step from the host's handling of a posted message, inside the loop that takes it.
    void Post(std::function<void()> Step) {
        step = std::move(Step);
        PostMessageW(window, WM_APP, 0, 0);
    }

    HWND window = nullptr;
    bool rescued = false;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (current && msg == WM_APP && current->step) {
            auto run = std::move(current->step);
            run();
            return 0;
        }
        if (current && msg == WM_TIMER) {
            KillTimer(hwnd, 1);
            current->rescued = true;
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    static inline TModalHost* current = nullptr;
    std::function<void()> step;
};

// Presses of a button as its window receives them: the left mouse button inside it, Space, Enter. Sent one
// right after the other, so nothing another process does to the desktop's focus can come between them.
inline void SendMouseClick(HWND aButton) {
    SendMessageW(aButton, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(aButton, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}
inline void SendSpacePress(HWND aButton) {
    SendMessageW(aButton, WM_KEYDOWN, VK_SPACE, 1);
    SendMessageW(aButton, WM_KEYUP, VK_SPACE, 0xC0000001);
}
inline void SendEnterPress(HWND aButton) { SendMessageW(aButton, WM_KEYDOWN, VK_RETURN, 1); }

}  // namespace testsupport
