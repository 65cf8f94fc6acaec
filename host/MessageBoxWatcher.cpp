#include "host/MessageBoxWatcher.h"

#include <algorithm>
#include <utility>

namespace kvhost {

namespace {

struct FindState {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK FindBoxes(HWND wnd, LPARAM param) {
    auto* st = reinterpret_cast<FindState*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    if (pid != st->pid || !IsWindowVisible(wnd)) return TRUE;
    wchar_t cls[32] = {};
    GetClassNameW(wnd, cls, 32);
    if (std::wstring(cls) == L"#32770") st->found.push_back(wnd);
    return TRUE;
}

std::wstring WindowText(HWND wnd) {
    int n = GetWindowTextLengthW(wnd);
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(wnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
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

}

TMessageBoxWatcher::TMessageBoxWatcher(std::function<int()> aTag) : tag_(std::move(aTag)), thread_([this] { Run(); }) {}

TMessageBoxWatcher::~TMessageBoxWatcher() {
    stop_ = true;
    thread_.join();
}

std::vector<TSeenBox> TMessageBoxWatcher::Seen() const {
    std::lock_guard<std::mutex> g(lock_);
    return seen_;
}

std::vector<TSeenBox> TMessageBoxWatcher::Take() {
    std::lock_guard<std::mutex> g(lock_);
    return std::exchange(seen_, {});
}

void TMessageBoxWatcher::Run() {
    while (!stop_) {
        FindState st{GetCurrentProcessId(), {}};
        EnumWindows(FindBoxes, reinterpret_cast<LPARAM>(&st));
        for (HWND box : st.found) {
            if (std::find(handled_.begin(), handled_.end(), box) != handled_.end()) continue;
            TSeenBox seen{WindowText(box), BoxText(box), BoxIcon(box), tag_ ? tag_() : -1};
            handled_.push_back(box);
            {
                std::lock_guard<std::mutex> g(lock_);
                seen_.push_back(seen);
            }
            // OK when the box has it, else Cancel (a box with only Yes/No is answered No).
            if (GetDlgItem(box, IDOK)) PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            else if (GetDlgItem(box, IDCANCEL)) PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            else if (GetDlgItem(box, IDNO)) PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
            else PostMessageW(box, WM_CLOSE, 0, 0);
        }
        // Forget boxes that are gone, so that a new box with a reused handle is seen.
        handled_.erase(std::remove_if(handled_.begin(), handled_.end(), [](HWND w) { return !IsWindow(w); }),
                       handled_.end());
        Sleep(20);
    }
}

}
