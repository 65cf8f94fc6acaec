#include "host/AboutWatcher.h"

#include <algorithm>
#include <cstdio>
#include <regex>
#include <utility>

#include "host/ScreenShot.h"
#include "host/WindowText.h"
#include "platform/rtl/SysUtils.h"

namespace kvhost {
namespace {

// The hook and the timer have no context of their own; one watcher a thread.
thread_local TAboutWatcher* watching = nullptr;

// After the Escape the box has this long before it is told to close, and as long again after that.
constexpr UINT kGraceMs = 2000;

bool InBox(HWND aBox, HWND aWindow) { return aWindow == aBox || IsChild(aBox, aWindow); }

POINT InBoxClient(HWND aBox, HWND aWindow, POINT aAt) {
    MapWindowPoints(aWindow, aBox, &aAt, 1);
    return aAt;
}

}  // namespace

TAboutWatcher::TAboutWatcher(HMODULE aPlugin, HWND aOwner, std::optional<unsigned> aCloseAfterMs,
                             std::wstring aShotFile)
    : owner_(aOwner), closeAfter_(aCloseAfterMs), shotFile_(std::move(aShotFile)), drawn_(aPlugin) {
    if (watching) throw rtl::Exception(L"Only one About watcher a thread");
    hook_ = SetWindowsHookExW(WH_CBT, &OnWindowEvent, nullptr, GetCurrentThreadId());
    if (!hook_) rtl::RaiseLastOSError(L"SetWindowsHookExW");
    watching = this;
}

TAboutWatcher::~TAboutWatcher() {
    if (timer_) KillTimer(nullptr, timer_);
    UnhookWindowsHookEx(hook_);
    watching = nullptr;
}

bool TAboutWatcher::IsVersionLine(const std::wstring& aText) {
    static const std::wregex version(L"^.* [0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$");
    return std::regex_match(aText, version);
}

LRESULT CALLBACK TAboutWatcher::OnWindowEvent(int aCode, WPARAM aWParam, LPARAM aLParam) {
    const auto window = reinterpret_cast<HWND>(aWParam);
    if (TAboutWatcher* self = watching) {
        if (aCode == HCBT_ACTIVATE && window != self->box_ && GetWindow(window, GW_OWNER) == self->owner_ &&
            !(GetWindowLongW(window, GWL_STYLE) & WS_CHILD))
            self->Seen(window);
        else if (aCode == HCBT_DESTROYWND && window == self->box_) {
            self->closedByEscape_ = self->pressedEscape_ && self->stage_ == 1;
            self->Read();
            self->box_ = nullptr;
            if (self->timer_) KillTimer(nullptr, std::exchange(self->timer_, 0));
        }
    }
    return CallNextHookEx(nullptr, aCode, aWParam, aLParam);
}

void TAboutWatcher::Seen(HWND aBox) {
    box_ = aBox;
    ++boxes_;
    stage_ = 0;
    pressedEscape_ = closedByEscape_ = false;
    if (closeAfter_) timer_ = SetTimer(nullptr, timer_, *closeAfter_, &OnTimer);
}

void CALLBACK TAboutWatcher::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (TAboutWatcher* self = watching) self->Step();
}

void TAboutWatcher::PressEscape() {
    if (!box_ || !IsWindow(box_)) return;
    stage_ = 0;
    Step();
}

void TAboutWatcher::Step() {
    if (!box_ || !IsWindow(box_)) return;
    switch (stage_++) {
        case 0: {
            if (!shotFile_.empty()) {
                try {
                    SaveWindowShot(box_, shotFile_);
                } catch (const rtl::Exception& e) {
                    shotError_ = e.Message();
                }
            }
            HWND target = GetFocus();
            if (!target || !InBox(box_, target)) target = box_;
            const UINT scan = MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC);
            PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 1 | (scan << 16));
            PostMessageW(target, WM_KEYUP, VK_ESCAPE, 1 | (scan << 16) | 0xC0000000);
            pressedEscape_ = true;
            break;
        }
        case 1: PostMessageW(box_, WM_CLOSE, 0, 0); break;
        default:
            std::fputs("kvhost: the About box does not close\n", stderr);
            std::fflush(stderr);
            ExitProcess(3);
    }
    timer_ = SetTimer(nullptr, timer_, kGraceMs, &OnTimer);
}

void TAboutWatcher::Read() {
    TAboutReading r;
    r.Title = WindowText(box_);
    GetWindowRect(box_, &r.Window);
    RECT client{};
    GetClientRect(box_, &client);
    r.Client = {client.right, client.bottom};
    // Windowed controls by their own text; the others by what the plug-in drew for them.
    std::vector<HWND> children;
    EnumChildWindows(
        box_, [](HWND child, LPARAM list) WINAPI -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) {
        std::wstring text = WindowText(child);
        if ((GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) && !text.empty())
            r.Texts.push_back({InBoxClient(box_, child, {0, 0}), std::move(text)});
    }
    for (const TDrawnText& t : drawn_.Texts()) {
        if (!InBox(box_, t.Window) || (t.Window != box_ && WindowText(t.Window) == t.Text)) continue;
        r.Texts.push_back({InBoxClient(box_, t.Window, t.At), t.Text});
    }
    std::stable_sort(r.Texts.begin(), r.Texts.end(), [](const TBoxText& a, const TBoxText& b) {
        return a.At.y != b.At.y ? a.At.y < b.At.y : a.At.x < b.At.x;
    });
    for (const TBoxText& t : r.Texts)
        if (IsVersionLine(t.Text)) {
            r.VersionLine = t.Text;
            break;
        }
    reading_ = std::move(r);
}

}  // namespace kvhost
