#include "platform/vcl/HiddenWindow.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/WindowRegistry.h"

namespace vcl {

namespace {

LRESULT CALLBACK UtilWindowProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    IWindowTarget* target = WindowObject(hwnd).Target;
    const TMessageSource source = WindowMessageSource();
    if (!target || !AdmittedFromWindow(msg)) {
        if (msg == WM_NCDESTROY) ForgetWindow(hwnd);
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    TMessage message{msg, wp, lp, 0, source};
    try {
        if (!target->WindowMessage(message)) message.Result = DefWindowProcW(hwnd, msg, wp, lp);
    } catch (...) {
        HandleWindowException(nullptr);
    }
    if (msg == WM_NCDESTROY) ForgetWindow(hwnd);
    return message.Result;
}

}  // namespace

HWND AllocateHWnd(IWindowTarget* Target) {
    // The utility windows' class: a style no control class uses.
    const wchar_t* cls = LayerWindowClass(0, &UtilWindowProcedure);
    TWindowCreation creation(Target);
    HWND wnd = CreateWindowExW(0, cls, L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr, CodeModule(), nullptr);
    if (!wnd) rtl::RaiseLastOSError(L"CreateWindowEx");
    return wnd;
}

void DeallocateHWnd(HWND Window) noexcept {
    if (!Window) return;
    if (WindowsOrphaned())
        OrphanWindow(Window);
    else
        DestroyWindow(Window);
}

}  // namespace vcl
