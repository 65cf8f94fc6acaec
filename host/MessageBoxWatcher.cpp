#include "host/MessageBoxWatcher.h"

#include <algorithm>
#include <utility>

#include "host/WindowText.h"
#include "platform/rtl/SysUtils.h"

namespace kvhost {

namespace {

// The thread's innermost watcher: the hook's callback has no context of its own.
thread_local TMessageBoxWatcher* watching = nullptr;

bool IsBox(HWND aWindow) {
    wchar_t cls[32] = {};
    GetClassNameW(aWindow, cls, 32);
    return std::wstring(cls) == L"#32770";
}

// The box's text is its static control with id 0xFFFF.
std::wstring BoxText(HWND box) {
    if (HWND text = GetDlgItem(box, 0xFFFF)) return WindowText(text);
    return {};
}

UINT BoxIcon(HWND box) {
    // The icon's static control: id 0x14 on Windows, 0x440 on Wine.
    HWND icon = GetDlgItem(box, 0x0014);
    if (!icon) icon = GetDlgItem(box, 0x0440);
    if (!icon) return 0;
    HICON h = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
    if (h == LoadIconW(nullptr, IDI_HAND)) return MB_ICONERROR;
    if (h == LoadIconW(nullptr, IDI_EXCLAMATION)) return MB_ICONWARNING;
    if (h == LoadIconW(nullptr, IDI_QUESTION)) return MB_ICONQUESTION;
    if (h == LoadIconW(nullptr, IDI_ASTERISK)) return MB_ICONINFORMATION;
    return 0;
}

}  // namespace

TMessageBoxWatcher::TMessageBoxWatcher(std::function<int()> aTag) : tag_(std::move(aTag)), outer_(watching) {
    hook_ = SetWindowsHookExW(WH_CBT, &OnWindowEvent, nullptr, GetCurrentThreadId());
    if (!hook_) rtl::RaiseLastOSError(L"SetWindowsHookExW");
    watching = this;
}

TMessageBoxWatcher::~TMessageBoxWatcher() {
    UnhookWindowsHookEx(hook_);
    watching = outer_;
}

std::vector<TSeenBox> TMessageBoxWatcher::Take() { return std::exchange(seen_, {}); }

// A box is activated once it is made, its texts set: it is answered then, on the thread that
// shows it, before that thread waits in it for input. The hook also hears of windows of other
// processes that take the activation; their boxes are theirs to answer.
LRESULT CALLBACK TMessageBoxWatcher::OnWindowEvent(int aCode, WPARAM aWParam, LPARAM aLParam) {
    const auto window = reinterpret_cast<HWND>(aWParam);
    if (aCode == HCBT_ACTIVATE && watching && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() &&
        IsBox(window))
        watching->Answer(window);
    return CallNextHookEx(nullptr, aCode, aWParam, aLParam);
}

void TMessageBoxWatcher::Answer(HWND aBox) {
    // A box may be activated again before it closes; it is read and answered once.
    answered_.erase(std::remove_if(answered_.begin(), answered_.end(), [](HWND w) { return !IsWindow(w); }),
                    answered_.end());
    if (std::find(answered_.begin(), answered_.end(), aBox) != answered_.end()) return;
    answered_.push_back(aBox);
    seen_.push_back({WindowText(aBox), BoxText(aBox), BoxIcon(aBox), tag_ ? tag_() : -1});
    // OK when the box has it, else Cancel (a box with only Yes/No is answered No).
    if (GetDlgItem(aBox, IDOK)) PostMessageW(aBox, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    else if (GetDlgItem(aBox, IDCANCEL)) PostMessageW(aBox, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    else if (GetDlgItem(aBox, IDNO)) PostMessageW(aBox, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
    else PostMessageW(aBox, WM_CLOSE, 0, 0);
}

}  // namespace kvhost
