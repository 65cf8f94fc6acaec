#include "platform/vcl/WindowRegistry.h"

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Messages.h"

namespace vcl {

namespace {

struct TEntry {
    TWinControl* Control = nullptr;
    IWindowTarget* Target = nullptr;
    DWORD Thread = 0;
};

// A thread with windows of the layer, and the hook that watches what its loops take from the queue.
struct TThreadHook {
    DWORD Thread;
    HHOOK Hook;
    std::size_t Windows;
};

// Made on first use, freed when the windows are released.
std::unordered_map<HWND, TEntry>* windows = nullptr;
std::vector<TThreadHook>* hooks = nullptr;
std::map<std::pair<UINT, WNDPROC>, std::wstring>* classes = nullptr;
bool orphaning = false;

// The object the window being created is bound to (the layer's windows live on the host's one thread).
TWinControl* creatingControl = nullptr;
IWindowTarget* creatingTarget = nullptr;

TEntry* Find(HWND wnd) noexcept {
    if (!windows || !wnd) return nullptr;
    auto it = windows->find(wnd);
    return it == windows->end() ? nullptr : &it->second;
}

// Whatever loop takes a message from the queue (ours, a message box's, the host's), it passes here first.
// The system sends WM_DPICHANGED, with a rectangle of its own; one in the queue was posted by somebody,
// with an address that means nothing in this process, so it becomes a message that does nothing.
LRESULT CALLBACK QueueHook(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION && wp == PM_REMOVE) {
        auto* msg = reinterpret_cast<MSG*>(lp);
        if (msg->message == WM_DPICHANGED_MESSAGE && Find(msg->hwnd)) msg->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

void WatchThread(DWORD thread) {
    if (!hooks) hooks = new std::vector<TThreadHook>;
    for (TThreadHook& h : *hooks)
        if (h.Thread == thread) {
            ++h.Windows;
            return;
        }
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &QueueHook, nullptr, thread);
    hooks->push_back({thread, hook, 1});
}

void UnwatchThread(DWORD thread) noexcept {
    if (!hooks) return;
    for (auto it = hooks->begin(); it != hooks->end(); ++it)
        if (it->Thread == thread) {
            if (--it->Windows == 0) {
                if (it->Hook) UnhookWindowsHookEx(it->Hook);
                hooks->erase(it);
            }
            return;
        }
}

void UnwatchAll() noexcept {
    if (!hooks) return;
    for (TThreadHook& h : *hooks)
        if (h.Hook) UnhookWindowsHookEx(h.Hook);
    delete hooks;
    hooks = nullptr;
}

// Unregisters the classes that have no windows left; with keepBusy false every one is dropped from the list.
void UnregisterClasses(bool keepBusy) noexcept {
    if (!classes) return;
    for (auto it = classes->begin(); it != classes->end();) {
        bool gone = UnregisterClassW(it->second.c_str(), CodeModule()) != 0;
        it = gone || !keepBusy ? classes->erase(it) : std::next(it);
    }
    if (classes->empty()) {
        delete classes;
        classes = nullptr;
    }
}

}  // namespace

HINSTANCE CodeModule() noexcept {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&CodeModule), &self);
    return self;
}

const wchar_t* LayerWindowClass(UINT Style, WNDPROC Procedure) {
    if (!classes) classes = new std::map<std::pair<UINT, WNDPROC>, std::wstring>;
    const auto key = std::make_pair(Style, Procedure);
    if (auto it = classes->find(key); it != classes->end()) return it->second.c_str();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = Style;
    wc.lpfnWndProc = Procedure;
    wc.hInstance = CodeModule();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // An earlier load of this module at the same address may have left its classes registered (a host
    // that unloads without Finalize): the first name nobody holds is this load's.
    for (unsigned serial = 0;; ++serial) {
        wchar_t name[64];
        wsprintfW(name, L"TorvelVcl.%p.%X.%p.%u", static_cast<void*>(wc.hInstance), Style,
                  reinterpret_cast<void*>(Procedure), serial);
        wc.lpszClassName = name;
        if (RegisterClassExW(&wc)) return classes->emplace(key, name).first->second.c_str();
        if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS || serial == 0xFFFF) rtl::RaiseLastOSError(L"RegisterClassEx");
    }
}

TWindowCreation::TWindowCreation(TWinControl* Control) noexcept
    : previousControl_(std::exchange(creatingControl, Control)), previousTarget_(std::exchange(creatingTarget, nullptr)) {}

TWindowCreation::TWindowCreation(IWindowTarget* Target) noexcept
    : previousControl_(std::exchange(creatingControl, nullptr)), previousTarget_(std::exchange(creatingTarget, Target)) {}

TWindowCreation::~TWindowCreation() {
    creatingControl = previousControl_;
    creatingTarget = previousTarget_;
}

TWindowObject WindowObject(HWND Window) noexcept {
    if (TEntry* e = Find(Window)) return {e->Control, e->Target, false};
    if (!creatingControl && !creatingTarget) return {};
    // The first message of the window our CreateWindowEx is making.
    TEntry entry{std::exchange(creatingControl, nullptr), std::exchange(creatingTarget, nullptr), GetCurrentThreadId()};
    try {
        if (!windows) windows = new std::unordered_map<HWND, TEntry>;
        windows->emplace(Window, entry);
        WatchThread(entry.Thread);
    } catch (...) {
        if (windows) windows->erase(Window);
        return {};
    }
    return {entry.Control, entry.Target, true};
}

TWinControl* FindControl(HWND Window) noexcept {
    TEntry* e = Find(Window);
    return e ? e->Control : nullptr;
}

void ForgetWindow(HWND Window) noexcept {
    TEntry* e = Find(Window);
    if (!e) return;
    const DWORD thread = e->Thread;
    windows->erase(Window);
    UnwatchThread(thread);
}

std::size_t LayerWindowCount() noexcept { return windows ? windows->size() : 0; }

void OrphanWindow(HWND Window) noexcept {
    ForgetWindow(Window);
    SetWindowLongPtrW(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
}

void OrphanWindows() noexcept { orphaning = true; }

bool WindowsOrphaned() noexcept { return orphaning; }

void EndOrphaning() noexcept { orphaning = false; }

void DestroyRemainingWindows() noexcept {
    while (windows && !windows->empty()) {
        HWND wnd = windows->begin()->first;
        // A window of another thread cannot be destroyed from here; it is left to the system.
        if (!DestroyWindow(wnd)) OrphanWindow(wnd);
    }
    delete windows;
    windows = nullptr;
    UnwatchAll();
}

void OrphanRemainingWindows() noexcept {
    while (windows && !windows->empty()) OrphanWindow(windows->begin()->first);
    delete windows;
    windows = nullptr;
    UnwatchAll();
    UnregisterClasses(true);
}

void UnregisterControlClasses() noexcept { UnregisterClasses(false); }

}  // namespace vcl
